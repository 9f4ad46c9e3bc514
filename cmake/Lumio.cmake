# Helpers shared by every folder.
#
# lumio_library(NAME <name> [DEPS <targets...>] [PKG <pkg-config modules...>] [OPTIMIZE <flag>])
#   A static library lumio_<name> from the folder's src/*.cpp and *.cpp.
#   OPTIMIZE (e.g. -O3) replaces the build's optimisation outside Debug; such a
#   library precompiles its own headers, since a precompiled header brings the
#   optimisation level it was made with (the shared one would quietly undo it).
#   Public headers sit at the folder's top level and are included with their
#   path from the source root: #include "Platform/win32/Types.h".
#
# lumio_tests(NAME <name> [DEPS <targets...>] [ENV <VAR=value...>] [PER_CASE <suites...>])
#   One GoogleTest program <name>_tests from the folder's tests/*.cpp, its
#   tests registered with CTest under the label <name>: one CTest test per
#   suite, its cases in one process, named <name>:<Suite> (one case:
#   `bin/<name>_tests --gtest_filter=<Suite>.<case>`). Configure with
#   -DLUMIO_TESTS_PER_CASE=ON for one CTest test (and process) per case.
#   PER_CASE names suites whose cases each need a process of their own (a
#   program object or other process-wide state a case leaves behind): they
#   keep one test per case, <Suite>.<case>.
#   Its main is lumio_test_main (Platform/win32/tests/main/TestMain.cpp):
#   GoogleTest's, with the tests' temporary folders on the memory file system
#   where it has room (Platform/win32/tests/TempFolder.h: make a test's
#   folder with lumiotest::MakeTempFolder or TempFolder, never under "/tmp").
#
# lumio_program(NAME <name> SOURCES <files...> [DEPS <targets...>] [DESCRIPTION <text>])
#   A program bin/<name> stamped with its version record (an ELF note read by
#   GetFileVersionInfoW, see Platform/win32/VersionNote.h): the project's
#   version, CompanyName "Vor Systems", ProductName "Lumio", InternalName and
#   OriginalFilename the program's name.
#
# lumio_version_note(<target> <name> <description>)
#   The same version record for another program or a shared library.
#
# lumio_plugin_module(<target> <file name>)
#   An installed plug-in module in bin/PlugIns (see the function below).
#
# lumio_test_plugin(<target> <source> <file name> <folder> [DEFINE <macro>])
#   A plug-in module <folder>/<file name>.lpx built from one source for the
#   tests to load; never installed. Only its entry points are exported.
#
# lumio_test_plugins(<prefix> <folder> <list variable>)
#   One such plug-in for each tests/plugins/*.c and *.cpp of the folder,
#   targets <prefix>_<file stem>; their names go into <list variable>.
#
# Build speed (scripts/build-times.sh measures it). Every library and test
# program made by the functions above uses precompiled system headers most of
# its sources include (LUMIO_PCH_HEADERS; test programs also
# LUMIO_PCH_TEST_HEADERS), made once for all libraries and once for all test
# programs (lumio_precompile_donors), so a new folder gets them without a line
# of its own. Our own headers never go into the precompiled set: a change to one
# would rebuild every source. Configure with -DLUMIO_PCH=OFF to build without
# (a source that forgets an include then fails, as it would elsewhere).
# With GoogleTest precompiled, g++ warns about `if (c) EXPECT_EQ(...);`
# (a dangling else inside the macro): give such a branch braces.

option(LUMIO_TESTS_PER_CASE "One CTest test per GoogleTest case instead of one per suite" OFF)
# A suite's cases run one after another in its process: its time limit
# (three times as long under a sanitizer, whose cases run several times slower).
if(CMAKE_CXX_FLAGS MATCHES "sanitize=")
  set(LUMIO_SUITE_TIMEOUT 5400 CACHE STRING "Seconds a test suite may run")
else()
  set(LUMIO_SUITE_TIMEOUT 1800 CACHE STRING "Seconds a test suite may run")
endif()

option(LUMIO_PCH "Precompile the shared system headers of each library and test program" ON)

# Unity builds: each target's sources are compiled in batches, one translation
# unit of LUMIO_UNITY_BATCH files each, so the headers they share are parsed
# and their inline code generated once per batch instead of once per file.
# Every target made after this file is included takes it, the libraries, test
# programs, plug-ins and benchmarks alike. Two files of one target thus share
# a unit: their file-local names (anonymous namespaces, statics, macros) must
# differ. A test file therefore keeps its code (fixtures, helpers, tests) in
# a namespace named after the file, `namespace index_test { ... } // namespace
# index_test` after its includes; a new test file does the same. A library's
# file-local helpers take names of their own or move into one helper header of
# the folder's src/. A file that cannot share a unit is kept alone with
#   set_source_files_properties(f.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (CMake keeps files with source-level compile options alone by itself).
# -DLUMIO_UNITY=OFF compiles every file alone.
# A test program's batches are larger (LUMIO_TEST_UNITY_BATCH): its files
# share GoogleTest and most of the folder's headers, so two batches of 8
# compiled as one cost about a fifth less processor time; an edit of one test
# file recompiles its batch, which is why it stops at 16.
option(LUMIO_UNITY "Compile each target's sources in batches (unity builds)" ON)
set(LUMIO_UNITY_BATCH 8 CACHE STRING "Source files per unity translation unit")
set(LUMIO_TEST_UNITY_BATCH 16 CACHE STRING "Source files per unity translation unit of a test program")
set(CMAKE_UNITY_BUILD ${LUMIO_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LUMIO_UNITY_BATCH})
# g++ takes every source of a unity unit for an included file and warns when
# a class defined there has a base or member from an anonymous namespace (a
# test fixture's test classes, say), which is correct in a source file.
if(LUMIO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
# A test program's own sources are checks and fixtures: they are compiled for
# debugging (-Og), which costs far less than full optimisation, while the
# libraries they test keep the configuration's flags. Empty: the same flags
# as the libraries.
set(LUMIO_TEST_OPTIMIZE "-Og" CACHE STRING "Optimisation of the test programs' own sources outside Debug builds")

set(LUMIO_PCH_HEADERS
  <algorithm> <atomic> <condition_variable> <cstdint> <cstring> <functional> <map> <memory>
  <mutex> <span> <string> <string_view> <unordered_map> <utility> <vector>)
set(LUMIO_PCH_TEST_HEADERS <gtest/gtest.h> <filesystem> <fstream> <thread>)

# Precompiles the given system headers for the C++ sources of a target.
function(lumio_precompile target)
  if(NOT LUMIO_PCH)
    return()
  endif()
  set(_headers ${ARGN})
  list(TRANSFORM _headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM _headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# The precompiled headers are made once for all libraries and once for all
# test programs, by two small donor targets built with the same flags, and
# reused from there: one header each (about 100 MB) instead of one per target.
# A target whose flags would make the shared header unusable (g++ then warns,
# -Winvalid-pch) precompiles its own with lumio_precompile. Called once by the
# top-level list after GoogleTest is found.
function(lumio_precompile_donors)
  if(NOT LUMIO_PCH)
    return()
  endif()
  set(_dir ${CMAKE_BINARY_DIR}/pch)
  file(GENERATE OUTPUT ${_dir}/library.cpp CONTENT "// Only compiles the shared precompiled header.\n")
  add_library(lumio_pch_library STATIC ${_dir}/library.cpp)
  lumio_precompile(lumio_pch_library ${LUMIO_PCH_HEADERS})
  set_target_properties(lumio_pch_library PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${_dir})
  if(LUMIO_BUILD_TESTS)
    file(GENERATE OUTPUT ${_dir}/tests.cpp CONTENT "int main() { return 0; }\n")
    add_executable(lumio_pch_tests ${_dir}/tests.cpp)
    target_link_libraries(lumio_pch_tests PRIVATE GTest::gtest GTest::gmock)
    lumio_precompile(lumio_pch_tests ${LUMIO_PCH_HEADERS} ${LUMIO_PCH_TEST_HEADERS})
    lumio_test_optimize(lumio_pch_tests)
    set_target_properties(lumio_pch_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_dir})
  endif()
endfunction()

# Takes the shared precompiled header of its kind (LIBRARY or TESTS).
function(lumio_precompile_shared target kind)
  if(NOT LUMIO_PCH)
    return()
  endif()
  if(kind STREQUAL "TESTS")
    target_precompile_headers(${target} REUSE_FROM lumio_pch_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM lumio_pch_library)
  endif()
endfunction()

# The test programs' own optimisation (LUMIO_TEST_OPTIMIZE).
function(lumio_test_optimize target)
  if(LUMIO_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${LUMIO_TEST_OPTIMIZE}>)
  endif()
endfunction()

function(lumio_library)
  cmake_parse_arguments(L "" "NAME;OPTIMIZE" "DEPS;PKG" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    add_library(lumio_${L_NAME} INTERFACE)
    target_include_directories(lumio_${L_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(lumio_${L_NAME} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(lumio_${L_NAME} STATIC ${_srcs})
  target_include_directories(lumio_${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR}
                             PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(lumio_${L_NAME} PUBLIC ${L_DEPS})
  if(L_OPTIMIZE)
    target_compile_options(lumio_${L_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${L_OPTIMIZE}>)
    lumio_precompile(lumio_${L_NAME} ${LUMIO_PCH_HEADERS})
  else()
    lumio_precompile_shared(lumio_${L_NAME} LIBRARY)
  endif()
  if(L_PKG)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LUMIO_PKG_${L_NAME} REQUIRED IMPORTED_TARGET ${L_PKG})
    target_link_libraries(lumio_${L_NAME} PRIVATE PkgConfig::LUMIO_PKG_${L_NAME})
  endif()
endfunction()

# The code blocks of the folder's README.md fenced as "```cpp example" are
# compiled into its test program, each as a source file of its own, so that
# the README's examples compile as shown (and run, when they hold tests).
function(lumio_readme_examples target)
  set(_readme ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
  if(NOT EXISTS ${_readme})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_readme})
  file(READ ${_readme} _text)
  set(_open "```cpp example\n")
  string(LENGTH "${_open}" _open_length)
  set(_index 0)
  while(TRUE)
    string(FIND "${_text}" "${_open}" _at)
    if(_at EQUAL -1)
      break()
    endif()
    math(EXPR _from "${_at} + ${_open_length}")
    string(SUBSTRING "${_text}" ${_from} -1 _text)
    string(FIND "${_text}" "```" _end)
    if(_end EQUAL -1)
      message(FATAL_ERROR "${_readme}: an example block without its end")
    endif()
    string(SUBSTRING "${_text}" 0 ${_end} _code)
    string(SUBSTRING "${_text}" ${_end} -1 _text)
    math(EXPR _index "${_index} + 1")
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/readme-examples/example${_index}.cpp)
    file(GENERATE OUTPUT ${_file} CONTENT "// From ${_readme}\n${_code}")
    target_sources(${target} PRIVATE ${_file})
  endwhile()
endfunction()

# Camera libraries are built without frame pointers and unloaded before the
# leak check; their allocations are only told apart from ours (and suppressed
# by name in lsan.supp) when every allocation's stack is unwound in full.
# Tests that load them take this environment under AddressSanitizer.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
  set(LUMIO_ASAN_FULL_STACKS_ENV "ASAN_OPTIONS=allocator_may_return_null=1:fast_unwind_on_malloc=0")
else()
  set(LUMIO_ASAN_FULL_STACKS_ENV "")
endif()

function(lumio_tests)
  if(NOT LUMIO_BUILD_TESTS)
    return()
  endif()
  # OWN_PCH: the program's flags (Qt's position-independent code, say) would
  # make the shared test header unusable, so it precompiles its own.
  cmake_parse_arguments(T "OWN_PCH" "NAME" "DEPS;ENV;PER_CASE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${T_NAME}_tests ${_srcs})
  set_target_properties(${T_NAME}_tests PROPERTIES UNITY_BUILD_BATCH_SIZE ${LUMIO_TEST_UNITY_BATCH})
  target_include_directories(${T_NAME}_tests PRIVATE ${CMAKE_SOURCE_DIR}
                             ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(NOT TARGET lumio_test_main)
    add_library(lumio_test_main STATIC ${CMAKE_SOURCE_DIR}/Platform/win32/tests/main/TestMain.cpp)
    target_include_directories(lumio_test_main PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(lumio_test_main PUBLIC GTest::gtest)
  endif()
  target_link_libraries(${T_NAME}_tests PRIVATE ${T_DEPS} GTest::gtest GTest::gmock lumio_test_main)
  if(T_OWN_PCH)
    lumio_precompile(${T_NAME}_tests ${LUMIO_PCH_HEADERS} ${LUMIO_PCH_TEST_HEADERS})
  else()
    lumio_precompile_shared(${T_NAME}_tests TESTS)
  endif()
  lumio_test_optimize(${T_NAME}_tests)
  target_compile_definitions(${T_NAME}_tests PRIVATE
    LUMIO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LUMIO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    LUMIO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  lumio_readme_examples(${T_NAME}_tests)
  # Every test's environment. OpenMP's threads (every program links libgomp;
  # LibRaw develops on them) wait passively: tests run beside each other,
  # and a spinning wait takes processor time from the rest (a third of the
  # raw plug-in's tests' user time).
  set(_environment "QT_QPA_PLATFORM=offscreen" "OMP_WAIT_POLICY=PASSIVE")
  # Test discovery flattens list values, so the extra variable (ENV, at
  # most one NAME=value) goes in as an environment modification.
  set(_extra "")
  set(_modification "")
  if(T_ENV)
    string(FIND "${T_ENV}" "=" _at)
    string(SUBSTRING "${T_ENV}" 0 ${_at} _name)
    math(EXPR _at "${_at} + 1")
    string(SUBSTRING "${T_ENV}" ${_at} -1 _value)
    set(_modification "${_name}=set:${_value}")
  endif()
  if(LUMIO_TESTS_PER_CASE)
    # One ENVIRONMENT value survives discovery: the rest are modifications,
    # of which it also keeps one (ENV's, else OpenMP's wait).
    if(_modification)
      set(_extra ENVIRONMENT_MODIFICATION "${_modification}")
    else()
      set(_extra ENVIRONMENT_MODIFICATION "OMP_WAIT_POLICY=set:PASSIVE")
    endif()
    gtest_discover_tests(${T_NAME}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${T_NAME}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ${_extra}
                 TIMEOUT 600)
    return()
  endif()
  # (One bracket argument each: list commands would not split after a "[".)
  set(_environment_arguments "")
  foreach(_variable IN LISTS _environment)
    string(APPEND _environment_arguments " [==[${_variable}]==]")
  endforeach()
  # One CTest test per suite (cmake/LumioTestSuites.cmake), listed when CTest
  # starts, anew whenever the program or this file is newer than the list.
  set(_suites "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tests_suites.cmake")
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tests_suites_include.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(_program [==[$<TARGET_FILE:${T_NAME}_tests>]==])
set(_suites [==[${_suites}]==])
if(NOT EXISTS \"\${_program}\")
  add_test([==[${T_NAME}:NOT_BUILT]==] [==[${T_NAME}_tests is not built]==])
  set_tests_properties([==[${T_NAME}:NOT_BUILT]==] PROPERTIES LABELS [==[${T_NAME}]==])
elseif(NOT EXISTS \"\${_suites}\" OR \"\${_program}\" IS_NEWER_THAN \"\${_suites}\" OR
       \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${_suites}\")
  include([==[${CMAKE_SOURCE_DIR}/cmake/LumioTestSuites.cmake]==])
  lumio_write_suite_tests(PROGRAM \"\${_program}\" OUTPUT \"\${_suites}\" LABEL [==[${T_NAME}]==]
    DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] ENVIRONMENT${_environment_arguments}
    MODIFICATION [==[${_modification}]==] TIMEOUT ${LUMIO_SUITE_TIMEOUT}
    PER_CASE ${T_PER_CASE})
endif()
if(EXISTS \"\${_suites}\" AND EXISTS \"\${_program}\")
  include(\"\${_suites}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# lumio_plugin_module(<target> <file name>)
#   Makes a MODULE target one of the installed plug-ins: bin/PlugIns/<file
#   name>, hidden visibility, and the version script plugin-exports.map, so
#   that only the plug-in interface's entry points leave the module (the
#   symbols of the libraries it links stay inside: another library bound to
#   them would keep the module from unloading). The "build" tests list each
#   such module's exports against the interface's names.
function(lumio_plugin_module target name)
  set(_map ${CMAKE_SOURCE_DIR}/cmake/plugin-exports.map)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/PlugIns
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${_map})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${_map}")
  set_property(GLOBAL APPEND PROPERTY LUMIO_PLUGIN_MODULES ${target})
endfunction()

# lumio_export_window_layer(<target>)
#   A program that hosts plug-ins with windows exports its window layer's
#   calls (cmake/host-exports.list): a plug-in's own calls bind to them.
function(lumio_export_window_layer target)
  set(_list ${CMAKE_SOURCE_DIR}/cmake/host-exports.list)
  target_link_options(${target} PRIVATE "-Wl,--dynamic-list=${_list}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_list})
endfunction()

function(lumio_test_plugin target source name folder)
  cmake_parse_arguments(P "" "DEFINE" "" ${ARGN})
  add_library(${target} MODULE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(P_DEFINE)
    target_compile_definitions(${target} PRIVATE ${P_DEFINE})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".lpx" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${folder}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()

function(lumio_test_plugins prefix folder out)
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/plugins/*.c ${CMAKE_CURRENT_SOURCE_DIR}/tests/plugins/*.cpp)
  set(_targets)
  foreach(_src ${_sources})
    get_filename_component(_name ${_src} NAME_WE)
    lumio_test_plugin(${prefix}_${_name} ${_src} ${_name} ${folder})
    list(APPEND _targets ${prefix}_${_name})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Stamps a program or shared library with its version record (see
# lumio_program): an ELF note generated into a C source of the target.
function(lumio_version_note target name description)
  set(_major ${PROJECT_VERSION_MAJOR})
  set(_minor ${PROJECT_VERSION_MINOR})
  if(NOT _minor)
    set(_minor 0)
  endif()
  set(_version "${_major}.${_minor}.0.0")
  # Each value ends its own literal, so that a digit after "\0" is never read
  # as part of an octal escape.
  set(_strings "")
  foreach(_pair "CompanyName;Vor Systems" "ProductName;Lumio" "InternalName;${name}"
                "OriginalFilename;${name}" "FileVersion;${_version}" "ProductVersion;${_version}"
                "FileDescription;${description}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _value)
    string(APPEND _strings "\"${_name}\\0\" \"${_value}\\0\" ")
  endforeach()
  set(_note ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.c)
  file(GENERATE OUTPUT ${_note} CONTENT
"/* Generated by lumio_program: the version record of ${name}. */
#include \"Platform/win32/VersionNote.h\"
LUMIO_PROGRAM_VERSION(${_major}, ${_minor}, 0, 0, 0x04B00409, ${_strings})
")
  target_sources(${target} PRIVATE ${_note})
endfunction()

function(lumio_program)
  cmake_parse_arguments(P "" "NAME;DESCRIPTION" "SOURCES;DEPS" ${ARGN})
  if(NOT P_DESCRIPTION)
    set(P_DESCRIPTION "${P_NAME}")
  endif()
  add_executable(${P_NAME} ${P_SOURCES})
  lumio_version_note(${P_NAME} ${P_NAME} "${P_DESCRIPTION}")
  target_include_directories(${P_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${P_NAME} PRIVATE ${P_DEPS})
endfunction()
