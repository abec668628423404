# What `make install` and `make deb` put where. The program goes to bin/ and its data files to
# share/mirevo/, where it looks for them (<folder of the program>/../share/mirevo); the desktop,
# autostart and AppStream files, the icon in three sizes and the manual page go where desktops and
# man look for them.
include(GNUInstallDirs)

# The desktop's icon: the program's own icon resource at 1, 2 and 4 times its size, each pixel a
# square block, so that the larger ones are not blurred.
set(MIREVO_ICON_DIR ${GENERATED_DIR}/icons)
set(MIREVO_ICON_FILES)
foreach(size 32 64 128)
  math(EXPR scale "${size} / 32")
  set(png ${MIREVO_ICON_DIR}/${size}x${size}/mirevo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MIREVO_ICON_DIR}/${size}x${size}
    COMMAND bmptool png ${MIREVO_BITMAP_OUT}/icon_1.ico ${png} ${scale}
    DEPENDS bmptool ${MIREVO_BITMAP_OUT}/icon_1.ico
    COMMENT "Desktop icon ${size}x${size}" VERBATIM)
  list(APPEND MIREVO_ICON_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(mirevo_icons ALL DEPENDS ${MIREVO_ICON_FILES})

install(TARGETS mirevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MIREVO_HELP_FILE} ${MIREVO_NUVFON} ${MIREVO_SAMPLE_PROFILE}
  ${CMAKE_CURRENT_LIST_DIR}/mirevo-autostart.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mirevo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# AppStream wants the file named after the component's id.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.mirevo.mirevo.metainfo.xml)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package (`make deb`): the installed tree under /usr, stripped; the libraries it
# needs found by dpkg-shlibdeps from what the program links, the sound library its beeps
# load (not linked, so named here), and the Japanese fonts it shows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirevo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small Japanese desktop clock")
set(CPACK_PACKAGE_DESCRIPTION "A resizable window shows the date, the weekday and the time. \
Minimised, the clock paints the date and time into its icon; at the full hour it beeps and pops \
open for a few seconds.")
set(CPACK_PACKAGE_CONTACT "Mirevo maintainers <maintainers@mirevo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcanberra0, xfonts-shinonome, fonts-ipafont-gothic, fonts-ipafont-mincho, sound-theme-freedesktop")
# The sound library reaches PulseAudio and PipeWire servers through its plug-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse")
include(CPack)
