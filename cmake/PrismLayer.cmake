# One static library per layer, made from every .cpp of its folder (sub-folders
# are separate targets). A layer whose folder has no sources yet is an
# INTERFACE library, so that the arrows between layers can be declared before
# every layer has code.
function(prism_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(PRISM_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(prism_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    prism_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A GoogleTest executable made from every .cpp of a tests/ folder.
function(prism_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} prism_test_support GTest::gtest_main GTest::gmock)
  prism_warnings(${name})
  # NO_PRETTY_VALUES: the names come from the suites' name generators; a
  # printed parameter value would put raw bytes and pointers into them.
  # Every test makes its temporary files in one folder of the build, which
  # the prism_test_tmpdir fixture empties before the tests and finds empty
  # after them: a test that leaves anything behind fails the run.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "PRISM_TEST_DATA=${CMAKE_CURRENT_BINARY_DIR}"
               ENVIRONMENT_MODIFICATION "TMPDIR=set:${PRISM_TEST_TMPDIR}"
               FIXTURES_REQUIRED prism_test_tmpdir)
endfunction()
