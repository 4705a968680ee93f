# Hardening: the protections Debian builds its own packages with (what
# dpkg-buildflags hands a package's build), for every build that makes the
# program: native, the ARM cross builds and any other toolchain file. Each
# flag is tried on the compiler first and left out where it does not apply
# to the target (-fcf-protection exists for x86 only, branch protection for
# 64-bit ARM only), so one list serves every architecture.
#
#   -D_FORTIFY_SOURCE=2           the C library's string, memory and stdio
#                                 calls check the size of a buffer whose
#                                 size the compiler knows, and end the
#                                 process on an overflow instead of writing
#                                 past it. It needs optimisation, so Debug
#                                 builds go without; so do the sanitizer
#                                 and fuzzing builds, whose checked calls
#                                 would bypass AddressSanitizer's own.
#   -fstack-protector-strong      a guard word before the return address of
#                                 every function with a local array or a
#                                 local whose address is taken.
#   -fstack-clash-protection      a function with a large stack frame
#                                 touches each page as it grows, so the
#                                 stack cannot jump over its guard page.
#   -fcf-protection               x86: landing marks for indirect branches
#                                 and returns (Intel CET), where the
#                                 processor and the kernel enforce them.
#   -mbranch-protection=standard  64-bit ARM: return addresses signed and
#                                 branch targets marked, where the
#                                 processor has pointer authentication and BTI.
#   -Werror=format-security       a format string that is not a literal
#                                 and has no arguments does not compile.
#   -Wl,-z,relro -Wl,-z,now       every symbol is bound at start, then the
#                                 tables the dynamic linker filled are made
#                                 read-only, so no stray write can redirect
#                                 a call into SDL or the C library.
#
# Position-independent executables, the last of Debian's defaults, are the
# compiler's own default on Debian (gcc and clang build PIE unless told
# otherwise), so nothing is added for them here.
#
# The compile flags are handed to the link as well: with link-time
# optimisation the linker compiles the program's code, and it must do so
# with the same protections.

option(VELMORA_HARDENING "Build with the hardening flags Debian's packages get" ON)
if(NOT VELMORA_HARDENING)
  return()
endif()

include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)

# The flags that change the code the compiler makes, and the warnings.
set(velmora_hardening_code_flags
  -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
# -Werror=format-security is a part of -Wformat and is tried with it.
set(velmora_hardening_warning_flags "-Wformat -Werror=format-security")

# velmora_accepted_flags(LANGUAGE OUTPUT_VARIABLE flag...): the flags that
# LANGUAGE's compiler takes without an error or a warning (clang only warns
# of a flag for another target, as an unused argument).
function(velmora_accepted_flags language output)
  set(CMAKE_REQUIRED_FLAGS -Werror)
  set(accepted)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "velmora_${language}_accepts${flag}" result)
    if(language STREQUAL "C")
      check_c_compiler_flag(${flag} ${result})
    else()
      check_cxx_compiler_flag(${flag} ${result})
    endif()
    if(${result})
      list(APPEND accepted ${flag})
    endif()
  endforeach()
  set(${output} ${accepted} PARENT_SCOPE)
endfunction()

velmora_accepted_flags(C velmora_c_hardening_flags ${velmora_hardening_code_flags} ${velmora_hardening_warning_flags})
velmora_accepted_flags(CXX velmora_cxx_hardening_flags ${velmora_hardening_code_flags} ${velmora_hardening_warning_flags})
foreach(language C CXX)
  string(TOLOWER ${language} name)
  foreach(flag IN LISTS velmora_${name}_hardening_flags)
    separate_arguments(parts UNIX_COMMAND "${flag}")
    foreach(part IN LISTS parts)
      add_compile_options($<$<COMPILE_LANGUAGE:${language}>:${part}>)
    endforeach()
  endforeach()
endforeach()
# A program links with the compiler of one of its languages (the fuzzing
# build's may be clang for C++ and gcc for C): the link gets the code flags
# that both take.
foreach(flag IN LISTS velmora_hardening_code_flags)
  if(flag IN_LIST velmora_c_hardening_flags AND flag IN_LIST velmora_cxx_hardening_flags)
    add_link_options(${flag})
  endif()
endforeach()

if(NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
  # -U first: a compiler that defines it by default would otherwise warn of
  # a redefinition in every file.
  set(velmora_optimised_config
    $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
  add_compile_options($<${velmora_optimised_config}:-U_FORTIFY_SOURCE>
    $<${velmora_optimised_config}:-D_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
