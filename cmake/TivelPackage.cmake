# The Debian package: `cpack -G DEB` in the build folder (or `cmake --build --preset default
# --target package`). It holds what `cmake --install` lays out under /usr, the machine root
# /etc/tivel/registry (a conffile) and the Debian documentation files. The libraries it
# links are found by dpkg-shlibdeps; what it loads at run time is named here.
set(TIVEL_PACKAGE_MAINTAINER "Tivel developers <tivel@tivel.invalid>"
  CACHE STRING "The Debian package's maintainer")

set(package_doc ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${package_doc})
# Debian wants the changelog and the manual page compressed to the maximum, without a time
# stamp in the header.
foreach(file changelog.Debian tivel.1)
  execute_process(
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/${file}
    OUTPUT_FILE ${package_doc}/${file}.gz
    RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/packaging/debian/${file})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${package_doc}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${package_doc}/tivel.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision of this packaging of the version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Tivel developers")
set(CPACK_PACKAGE_CONTACT "${TIVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live radio player for a broadcaster's three channels")
set(CPACK_PACKAGE_DESCRIPTION
  "Tivel sits on the desktop as a small skinned window and a tray icon and
plays the broadcaster's three live channels. It shows the programme on air
and the music name the studio sends with the stream, rewinds live radio by
up to five minutes, and answers the desktop's media keys and widgets.")
# The machine root goes to /etc, outside the prefix: install into a staging root with the
# prefix /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link tells dpkg-shlibdeps: the decoders and outputs of
# the three channels' streams, the Korean font, the skins' picture formats.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, fonts-nanum, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-pulseaudio | gstreamer1.0-pipewire")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
