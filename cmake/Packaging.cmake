# Installation layout and the Debian package (cpack -G DEB in a build folder).
#   /usr/bin/velmora                     the program
#   /usr/share/velmora/demo.ch8          the demo ROM and, beside it, its key
#   /usr/share/velmora/demo              mapping file (the ROM path up to its ".")
#   /usr/share/man/man6/velmora.6.gz     the manual page (docs/velmora.6.in)
#   /usr/share/doc/velmora/copyright     the licence (LICENSE) in Debian's
#                                        machine-readable copyright format
#   /usr/share/doc/velmora/changelog.gz  docs/changelog, in Debian's format
#   /usr/share/doc/velmora/README.md
# The package's architecture is the build's: the native one from dpkg, or the
# one the cross toolchain file names (armhf, arm64, armel).
#
# Two builds of one commit give the same package, byte for byte: every file,
# the archives' times and the manual page's date come from SOURCE_DATE_EPOCH,
# which is the last commit's time (or the caller's own SOURCE_DATE_EPOCH);
# CPack writes files owned by root in sorted order; gzip runs with -n, so no
# name or time goes into the compressed files; the compiler leaves the build
# paths out (-ffile-prefix-map in CMakeLists.txt).

include(GNUInstallDirs)

set(velmora_maintainer "The Velmora developers <developers@velmora.org>")

# The time every packaged file carries. Without git history (a source
# tarball) it is the date of the newest docs/changelog entry, as dpkg does.
set(velmora_changelog ${PROJECT_SOURCE_DIR}/docs/changelog)
file(STRINGS ${velmora_changelog} velmora_changelog_lines)
list(GET velmora_changelog_lines 0 velmora_changelog_head)
if(NOT velmora_changelog_head MATCHES "^velmora \\(([^)]+)\\)")
  message(FATAL_ERROR "docs/changelog does not start with an entry \"velmora (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "docs/changelog's newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
    "add an entry for ${PROJECT_VERSION} at its top")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(velmora_source_date_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE velmora_source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT velmora_source_date_epoch MATCHES "^[0-9]+$")
    foreach(line IN LISTS velmora_changelog_lines)
      if(line MATCHES "^ -- .*>  (.+)$")
        execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
          OUTPUT_VARIABLE velmora_source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
        break()
      endif()
    endforeach()
  endif()
endif()
if(NOT velmora_source_date_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No time for the package's files: no git history, no date in docs/changelog")
endif()
# string(TIMESTAMP) and cpack (through the project config below) read it.
set(ENV{SOURCE_DATE_EPOCH} ${velmora_source_date_epoch})
string(TIMESTAMP velmora_release_date "%Y-%m-%d" UTC)

# The manual page carries the project's version and the release date.
configure_file(${PROJECT_SOURCE_DIR}/docs/velmora.6.in ${PROJECT_BINARY_DIR}/velmora.6 @ONLY)
configure_file(${velmora_changelog} ${PROJECT_BINARY_DIR}/changelog COPYONLY)

# The copyright file is LICENSE, read into the machine-readable format:
# the holder from its copyright line, the licence text as an indented body.
# MIT's text is the one Debian calls "Expat".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE velmora_license)
if(NOT velmora_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" before its text")
endif()
set(velmora_copyright_holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" velmora_license_body "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " velmora_license_body "${velmora_license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: velmora
Upstream-Contact: ${velmora_maintainer}

Files: *
Copyright: ${velmora_copyright_holder}
License: Expat

License: Expat
 ${velmora_license_body}
")

# Compressed as Debian wants them: best compression, no name or time inside.
find_program(VELMORA_GZIP gzip)
if(NOT VELMORA_GZIP)
  message(FATAL_ERROR "Packaging needs gzip")
endif()
set(velmora_compressed_documents)
foreach(document velmora.6 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${document}.gz
    COMMAND ${VELMORA_GZIP} -9nkf ${PROJECT_BINARY_DIR}/${document}
    DEPENDS ${PROJECT_BINARY_DIR}/${document}
    VERBATIM)
  list(APPEND velmora_compressed_documents ${PROJECT_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(velmora_documents ALL DEPENDS ${velmora_compressed_documents})

# Folders the installation makes get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The program is linked as it is installed, without a run path into the build
# folder (a cross build's sysroot): the linker's build ID hashes that path.
set_target_properties(velmora PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped installation (the packages: CPACK_STRIP_FILES) also drops the
# compilers' and start files' version strings (.comment) and any bare .note
# section, as Debian's own packages are stripped; plain strip keeps them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora\" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"${CMAKE_STRIP} could not strip velmora's .comment section\")
    endif()
  endif()")
install(FILES roms/demo.ch8 roms/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora OPTIONAL)
install(FILES ${PROJECT_BINARY_DIR}/velmora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  find_program(VELMORA_DPKG dpkg)
  if(VELMORA_DPKG)
    execute_process(COMMAND ${VELMORA_DPKG} --print-architecture
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interpreter for CHIP-8 and SUPER-CHIP programs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Velmora runs programs written for CHIP-8, the small virtual machine of the\n\
late 1970s on which many simple games were written, and for its SUPER-CHIP\n\
extension (128x64 high resolution, a big font, scrolling, flag registers).\n\
It draws the machine's picture in a 320x240 window through SDL 1.2, on the\n\
Linux framebuffer console of an ARM handheld or in a window on a desktop,\n\
and takes input from the keyboard or the buttons of a joystick, which a key\n\
mapping file beside each program assigns to the machine's 16 keys.\n\
There is no sound.\n\
\n\
A demo program and its key mapping file are in /usr/share/velmora.")
set(CPACK_PACKAGE_CONTACT "${velmora_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The shared libraries the program links and the oldest versions of their
# packages that have every symbol it uses: dpkg-shlibdeps reads them from
# the libraries' packages' symbols files, as for any Debian package, so a
# package built on a newer release (a newer C library) says so and dpkg
# refuses it where that library is older. A cross build asks the same of
# the sysroot's packages: scripts/build-arm.sh writes their dpkg database
# (scripts/sysroot-dpkg-database.sh), dpkg-shlibdeps is told the
# package's architecture and finds the libraries in the sysroot.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack runs later, in a process of its own: this hands it the same time and,
# for a cross build, where the target's libraries and their records are.
set(velmora_cpack_config ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${velmora_cpack_config}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${velmora_source_date_epoch})\nendif()\n")
if(CMAKE_CROSSCOMPILING)
  set(velmora_target_admindir ${VELMORA_ARM_SYSROOT}/var/lib/dpkg)
  # The sysroot's links to the cross compiler's runtime are in /lib; the
  # packages' libraries in the multiarch folders.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${VELMORA_ARM_SYSROOT}/lib
    ${VELMORA_ARM_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
    ${VELMORA_ARM_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  # dpkg-shlibdeps leaves out, without a word, a library whose package it
  # cannot find: without the database the package would depend on nothing.
  file(APPEND ${velmora_cpack_config} "\
if(NOT EXISTS \"${velmora_target_admindir}/status\")
  message(FATAL_ERROR \"No dpkg database of the sysroot in ${velmora_target_admindir}: \"
    \"scripts/build-arm.sh ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} writes it\")
endif()
set(ENV{DPKG_ADMINDIR} \"${velmora_target_admindir}\")
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${velmora_cpack_config})
include(CPack)
