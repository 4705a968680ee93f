# What `cmake --install` puts where (debian/velmora.install and
# debian/velmora.manpages take them into the package):
#   bin/velmora                  the program
#   share/velmora/demo.ch8       the demo ROM and, beside it, its key
#   share/velmora/demo           mapping file (the ROM path up to its ".")
#   share/man/man6/velmora.6     the manual page (docs/velmora.6.in)
#   share/applications, share/metainfo, share/mime/packages and
#   share/icons/hicolor/scalable/apps: the desktop's entry, listing, type
#   of *.ch8 and icon (desktop/)

include(GNUInstallDirs)

# The manual page carries the release's version and date (cmake/Release.cmake).
configure_file(${PROJECT_SOURCE_DIR}/docs/velmora.6.in ${PROJECT_BINARY_DIR}/velmora.6 @ONLY)

# The program is linked as it is installed, without a run path into the
# build directory: the linker's build ID hashes that path.
set_target_properties(velmora PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES roms/demo.ch8 roms/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
install(FILES ${PROJECT_BINARY_DIR}/velmora.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES desktop/org.velmora.Velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/org.velmora.Velmora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES desktop/org.velmora.Velmora.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME org.velmora.Velmora.xml)
install(FILES desktop/org.velmora.Velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
