# The frame's menu comes from the program's resources.
target_sources(test_view PRIVATE ${CMAKE_SOURCE_DIR}/resources/menu.rc)
