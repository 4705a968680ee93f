# Prints one setting of a toolchain file, as CMake reads the file, for the
# scripts that build without CMake (a guest's static C programs) or set up
# what a build will run (the emulator the build root mounts):
#
#   cmake -D toolchain=cmake/toolchains/ARCH.cmake -D variable=NAME -P cmake/ToolchainSetting.cmake
#
# prints the value of NAME (CMAKE_C_COMPILER, CMAKE_CROSSCOMPILING_EMULATOR)
# on a line of its own, an empty line where the file sets none.
if(NOT DEFINED toolchain OR NOT DEFINED variable)
  message(FATAL_ERROR "usage: cmake -D toolchain=FILE -D variable=NAME -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
include("${toolchain}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${${variable}}")
