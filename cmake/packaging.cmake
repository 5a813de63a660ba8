# What `cmake --install` puts where (GNUInstallDirs), and the Debian package
# `cpack -G DEB` makes of it, its dependencies found by dpkg-shlibdeps.

install(TARGETS miran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MIRAN_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/miran)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/miran.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/miran.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/guide.md ${CMAKE_SOURCE_DIR}/docs/validation.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(images IN ITEMS images plots)
  if(EXISTS ${CMAKE_SOURCE_DIR}/docs/${images})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/${images} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()

# Man pages go compressed, as Debian keeps them; -n leaves no time stamp in the file.
find_program(GZIP gzip)
set(man_page ${CMAKE_SOURCE_DIR}/docs/miran.1)
if(GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/miran.1.gz
    COMMAND ${GZIP} -9nc ${man_page} > ${CMAKE_BINARY_DIR}/miran.1.gz DEPENDS ${man_page})
  add_custom_target(miran_man ALL DEPENDS ${CMAKE_BINARY_DIR}/miran.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/miran.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME miran)
set(CPACK_PACKAGE_VENDOR "MIRAN")
set(CPACK_PACKAGE_CONTACT "MIRAN maintainers <maintainers@miran.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for antennas, transmission lines and waveguides")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "MIRAN analyses and designs wire antennas by a moment method (dipoles, folded"
  "dipoles, Yagi arrays, LPDA design, finite and infinite dipole arrays), array"
  "patterns and syntheses, horns and reflectors, microstrip patches, and line and"
  "waveguide calculators, on a keyboard-driven 640 x 350, 16-colour screen."
  "A headless mode driven by key scripts and a batch mode (miran run) give the"
  "same results without a display.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time by the figure writers, so no library dependency shows it.
miran_links_to(miran miran_figures with_figures)
if(with_figures)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
