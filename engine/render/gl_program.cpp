/*
 * Builds a GL program from two GLSL sources, each stage going through the same compile helper. The
 * caller gets a linked program that it then owns, or an exception with the driver's log once the
 * GL objects made on the way are deleted. A GL context must be current on the calling thread.
 */
#include "engine/render/gl_program.h"

#include "engine/core/error.h"

#include <string>

namespace engine {

namespace {

GLuint CompileShader(GLenum type, const char* source, const char* name) {
    const GLuint shader = glCreateShader(type);
    // GL joins the two strings into one source, which puts the version line first; null lengths
    // mean both are zero-terminated.
    const char* parts[2] = {kShaderVersionLine, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        glDeleteShader(shader);
        throw Error(std::string("shader ") + name + " does not compile: " + log);
    }
    return shader;
}

}  // namespace

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* name) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = 0;
    try {
        fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, name);
    } catch (...) {
        // A shader name is a plain integer with no destructor, so the error would leak it without
        // this.
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only flags it: GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        glDeleteProgram(program);
        throw Error(std::string("shader ") + name + " does not link: " + log);
    }
    return program;
}

}  // namespace engine
