# The background picture tests write JPEG files with the view tests' encoder.
target_sources(test_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view/image_fixtures.cpp)
