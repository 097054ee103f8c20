# Every test runs with TMPDIR set to one folder of this build's own, made
# afresh before the first test; a test after the last one fails if anything
# is left there. pw_scratch_tests(NAME...) gives tests that folder, and
# gtest_discover_tests takes PW_SCRATCH_PROPERTIES.
string(SHA256 PW_SCRATCH_HASH "${CMAKE_BINARY_DIR}")
string(SUBSTRING ${PW_SCRATCH_HASH} 0 12 PW_SCRATCH_HASH)
set(PW_TEST_TMPDIR /tmp/pwtests-${PW_SCRATCH_HASH} CACHE PATH "The tests' TMPDIR, made afresh for each run")
find_program(PW_SCRATCH_PYTHON NAMES python3 REQUIRED PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME scratch.made COMMAND ${PW_SCRATCH_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/scratch_folder.py make ${PW_TEST_TMPDIR})
add_test(NAME scratch.left_empty
         COMMAND ${PW_SCRATCH_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/scratch_folder.py check ${PW_TEST_TMPDIR})
set_tests_properties(scratch.made PROPERTIES FIXTURES_SETUP pw_scratch)
set_tests_properties(scratch.left_empty PROPERTIES FIXTURES_CLEANUP pw_scratch)
set(PW_SCRATCH_PROPERTIES ENVIRONMENT TMPDIR=${PW_TEST_TMPDIR} FIXTURES_REQUIRED pw_scratch)
# tmux's sockets too, which it keeps apart from TMPDIR
function(pw_scratch_tests)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "TMPDIR=${PW_TEST_TMPDIR};TMUX_TMPDIR=${PW_TEST_TMPDIR}"
                                          FIXTURES_REQUIRED pw_scratch)
endfunction()
