# halyx_library(NAME name [SHARED] [QT] [HOT] [SUBDIRS dir...] DEPS ... PRIVATE_DEPS ...): one
# library per folder, every .cpp of the folder (and of the listed subfolders) compiled in; headers
# are included as "folder/File.h". A subfolder with a target of its own is simply not listed. QT
# runs Qt's meta-object compiler over the folder's headers. HOT: code that every received document
# runs through, compiled at -O3 in the optimised builds. A folder without sources yet gives an
# interface target, so the targets above it can already name it.
function(halyx_library)
  cmake_parse_arguments(ARG "SHARED;QT;HOT" "NAME" "DEPS;PRIVATE_DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ARG_QT)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND sources ${headers})
  endif()
  if(ARG_SHARED)
    add_library(${ARG_NAME} SHARED ${sources})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_QT)
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  endif()
  # Sources compiled a batch at a time: each header is parsed once for the batch.
  set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_HOT)
    target_compile_options(${ARG_NAME} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
  endif()
endfunction()

# halyx_test(NAME name [QT] LIBS ...): one GoogleTest executable per folder of tests/, every
# .cpp of the folder compiled in (a subfolder with its own CMakeLists.txt is a test executable of
# its own), registered with CTest. QT: the tests run on Qt's offscreen platform, so windows are
# tested without a display.
set(HALYX_TEST_BATCH_SIZE 8 CACHE STRING "Test sources compiled together in one batch (0: a test executable's all at once)")
function(halyx_test)
  cmake_parse_arguments(ARG "QT" "NAME;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS own_lists)
    get_filename_component(dir ${list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  # Every test program carries the sanitizer flags its runs need, however it is started.
  add_executable(${ARG_NAME} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  if(ARG_QT)
    # Its main makes the QApplication the windows need once the tests run (not while they are
    # only listed).
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} halyx_qt_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # The tests' own code is compiled unoptimised with line tables only: it is a third of the build
  # and spends its time waiting on the code under test, which keeps its build type's flags. A
  # failing test still shows file and line in its stack. (Placed after the build type's flags, so
  # they win.)
  target_compile_options(${ARG_NAME} PRIVATE -O0 -g1)
  # Compiled a batch at a time, as the libraries are: a test source spends most of its compile
  # parsing the headers of the windows, GoogleTest and the test exchange, and instantiating the
  # same templates, once per batch instead of once per file. The sources of one executable
  # therefore share a translation unit: their helpers in the unnamed namespace need names of their
  # own. A fixture in the unnamed namespace with its tests outside it is fine in a source of its
  # own; GCC warns of it only in an included file, which every source of a batch is.
  set_target_properties(${ARG_NAME} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HALYX_TEST_BATCH_SIZE})
  target_compile_options(${ARG_NAME} PRIVATE -Wno-subobject-linkage)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE
    HALYX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HALYX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # A hung test fails on its own, long before a whole run's limit: every real wait of a test is
  # bounded by tens of seconds, and the sanitizer build runs a few times slower.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(environment "")
  if(ARG_QT)
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
    set(environment "QT_QPA_PLATFORM=offscreen")
  endif()
  halyx_register_tests(${ARG_NAME} ${ARG_TIMEOUT} "${environment}")
endfunction()

# The tests of a GoogleTest executable are registered with CTest once it is built: the whole
# executable as one CTest test, or a few shards of it once it is large (cmake/HalyxTestShards.cmake
# says how), never a process per test. Every test of an executable therefore runs beside the others
# in one process: a test leaves no state behind for the next one.
set(HALYX_TESTS_PER_SHARD 40 CACHE STRING "Tests per CTest test, at most, before an executable is sharded")
function(halyx_register_tests target timeout environment)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_shards.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_TARGET=${target}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "CTEST_FILE=${tests_file}"
            -D "TESTS_PER_SHARD=${HALYX_TESTS_PER_SHARD}"
            -D "TEST_TIMEOUT=${timeout}"
            -D "TEST_ENVIRONMENT=${environment}"
            -P "${PROJECT_SOURCE_DIR}/cmake/HalyxTestShards.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
