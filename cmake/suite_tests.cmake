# Run after a test program is linked: lists its GoogleTest suites and writes the CTest file that
# registers one test per suite, running every case of the suite in one process.
#
#   cmake -D PROGRAM=<program> -D OUTPUT=<file> -D SETTINGS=<file> -P suite_tests.cmake
#
# SETTINGS sets `suite_directory` (where the cases run) and `suite_environment` (their environment).

include("${SETTINGS}")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${suite_directory}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${listing}${errors}")
endif()

# A suite's line is its name and a dot, a typed suite's followed by a comment; its cases follow indented.
# A suite whose cases are all disabled is left out, as GoogleTest would run none of them.
set(suites "")
set(suite "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
    list(APPEND suites "${suite}")
    set(suite "")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script
    "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${suite_directory}]==]"
    " ENVIRONMENT [==[${suite_environment}]==] TIMEOUT 1800)\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
