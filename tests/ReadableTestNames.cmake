# cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -P ReadableTestNames.cmake
# Fails when a parameterized case in CTest's list (Prefix/Suite.Test/Case) is
# known only by its number or by a print of its parameter, as it is without a
# name generator in its INSTANTIATE_TEST_SUITE_P.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}): ${errors}")
endif()
# A bracket in a name would keep CMake from splitting the list at it.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "[" "<open-bracket>" listing "${listing}")
string(REPLACE "]" "<close-bracket>" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests 0)
set(unreadable)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    math(EXPR tests "${tests} + 1")
    if(name MATCHES "/" AND (NOT name MATCHES "^[A-Za-z0-9_]+/[A-Za-z0-9_]+\\.[A-Za-z0-9_]+/[A-Za-z0-9_]+$"
                             OR name MATCHES "/[0-9]+$"))
      string(REPLACE "<open-bracket>" "[" name "${name}")
      string(REPLACE "<close-bracket>" "]" name "${name}")
      string(APPEND unreadable "\n  ${name}")
    endif()
  endif()
endforeach()
if(tests EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no tests:\n${listing}")
endif()
if(unreadable)
  message(FATAL_ERROR "give these cases a name (the name generator of INSTANTIATE_TEST_SUITE_P):${unreadable}")
endif()
