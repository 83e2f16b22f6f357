# Shared helpers for the project's targets.

# The desktop's name for the game: the .desktop entry, the icons and the AppStream file carry it.
set(CROSSWIRE_APP_ID com.varnelo.crosswire)
# Where an install puts things (bin/, share/, ...), under CMAKE_INSTALL_PREFIX.
include(GNUInstallDirs)

# Warnings for our own code, as errors.
function(crosswire_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations -Winvalid-pch
    # g++ 12 reports -Wrestrict falsely inside std::string when optimising (GCC bug 105329).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# crosswire_module(NAME dir DEPS ...): a static library from every .cpp below dir.
function(crosswire_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    # A module that has only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  crosswire_warnings(${name})
endfunction()

# crosswire_test(NAME dir DEPS ... [ENV VAR=VALUE ...]): one GoogleTest executable from every .cpp
# below dir, run by ctest as one entry (label "unit") with the content folders and any extra
# variables in its environment. One process per program rather than per case: the programs pass
# whole and shuffled, and a case that fails still shows its name and message in the brief output
# (one that crashes is named by the listener in tests/support/running_case.h). A single case:
# `build/debug/tests/NAME --gtest_filter=Suite.Case`.
function(crosswire_test name dir)
  cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} crosswire_testsupport GTest::gtest GTest::gmock)
  # Fixtures are found from the source tree, whatever path the compiler was given.
  target_compile_definitions(${name} PRIVATE "CROSSWIRE_TESTS_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\"")
  crosswire_warnings(${name})
  # Under `cmake -E env` so every variable reaches the program. Disabled tests (the "...Probe"
  # suites, run only by other tests in a child process whose outcome they check) stay unrun.
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env CROSSWIRE_CONTENT=${PROJECT_SOURCE_DIR}/content
      CROSSWIRE_BUILD_CONTENT=${PROJECT_BINARY_DIR}/content ALSOFT_DRIVERS=null ${T_ENV}
      $<TARGET_FILE:${name}> --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()
