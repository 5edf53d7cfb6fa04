# Test entry of a build that left part of the suite out for want of a test
# library: it fails the test run and says what is missing and how to get it.
message(FATAL_ERROR "the test suite is not complete in this build: left out ${LEFT_OUT}; install what is missing and configure again")
