# The crash sweep (tests/crash/run.sh) in its quick form: the calls on the
# outputs all, the others thinned, a few jobs at once. .ci/run runs it whole.
# A sanitized build is left out: its runtime makes calls of its own, and
# LeakSanitizer does not run under a tracer. Status 77: strace cannot trace
# here, and the test is skipped with the reason.
if(NOT QUARNIX3_SANITIZE)
  add_test(NAME Crash.QuickSweep
    COMMAND ${PROJECT_SOURCE_DIR}/tests/crash/run.sh --quick --work ${CMAKE_BINARY_DIR}/crash-quick
      ${CMAKE_BINARY_DIR})
  set_tests_properties(Crash.QuickSweep PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 PROCESSORS 4)
endif()
