# What `cmake --install` puts where (GNUInstallDirs), and the Debian package
# `cpack -G DEB` makes of it, its dependencies found by dpkg-shlibdeps.

install(TARGETS miran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS miran_workbench RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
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

# The licence (SPDX name) in Debian's machine-readable copyright file, with the bitmap
# font's own notice; each text comes from its one file, indented as the format wants.
set(MIRAN_LICENSE MIT)
function(miran_copyright_paragraph file first_line out)
  file(READ ${file} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  # Semicolons would split the list; the texts hold none.
  string(REPLACE "\n" ";" lines "${text}")
  list(SUBLIST lines ${first_line} -1 lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      set(line ".")
    endif()
    string(APPEND text "\n ${line}")
  endforeach()
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Shell completion, written by the program from its catalogue at build time, so it names
# every analysis and input of this build. Debian's places for both shells.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/completion/miran ${CMAKE_BINARY_DIR}/completion/_miran
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/completion
  COMMAND miran completion bash > ${CMAKE_BINARY_DIR}/completion/miran
  COMMAND miran completion zsh > ${CMAKE_BINARY_DIR}/completion/_miran
  DEPENDS miran VERBATIM)
add_custom_target(miran_completion ALL DEPENDS ${CMAKE_BINARY_DIR}/completion/miran ${CMAKE_BINARY_DIR}/completion/_miran)
install(FILES ${CMAKE_BINARY_DIR}/completion/miran DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_BINARY_DIR}/completion/_miran DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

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
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# The MIT text after its title; the font's notice after the lines that say where it came from.
miran_copyright_paragraph(${CMAKE_SOURCE_DIR}/LICENSE 4 MIT_TEXT)
miran_copyright_paragraph(${CMAKE_SOURCE_DIR}/data/HELVB.FON.LICENSE 5 FONT_NOTICE)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time by the figure writers, so no library dependency shows it.
miran_links_to(miran_workbench miran_figures with_figures)
if(with_figures)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The Python module is a package of its own, python3-miran (Debian's name for it), so that
# the workbench pulls in no Python and numpy; the module needs nothing of the program's.
if(TARGET miran_python_module)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME miran)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-miran)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-miran COMPONENT python)
  # Built for one interpreter's ABI (the module's file name says which).
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${MIRAN_PYTHON_VERSION}), python3 (<< ${MIRAN_PYTHON_NEXT_VERSION}), python3-numpy")
  # What the packaged example script imports besides the module, and what to_dataframe
  # and to_network use.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-scipy, python3-matplotlib, python3-pandas, python3-scikit-rf")
  # Each package's description starts with its own summary line (CPack would put the
  # workbench's before both).
  set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  string(JOIN "\n" CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python module of the MIRAN antenna workbench"
    "import miran: every analysis of the workbench's batch mode (wire antennas by a"
    "moment method, arrays, horns and reflectors, patches, lines and waveguides) from"
    "Python, numpy arrays in and out; sweeps on all cores, Touchstone text, type stubs.")
endif()
include(CPack)
