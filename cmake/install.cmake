# `cmake --install`: the program, its desktop entry and its icon in the
# hicolor theme, under the install prefix (/usr/local unless given).
include(GNUInstallDirs)
if(TARGET brisklane)
  install(TARGETS brisklane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brisklane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is the program's own drawing, rendered when the program is built.
set(brisklane_icon_png ${CMAKE_BINARY_DIR}/icons/256x256/brisklane.png)
add_custom_command(OUTPUT ${brisklane_icon_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/256x256
  COMMAND icon-png ${brisklane_icon_png} 256
  DEPENDS icon-png VERBATIM)
add_custom_target(brisklane_icon ALL DEPENDS ${brisklane_icon_png})
install(FILES ${brisklane_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

if(BRISKLANE_BUILD_TESTS)
  add_test(NAME Install.ProgramDesktopEntryAndIcon
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR})
endif()
