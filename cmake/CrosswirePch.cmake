# Precompiled headers: the standard library, fmt, JSON, GoogleTest and the engine headers nearly
# every source of the data layer and above includes (the registry and the object model), parsed
# once per build instead of once per source. Four headers are built: for the libraries and
# programs of the data layer and above, the same with GoogleTest for their test programs, and for
# the layers below (which may not see the engine's headers) the standard library and JSON, with
# GoogleTest for their tests. Each listed target
# reuses one of them, so they all share the compile options that decide whether a header is valid
# (one set of global flags, one language standard); -Winvalid-pch in the warnings makes a
# mismatch an error instead of a silent slow build.

set(crosswire_pch_std
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>
  <fmt/format.h>)
set(crosswire_pch_engine
  <nlohmann/json.hpp>
  [["engine/core/log.h"]] [["engine/core/engine.h"]] [["engine/core/game_object.h"]]
  [["engine/core/transform.h"]] [["engine/data/registry.h"]])
set(crosswire_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)

# A target that only carries one precompiled header for the others to reuse.
function(crosswire_pch_carrier name)
  cmake_parse_arguments(C "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/engine_pch.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Only the flags the headers need, no library of ours: the carrier builds first.
  target_link_libraries(${name} PRIVATE fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json ${C_LIBS})
  target_precompile_headers(${name} PRIVATE ${C_HEADERS})
  target_compile_options(${name} PRIVATE ${C_OPTIONS})
  crosswire_warnings(${name})
endfunction()

function(crosswire_pch_reuse carrier)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      target_precompile_headers(${t} REUSE_FROM ${carrier})
    endif()
  endforeach()
endfunction()

# crosswire_precompile(LOW_LIBS target... LIBS target... TESTS target... LOW_TESTS target...
#   [LIB_OPTIONS option...] [TEST_OPTIONS option...])
# LIB_OPTIONS, TEST_OPTIONS: the extra compile options of the libraries and of the tests (a
# header built with other optimisation settings is refused).
function(crosswire_precompile)
  cmake_parse_arguments(P "" "" "LOW_LIBS;LIBS;TESTS;LOW_TESTS;LIB_OPTIONS;TEST_OPTIONS" ${ARGN})
  crosswire_pch_carrier(crosswire_pch HEADERS ${crosswire_pch_std} ${crosswire_pch_engine} OPTIONS ${P_LIB_OPTIONS})
  crosswire_pch_reuse(crosswire_pch ${P_LIBS})
  crosswire_pch_carrier(crosswire_pch_low HEADERS ${crosswire_pch_std} <nlohmann/json.hpp> OPTIONS ${P_LIB_OPTIONS})
  crosswire_pch_reuse(crosswire_pch_low ${P_LOW_LIBS})
  if(NOT CROSSWIRE_BUILD_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  crosswire_pch_carrier(crosswire_pch_tests HEADERS ${crosswire_pch_std} ${crosswire_pch_engine} ${crosswire_pch_gtest}
    LIBS GTest::gtest GTest::gmock OPTIONS ${P_TEST_OPTIONS})
  crosswire_pch_reuse(crosswire_pch_tests ${P_TESTS})
  crosswire_pch_carrier(crosswire_pch_low_tests HEADERS ${crosswire_pch_std} <nlohmann/json.hpp> ${crosswire_pch_gtest}
    LIBS GTest::gtest GTest::gmock OPTIONS ${P_TEST_OPTIONS})
  crosswire_pch_reuse(crosswire_pch_low_tests ${P_LOW_TESTS})
endfunction()
