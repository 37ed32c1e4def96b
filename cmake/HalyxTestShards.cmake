# Run at build time by halyx_test (cmake -P): lists the tests of one GoogleTest executable and
# writes the CTest file that runs them, a whole executable per CTest test, or in a few shards
# (GoogleTest's own GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX) once it holds more than
# TESTS_PER_SHARD tests, so CTest can still spread a large executable over the cores. Starting a
# process costs about a second under the sanitizers: one per test was a quarter of a run.
#   TEST_TARGET TEST_EXECUTABLE TEST_WORKING_DIR CTEST_FILE TESTS_PER_SHARD
#   TEST_TIMEOUT (seconds any one test may take) TEST_ENVIRONMENT (a list, '|' between items)
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${listed}):\n${listing}\n${listing_errors}")
endif()

# A suite is a line of its own ("Suite." with perhaps a "# TypeParam" note); its tests are the
# indented lines under it. Disabled tests are listed but never run.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(suite_disabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^[A-Za-z_]")
    string(REGEX MATCH "^[^ ]+" suite "${line}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite_disabled TRUE)
    else()
      set(suite_disabled FALSE)
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite_disabled)
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()

math(EXPR shards "(${count} + ${TESTS_PER_SHARD} - 1) / ${TESTS_PER_SHARD}")
if(shards LESS 1)
  set(shards 1)
endif()
string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")

set(content "# ${count} tests of ${TEST_TARGET} in ${shards} shard(s), written by HalyxTestShards.cmake\n")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  if(shards EQUAL 1)
    set(name "${TEST_TARGET}")
    set(shard_environment ${environment})
    set(in_shard ${count})
  else()
    math(EXPR number "${index} + 1")
    set(name "${TEST_TARGET}/${number}of${shards}")
    set(shard_environment ${environment} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    math(EXPR in_shard "(${count} - ${index} + ${shards} - 1) / ${shards}")
  endif()
  # A hung test fails its shard on its own: the budget of one test that hangs, and ten seconds for
  # each of the others (the slowest, a whole console against the test exchange under the
  # sanitizers on a busy machine, take a few).
  math(EXPR timeout "${TEST_TIMEOUT} + 10 * ${in_shard}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] --gtest_color=no)\n"
    "set_tests_properties([==[${name}]==] PROPERTIES\n"
    "  WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]\n"
    "  TIMEOUT ${timeout} COST ${in_shard} LABELS ${TEST_TARGET}\n"
    "  ENVIRONMENT [==[${shard_environment}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
