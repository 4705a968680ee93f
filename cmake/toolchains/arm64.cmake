# 64-bit ARM (Debian's arm64): built as for another system, with
# crossbuild-essential-arm64's compilers, the architecture's pkg-config
# (which reads the arm64 libraries' .pc files where multiarch puts them),
# and qemu's user mode (qemu-user-static) running the test programs on the
# build machine.
#
# These names are written here alone: the arm64 preset (CMakePresets.json)
# and the bundles' builds (scripts/bundle.sh) configure with this file, the
# build root mounts this machine's emulator where it says
# (scripts/build-root.sh), and the handheld guest's C programs are built
# with its C compiler (toolchain_setting in scripts/lib.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of arm64")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
