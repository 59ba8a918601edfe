# `cmake --install`: the program folder under lib/tivel (the programs, the two component
# libraries, the regsvr helper, the skins, the logo page and broadcaster.ini), bin/tivel a
# link into it, the desktop entry, icons and metainfo in their standard places, and the
# component libraries registered in the registry store's machine root, so a new user's first
# start needs no repair.
include(GNUInstallDirs)

set(TIVEL_INSTALL_PROGRAM_DIR lib/tivel)

install(TARGETS tivel velumo tivelplayer2 regsvr plugin-settings
  RUNTIME DESTINATION ${TIVEL_INSTALL_PROGRAM_DIR})
install(TARGETS gateway spoolax
  LIBRARY DESTINATION ${TIVEL_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/skins/
  DESTINATION ${TIVEL_INSTALL_PROGRAM_DIR}/SKIN)
install(FILES ${PROJECT_SOURCE_DIR}/resources/Logo/Logo.html
  DESTINATION ${TIVEL_INSTALL_PROGRAM_DIR}/Logo)
# The broadcaster's hosts: those of the local studio started with
# `tools/studio/studio start --dir DIR --port 18080 --media-port 18000`.
install(FILES ${PROJECT_SOURCE_DIR}/resources/broadcaster.ini
  DESTINATION ${TIVEL_INSTALL_PROGRAM_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tivel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tivel.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/desktop/icons/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Run at install time with the installed files, so it holds for any --prefix and DESTDIR.
install(CODE "set(TIVEL_INSTALL_PROGRAM_DIR \"${TIVEL_INSTALL_PROGRAM_DIR}\")
set(TIVEL_REGISTRY_SCRATCH \"${CMAKE_CURRENT_BINARY_DIR}/install-registry\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallMachineRegistry.cmake)
