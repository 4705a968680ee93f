# Installation layout and the Debian package (cpack -G DEB in a build folder).
#   /usr/bin/velmora                 the program
#   /usr/share/velmora/demo.ch8      the demo ROM and, beside it, its key
#   /usr/share/velmora/demo          mapping file (the ROM path up to its ".")
# The package's architecture is the build's: the native one from dpkg, or the
# one the cross toolchain file names (armhf, armel).

include(GNUInstallDirs)
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES roms/demo.ch8 roms/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora OPTIONAL)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  find_program(VELMORA_DPKG dpkg)
  if(VELMORA_DPKG)
    execute_process(COMMAND ${VELMORA_DPKG} --print-architecture
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

# The shared libraries and the oldest versions whose symbols the program uses
# (what dpkg-shlibdeps finds for the native build). 32-bit ARM's unwinder
# symbols in libgcc_s are of version GCC_3.5.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE MATCHES "^arm")
  set(velmora_libgcc_version 3.5)
else()
  set(velmora_libgcc_version 3.0)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CHIP-8 and SUPER-CHIP interpreter for SDL 1.2")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Velmora runs CHIP-8 programs and their SUPER-CHIP extension (128x64 high\n\
resolution, big font, scrolling, flag registers) in a 320x240 window through\n\
SDL 1.2, on an ARM Linux handheld's framebuffer console or on a desktop.\n\
A demo ROM and its key mapping file are in /usr/share/velmora.")
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libgcc-s1 (>= ${velmora_libgcc_version}), libsdl1.2debian (>= 1.2.15), libstdc++6 (>= 11)")
include(CPack)
