# halyx_library(NAME name [SHARED] [SUBDIRS dir...] DEPS ... PRIVATE_DEPS ...): one library per
# folder, every .cpp of the folder (and of the listed subfolders) compiled in; headers are
# included as "folder/File.h". A subfolder with a target of its own is simply not listed.
function(halyx_library)
  cmake_parse_arguments(ARG "SHARED" "NAME" "DEPS;PRIVATE_DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(ARG_SHARED)
    add_library(${ARG_NAME} SHARED ${sources})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# halyx_test(NAME name LIBS ...): one GoogleTest executable per folder of tests/,
# every .cpp of the folder compiled in, registered with CTest.
function(halyx_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    HALYX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HALYX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # A hung test fails on its own, long before a whole run's limit: every real wait of a test is
  # bounded by tens of seconds, and the sanitizer build runs a few times slower.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
