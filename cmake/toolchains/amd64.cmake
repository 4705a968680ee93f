# x86-64 (Debian's amd64) as the bundles build it (scripts/bundle.sh): as
# for another system, like the ARM bundles, so that CMake's
# CMAKE_CROSSCOMPILING holds and the build makes the unit tests alone, as
# theirs does; the tests that start the program in a display server are
# the native build's, whose harness needs a newer glibc. Its compilers are
# named by triplet, as the ARM ones are, and its programs run here, with no
# emulator. The native builds (the presets native, test, sanitize and fuzz)
# do not use this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE /usr/bin/x86_64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of amd64")
