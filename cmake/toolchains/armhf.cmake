# 32-bit ARM with hardware floating point (Debian's armhf), the handheld's
# own: built as for another system, with crossbuild-essential-armhf's
# compilers, the architecture's pkg-config (which reads the armhf libraries'
# .pc files where multiarch puts them), and qemu's user mode
# (qemu-user-static) running the test programs on the build machine.
#
# These names are written here alone: the armhf preset (CMakePresets.json)
# and the bundles' builds (scripts/bundle.sh) configure with this file, the
# build root mounts this machine's emulator where it says
# (scripts/build-root.sh), and the handheld guest's C programs are built
# with its C compiler (toolchain_setting in scripts/lib.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/arm-linux-gnueabihf-pkg-config CACHE FILEPATH "pkg-config of armhf")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm-static)
