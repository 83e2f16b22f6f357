#pragma once

// The GL entry points: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2)
// in the browser. The renderer uses only what both have.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// The line put before every shader source, so one source compiles as GLSL 3.30 and as
// GLSL ES 3.00 (which also needs the float precision stated for fragment shaders).
#if defined(__EMSCRIPTEN__)
inline constexpr const char* kShaderVersionLine = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kShaderVersionLine = "#version 330 core\n";
#endif

}  // namespace engine
