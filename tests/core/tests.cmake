# Symbolic-link loops for the tree walker are made on the build machine: under Wine the test
# program sees the links as folders, the same way it sees junctions on Windows.
set(walk_links ${CMAKE_BINARY_DIR}/testtmp/core/walk_links)
add_test(NAME core_fixtures COMMAND sh -c
  "rm -rf '${walk_links}' && mkdir -p '${walk_links}/sub' && echo text > '${walk_links}/sub/file.txt' && ln -s .. '${walk_links}/sub/back' && ln -s sub '${walk_links}/alias'")
set_tests_properties(core_fixtures PROPERTIES FIXTURES_SETUP core_fixtures)
set_tests_properties(test_core PROPERTIES FIXTURES_REQUIRED core_fixtures)
