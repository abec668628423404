# The program's bitmaps and icon, built from the text pixel maps beside this file by the host tool
# bmptool into ${GENERATED_DIR}/bitmaps, where the resource compiler finds them. A button map is
# its _UP picture; the tool derives _DOWN and _GRAY from it, so the three cannot drift apart.
set(MIREVO_BITMAP_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MIREVO_BITMAP_OUT ${CMAKE_BINARY_DIR}/generated/bitmaps)
file(MAKE_DIRECTORY ${MIREVO_BITMAP_OUT})

set(MIREVO_BUTTON_MAPS si_exit si_defview si_smart si_view si_font si_iconfont si_help si_about)
set(MIREVO_BITMAP_FILES "")
set(MIREVO_SHEET_ITEMS "")
foreach(base ${MIREVO_BUTTON_MAPS})
  set(outs ${MIREVO_BITMAP_OUT}/${base}_up.bmp ${MIREVO_BITMAP_OUT}/${base}_down.bmp
           ${MIREVO_BITMAP_OUT}/${base}_gray.bmp)
  add_custom_command(OUTPUT ${outs}
    COMMAND bmptool button ${MIREVO_BITMAP_DIR}/${base}.txt ${MIREVO_BITMAP_OUT}
    DEPENDS bmptool ${MIREVO_BITMAP_DIR}/${base}.txt
    COMMENT "Bitmaps ${base}_up, _down, _gray" VERBATIM)
  list(APPEND MIREVO_BITMAP_FILES ${outs})
  list(APPEND MIREVO_SHEET_ITEMS ${outs} /)
endforeach()
foreach(name nuv_logo whgray_ptn)
  add_custom_command(OUTPUT ${MIREVO_BITMAP_OUT}/${name}.bmp
    COMMAND bmptool bitmap ${MIREVO_BITMAP_DIR}/${name}.txt ${MIREVO_BITMAP_OUT}/${name}.bmp
    DEPENDS bmptool ${MIREVO_BITMAP_DIR}/${name}.txt
    COMMENT "Bitmap ${name}" VERBATIM)
  list(APPEND MIREVO_BITMAP_FILES ${MIREVO_BITMAP_OUT}/${name}.bmp)
  list(APPEND MIREVO_SHEET_ITEMS ${MIREVO_BITMAP_OUT}/${name}.bmp)
endforeach()
add_custom_command(OUTPUT ${MIREVO_BITMAP_OUT}/icon_1.ico
  COMMAND bmptool icon ${MIREVO_BITMAP_DIR}/icon_1.txt ${MIREVO_BITMAP_OUT}/icon_1.ico
  DEPENDS bmptool ${MIREVO_BITMAP_DIR}/icon_1.txt
  COMMENT "Icon icon_1" VERBATIM)
list(APPEND MIREVO_BITMAP_FILES ${MIREVO_BITMAP_OUT}/icon_1.ico)
list(APPEND MIREVO_SHEET_ITEMS ${MIREVO_BITMAP_OUT}/icon_1.ico)

# A contact sheet of every built picture at four times its size, for review: one row per button
# (UP, DOWN, GRAY), then the logo, the pattern and the icon. Read back from the built files.
add_custom_command(OUTPUT ${MIREVO_BITMAP_OUT}/contact-sheet.png
  COMMAND bmptool sheet ${MIREVO_BITMAP_OUT}/contact-sheet.png 4 ${MIREVO_SHEET_ITEMS}
  DEPENDS bmptool ${MIREVO_BITMAP_FILES}
  COMMENT "Bitmap contact sheet" VERBATIM)
add_custom_target(mirevo_bitmaps ALL DEPENDS ${MIREVO_BITMAP_FILES} ${MIREVO_BITMAP_OUT}/contact-sheet.png)

