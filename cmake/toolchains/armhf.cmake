# 32-bit ARM with hardware floating point (Debian's armhf), the handheld's
# own, built as for another system: crossbuild-essential-armhf's compilers,
# the architecture's pkg-config (which reads the armhf libraries' .pc files
# where multiarch puts them) and qemu's user mode (qemu-user-static)
# running the test programs on the build machine. The one place these
# names are written; what reads them: docs/DEVELOPING.md, "Cross builds and
# ARM unit tests".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/arm-linux-gnueabihf-pkg-config CACHE FILEPATH "pkg-config of armhf")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm-static)
