# The browser build's libraries: everything tools/web.sh built or copied into the web prefix
# (CROSSWIRE_WEB_PREFIX), under the target names the desktop build gets from pkg-config and
# the packages' CMake files, so the modules' DEPS stay the same on both.
if(NOT CROSSWIRE_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs CROSSWIRE_WEB_PREFIX (tools/web.sh sets it)")
endif()
set(web_include ${CROSSWIRE_WEB_PREFIX}/include)
set(web_lib ${CROSSWIRE_WEB_PREFIX}/lib)

# Code generation shared by every target: wasm exceptions (the engine reports broken data by
# throwing), and the symmetric transfer of the routines needs tail calls.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -mtail-call)

function(crosswire_web_interface name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}")
  endif()
  if(W_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${W_LIBS}")
  endif()
endfunction()

# SDL2 first on the include path: emscripten keeps its old SDL 1 headers on the system one.
crosswire_web_interface(SDL2::SDL2 INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
crosswire_web_interface(nlohmann_json::nlohmann_json INCLUDES ${web_include})
crosswire_web_interface(CLI11::CLI11 INCLUDES ${web_include})
crosswire_web_interface(PkgConfig::STB INCLUDES "${web_include}/stb;${web_include}")
crosswire_web_interface(PkgConfig::BULLET INCLUDES ${web_include}/bullet
  LIBS "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
# WebGL 2 through emscripten's own GL library; no loader.
crosswire_web_interface(PkgConfig::EPOXY LIBS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")
# Fonts are packed with the content, sounds are read by our own WAV reader.
crosswire_web_interface(PkgConfig::FONTCONFIG)
crosswire_web_interface(PkgConfig::SNDFILE)
crosswire_web_interface(OpenAL::OpenAL LIBS -lopenal)
crosswire_web_interface(Threads::Threads)
crosswire_web_interface(pugixml::pugixml INCLUDES ${web_include} LIBS ${web_lib}/libpugixml.a)
crosswire_web_interface(fmt::fmt INCLUDES ${web_include} LIBS ${web_lib}/libfmt.a)
crosswire_web_interface(spdlog::spdlog INCLUDES ${web_include} LIBS "${web_lib}/libspdlog.a;fmt::fmt"
  )
set_property(TARGET spdlog::spdlog PROPERTY INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;SPDLOG_COMPILED_LIB")
set(RECAST_INCLUDE_DIR ${web_include} CACHE PATH "")
set(RECAST_LIBRARY ${web_lib}/libRecast.a CACHE FILEPATH "")
set(DETOUR_LIBRARY ${web_lib}/libDetour.a CACHE FILEPATH "")
set(DETOUR_CROWD_LIBRARY ${web_lib}/libDetourCrowd.a CACHE FILEPATH "")

# The game's components register themselves from files nothing refers to: their library goes in
# whole, as on the desktop (CMake knows no whole-archive spelling for emscripten's linker).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
