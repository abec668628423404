# What `make install` and the Debian package (debian/, through debhelper) put where. The program
# goes to bin/ and its data files to share/mirevo/, where it looks for them (<folder of the
# program>/../share/mirevo); the desktop, autostart and AppStream files, the icon in three sizes,
# the manual page and the README go where desktops, man and readers look for them. Stripping,
# compressing and the package's own files (copyright, changelog) are debhelper's.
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

# The AppStream screenshot, the program's own snapshot of its window (packaging/screenshot.sh). A
# sanitized program's leak report at its end is the tests' business, not the picture's, and the
# fixed clock's library comes before the sanitizer's.
set(MIREVO_SCREENSHOT ${GENERATED_DIR}/screenshot.png)
set(MIREVO_SCREENSHOT_ENV)
if(MIREVO_SANITIZE)
  set(MIREVO_SCREENSHOT_ENV ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0)
endif()
add_custom_command(OUTPUT ${MIREVO_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E env ${MIREVO_SCREENSHOT_ENV}
          sh ${CMAKE_CURRENT_LIST_DIR}/screenshot.sh $<TARGET_FILE:mirevo> ${MIREVO_SCREENSHOT}
  DEPENDS program ${CMAKE_CURRENT_LIST_DIR}/screenshot.sh
  COMMENT "AppStream screenshot"
  VERBATIM)
add_custom_target(mirevo_screenshot ALL DEPENDS ${MIREVO_SCREENSHOT})
if(TARGET test_packaging) # its tests install it
  add_dependencies(test_packaging mirevo_screenshot)
endif()

install(TARGETS mirevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MIREVO_HELP_FILE} ${MIREVO_NUVFON} ${MIREVO_SAMPLE_PROFILE}
  ${MIREVO_SCREENSHOT} ${CMAKE_CURRENT_LIST_DIR}/mirevo-autostart.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mirevo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# AppStream wants the file named after the component's id.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.mirevo.mirevo.metainfo.xml)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirevo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirevo)
