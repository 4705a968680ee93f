# Cross build for the handheld: 32-bit ARM Linux, hard-float ABI, with
# Debian's cross compiler (crossbuild-essential-armhf), for the unit tests
# under qemu's user mode and the handheld benchmark's bare references (the
# packages are built by dpkg-buildpackage in scripts/build-root.sh's root).
#
# The C and C++ runtime come with the cross compiler (/usr/arm-linux-gnueabihf).
# SDL 1.2, the libraries it links and googletest come from Debian's armhf
# packages unpacked into VELMORA_ARM_SYSROOT (scripts/build-arm.sh makes it;
# the default is build-arm/sysroot beside this file's folder).
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#
# The same file serves 64-bit handhelds (arm64, crossbuild-essential-arm64)
# with -DVELMORA_ARM_TRIPLET=aarch64-linux-gnu, and armel (soft-float) with
# -DVELMORA_ARM_TRIPLET=arm-linux-gnueabi.

set(CMAKE_SYSTEM_NAME Linux)

# A whole-project try_compile (check_ipo_supported's) reads this file again
# without the cache's variables, in the same process: the first read leaves
# its choices in the environment for it, so that it checks the same compiler
# and does not point pkg-config at another architecture's files.
if(NOT VELMORA_ARM_TRIPLET AND DEFINED ENV{VELMORA_ARM_TRIPLET})
  set(VELMORA_ARM_TRIPLET $ENV{VELMORA_ARM_TRIPLET})
endif()
if(NOT VELMORA_ARM_SYSROOT AND DEFINED ENV{VELMORA_ARM_SYSROOT})
  set(VELMORA_ARM_SYSROOT $ENV{VELMORA_ARM_SYSROOT})
endif()
if(NOT VELMORA_ARM_TRIPLET)
  set(VELMORA_ARM_TRIPLET arm-linux-gnueabihf)
endif()
if(NOT VELMORA_ARM_SYSROOT)
  get_filename_component(VELMORA_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot" ABSOLUTE)
endif()
set(ENV{VELMORA_ARM_TRIPLET} "${VELMORA_ARM_TRIPLET}")
set(ENV{VELMORA_ARM_SYSROOT} "${VELMORA_ARM_SYSROOT}")
if(VELMORA_ARM_TRIPLET MATCHES "^aarch64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
else()
  set(CMAKE_SYSTEM_PROCESSOR arm)
endif()
# Source-file try_compile projects read this file again: hand them the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_ARM_TRIPLET VELMORA_ARM_SYSROOT)

set(CMAKE_C_COMPILER ${VELMORA_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORA_ARM_TRIPLET}-g++)

# The compiler keeps its own root for the C library; the unpacked packages
# are searched beside it, and nothing of the build machine's own libraries.
set(CMAKE_FIND_ROOT_PATH "${VELMORA_ARM_SYSROOT}" /usr/${VELMORA_ARM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${VELMORA_ARM_TRIPLET})

# libSDL needs ALSA, PulseAudio, X11 and libcaca, which need further
# libraries: the linker finds them through rpath-link, not in the program.
# PulseAudio keeps its private common library in a folder of its own.
set(_velmora_arm_libdir "${VELMORA_ARM_SYSROOT}/usr/lib/${VELMORA_ARM_TRIPLET}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${_velmora_arm_libdir}:${_velmora_arm_libdir}/pulseaudio:${VELMORA_ARM_SYSROOT}/lib/${VELMORA_ARM_TRIPLET}")

# pkg-config reads only the unpacked packages' .pc files and prefixes their
# paths with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELMORA_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
  "${VELMORA_ARM_SYSROOT}/usr/lib/${VELMORA_ARM_TRIPLET}/pkgconfig:${VELMORA_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run through qemu's user mode. The sysroot holds links to the
# cross compiler's C library, so one -L root serves the loader and every library.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  find_program(VELMORA_QEMU_ARM NAMES qemu-aarch64-static qemu-aarch64)
else()
  find_program(VELMORA_QEMU_ARM NAMES qemu-arm-static qemu-arm)
endif()
if(VELMORA_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_QEMU_ARM};-L;${VELMORA_ARM_SYSROOT}")
endif()
