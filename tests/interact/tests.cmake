# The view searches run over the view folder's test helpers; the frame needs its menu, the
# About command its dialog.
target_sources(test_interact PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view/view_testing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_testing.cpp ${CMAKE_SOURCE_DIR}/resources/menu.rc
  ${CMAKE_SOURCE_DIR}/resources/about_dialog.rc)
# The Filtered Result View as painted on the screen, checked in a screenshot; alone, so that no
# other window covers it.
add_test(NAME test_interact_screen
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_interact>
          ${CMAKE_BINARY_DIR}/testtmp/interact-screenshot FilteredViewScreen.*)
set_tests_properties(test_interact_screen PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# Real keystrokes through the X server into a view, sent by xdotool from the same script.
add_test(NAME test_interact_keys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_interact>
          ${CMAKE_BINARY_DIR}/testtmp/interact-keys KeyStrokes.*)
set_tests_properties(test_interact_keys PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# The Find dialog's resources.
target_sources(test_interact PRIVATE ${CMAKE_SOURCE_DIR}/resources/find_dialog.rc)
# Selections made with the real mouse (xdotool), checked through the clipboard; alone, so that
# no other window lies under the mouse.
add_test(NAME test_interact_selection_drive
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_interact>
          ${CMAKE_BINARY_DIR}/testtmp/interact-selection-drive SelectionDrive.*)
set_tests_properties(test_interact_selection_drive PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# The small dialogs of a view.
target_sources(test_interact PRIVATE ${CMAKE_SOURCE_DIR}/resources/small_dialogs.rc)
# The mouse handling driven by the real mouse (xdotool), with a screenshot; alone, so that no
# other window lies under the mouse.
add_test(NAME test_interact_mouse_drive
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_interact>
          ${CMAKE_BINARY_DIR}/testtmp/interact-mouse-drive MouseDrive.*)
set_tests_properties(test_interact_mouse_drive PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
