# The frame's menu comes from the program's resources.
target_sources(test_view PRIVATE ${CMAKE_SOURCE_DIR}/resources/menu.rc ${CMAKE_SOURCE_DIR}/resources/tarnwell.rc)
# A painted view checked in a screenshot of the display; alone, so no other window covers it.
add_test(NAME test_view_paint_screenshot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_view>
          ${CMAKE_BINARY_DIR}/testtmp/view-screenshot)
set_tests_properties(test_view_paint_screenshot PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# The message overlay, the boxes and the loading screen in screenshots, taken one by one.
add_test(NAME test_view_overlay_screenshot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_view>
          ${CMAKE_BINARY_DIR}/testtmp/overlay-screenshot OverlayWindow.Screenshot*)
set_tests_properties(test_view_overlay_screenshot PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# A help page with a picture, checked in a screenshot the same way.
add_test(NAME test_view_help_screenshot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_view>
          ${CMAKE_BINARY_DIR}/testtmp/view-help-screenshot HelpWindow.Screenshot*)
set_tests_properties(test_view_help_screenshot PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# A view with its bars in screenshots before and after a click on one of its buttons.
add_test(NAME test_view_buttons_screenshot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_view>
          ${CMAKE_BINARY_DIR}/testtmp/buttons-screenshot ButtonWindow.Screenshot*)
set_tests_properties(test_view_buttons_screenshot PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
