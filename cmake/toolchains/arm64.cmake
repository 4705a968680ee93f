# 64-bit ARM (Debian's arm64), built as for another system:
# crossbuild-essential-arm64's compilers, the architecture's pkg-config
# (which reads the arm64 libraries' .pc files where multiarch puts them) and
# qemu's user mode (qemu-user-static) running the test programs on the
# build machine. The one place these names are written; what reads them:
# docs/DEVELOPING.md, "Cross builds and ARM unit tests".
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of arm64")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
