# quenlar_add_test(NAME tst_x SOURCES a.cpp ... LIBRARIES lib ... [DEPENDS target ...]
#                  [UNDER script])
#
# One QtTest program, linked with the libraries it names and nothing else,
# registered with ctest and run headless on the offscreen platform; or, with
# UNDER, run by that script, which sets up its own screen.
function(quenlar_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 TEST "" "NAME;UNDER" "SOURCES;LIBRARIES;DEPENDS")
  add_executable(${TEST_NAME} ${TEST_SOURCES})
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} Qt6::Test)
  if(TEST_DEPENDS)
    add_dependencies(${TEST_NAME} ${TEST_DEPENDS})
  endif()
  if(TEST_UNDER)
    add_test(NAME ${TEST_NAME} COMMAND sh ${TEST_UNDER} $<TARGET_FILE:${TEST_NAME}>)
    set_tests_properties(${TEST_NAME} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)
  else()
    add_test(NAME ${TEST_NAME} COMMAND ${TEST_NAME})
    set_tests_properties(${TEST_NAME} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 300)
  endif()
endfunction()
