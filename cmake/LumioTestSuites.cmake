# One CTest test per GoogleTest suite of a test program (lumio_tests), run as
# `<program> --gtest_filter=<suite>.*`: the suite's cases share one process,
# so the program's start (its libraries loaded and relocated, Qt WebEngine's
# alone about a tenth of a second) is paid once per suite instead of once per
# case. Cases of one suite run one after another, as GoogleTest runs them;
# suites run in parallel as before.
#
# Read by CTest before the tests run (the program's TEST_INCLUDE_FILES): the
# list of suites is made anew whenever the program is newer than it.
#
# A suite named in lumio_tests' PER_CASE (its cases rely on a process of
# their own: a program object or other process-wide state one case leaves
# behind) runs one test and process per case, named <Suite>.<case>.
#
# A suite whose every case skipped passes (with the skips in its output):
# CTest's skip pattern would hide a failing case beside a skipped one.

function(lumio_write_suite_tests)
  cmake_parse_arguments(S "" "PROGRAM;OUTPUT;LABEL;DIRECTORY;MODIFICATION;TIMEOUT" "ENVIRONMENT;PER_CASE" ${ARGN})
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${S_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${S_DIRECTORY}"
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 60)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${S_PROGRAM} --gtest_list_tests failed (${_result}):\n${_listing}\n${_errors}")
  endif()
  string(REPLACE ";" "," _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_properties " LABELS [==[${S_LABEL}]==] ENVIRONMENT [==[${S_ENVIRONMENT}]==]")
  if(S_MODIFICATION)
    string(APPEND _properties " ENVIRONMENT_MODIFICATION [==[${S_MODIFICATION}]==]")
  endif()
  set(_content "")
  set(_count 0)
  set(_suite "")
  foreach(_line IN LISTS _lines)
    # "Suite." or "Prefix/Suite.  # TypeParam = ..." at the start of a line,
    # its cases indented by two spaces; GoogleTest's own banner ends in no ".".
    if(_line MATCHES "^([^ #]+)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      list(FIND S_PER_CASE "${_suite}" _at)
      set(_perCase OFF)
      if(_at GREATER -1)
        set(_perCase ON)
      endif()
      if(_suite MATCHES "^DISABLED_" OR _perCase)
        continue()
      endif()
      # "<label>:<suite>": two programs may have suites of one name.
      set(_test "${S_LABEL}:${_suite}")
      set(_filter "${_suite}.*")
      set(_timeout ${S_TIMEOUT})
    elseif(_suite AND _perCase AND _line MATCHES "^  ([^ #]+)")
      # A suite whose cases need a process each: one test per case, as
      # GoogleTest's own discovery names them.
      set(_case "${CMAKE_MATCH_1}")
      if(_case MATCHES "^DISABLED_")
        continue()
      endif()
      set(_test "${_suite}.${_case}")
      set(_filter "${_suite}.${_case}")
      set(_timeout 600)
    else()
      continue()
    endif()
    string(APPEND _content
      "add_test([=[${_test}]=] [==[${S_PROGRAM}]==] [==[--gtest_filter=${_filter}]==])\n"
      "set_tests_properties([=[${_test}]=] PROPERTIES WORKING_DIRECTORY [==[${S_DIRECTORY}]==]"
      "${_properties} TIMEOUT ${_timeout})\n")
    math(EXPR _count "${_count} + 1")
  endforeach()
  if(_count EQUAL 0)
    message(FATAL_ERROR "${S_PROGRAM} lists no test suite")
  endif()
  file(WRITE "${S_OUTPUT}" "${_content}")
endfunction()
