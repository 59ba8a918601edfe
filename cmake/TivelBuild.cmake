# Shared build helpers: the warning set for our own code and the test registration.

include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)

add_library(tivel_warnings INTERFACE)
target_compile_options(tivel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wnull-dereference -Wformat -Wformat-security -Wimplicit-fallthrough
  -Werror)

# tivel_add_test(<name> SOURCES ... LIBS ... [ENV k=v ...] [LABELS ...] [TIMEOUT s])
# One test executable per subsystem. Each test runs with a private home, config, state,
# runtime, temporary and cache folder, and a private GStreamer registry, so it never touches
# the user's files nor another build's running tests; Qt widgets render offscreen.
function(tivel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock tivel_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(sandbox ${CMAKE_BINARY_DIR}/test-home/${name})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env
      HOME=${sandbox}/home
      XDG_CONFIG_HOME=${sandbox}/config
      XDG_STATE_HOME=${sandbox}/state
      XDG_CACHE_HOME=${sandbox}/cache
      XDG_DATA_HOME=${sandbox}/data
      XDG_RUNTIME_DIR=${sandbox}/run
      TMPDIR=${sandbox}/tmp
      TIVEL_CONFIG_DIR=${sandbox}/config/tivel
      GST_REGISTRY_1_0=${sandbox}/gst-registry.bin
      QT_QPA_PLATFORM=offscreen
      TIVEL_PROGRAM_DIR=${TIVEL_PROGRAM_DIR}
      TIVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      ${T_ENV}
      $<TARGET_FILE:${name}> --gtest_brief=1)
  # The folders must exist before the test starts; XDG_RUNTIME_DIR must be private.
  file(MAKE_DIRECTORY ${sandbox}/home ${sandbox}/config/tivel ${sandbox}/state ${sandbox}/cache
       ${sandbox}/data ${sandbox}/run ${sandbox}/tmp)
  file(CHMOD ${sandbox}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
