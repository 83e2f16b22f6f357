#pragma once

#include "engine/render/gl.h"

namespace engine {

// Compiles and links a vertex + fragment shader pair, each source after the target's version
// line (the sources have none of their own); throws engine::Error with the driver's
// log if either fails (our shaders ship with the game, so a failure is a broken build).
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* name);

}  // namespace engine
