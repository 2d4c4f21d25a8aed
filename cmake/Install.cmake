# Installation following the GNU layout: the game in bin/, its data in share/gunwheel/ (found
# from the executable at run time as ../share/gunwheel), and the desktop integration files where
# launchers, software centres and man look for them.
include(GNUInstallDirs)

set(GW_APP_ID io.github.gunwheel.Gunwheel)
set(_man ${CMAKE_BINARY_DIR}/data/gunwheel.6)
add_custom_command(
  OUTPUT ${_man}
  COMMAND ${CMAKE_COMMAND} -DGUNWHEEL=$<TARGET_FILE:gunwheel> -DOUT=${_man}
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS gunwheel ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the man page from --help"
  VERBATIM)
add_custom_target(gw_man_page ALL DEPENDS ${_man})

install(TARGETS gunwheel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gunwheel/assets)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/audio DESTINATION ${CMAKE_INSTALL_DATADIR}/gunwheel/assets
  PATTERN "*.stamp" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/${GW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${GW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/gunwheel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${GW_APP_ID}.svg)
install(FILES ${GW_ICON_PNG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${GW_APP_ID}.png)
# The window's own icon is read from the game's data folder.
install(FILES ${GW_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/gunwheel/icons)
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gunwheel)
