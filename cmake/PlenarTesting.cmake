# Tests: GoogleTest through CTest. Every test runs with TARVO_DIST_HOME set to
# the staged installation root.
find_package(GTest REQUIRED)
include(GoogleTest)

#   plenar_add_test(name SOURCES ... LIBS ... [LABELS ...])
# LABELS "threads" marks a test that exercises concurrency; the ThreadSanitizer
# build runs exactly those.
function(plenar_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(PLENAR_SANITIZE STREQUAL "thread" AND NOT "threads" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} plenar_testing GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${PLENAR_STAGE_LIB}")
  set(props ENVIRONMENT "TARVO_DIST_HOME=${PLENAR_STAGE_DIR}")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
