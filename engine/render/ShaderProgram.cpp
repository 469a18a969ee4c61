// Compiling and linking GLSL for OpenGL 3.3 core or OpenGL ES 3.0.
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace Engine {
namespace {
std::string InfoLog(GLuint object, bool program) {
    // Stays 0 when there is no log; the buffer still gets one zeroed character, so the string
    // built from it is empty instead of reading past the end.
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    // Starts as failure, so a query that writes nothing counts as a failed compile.
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (_program) glDeleteProgram(_program);
}

std::string ShaderProgram::Prefix(bool gles, bool fragment) {
    // The version line has to come first in the source, so Build puts this prefix ahead of the
    // defines. Its closing newline lets them start on their own line.
    if (!gles) return "#version 330 core\n";
    std::string prefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // GLSL ES gives sampler2DShadow no default precision, and the lit fragment body declares one.
    if (fragment) prefix += "precision highp sampler2DShadow;\n";
    return prefix;
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, bool gles,
                          std::string& error, std::string_view defines) {
    // The bodies are views without a promised terminator, so each source is joined into an owned
    // string before Compile takes its c_str().
    std::string log;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, Prefix(gles, false) + std::string(defines) + std::string(vertexBody), log);
    if (!vertex) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, Prefix(gles, true) + std::string(defines) + std::string(fragmentBody), log);
    if (!fragment) {
        glDeleteShader(vertex);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; the driver frees it once the program
    // that holds it is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(name) + " program: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    // The old program goes only after the new one has linked, so a failed Build leaves the
    // previous one usable. Uniform locations fetched before a successful Build must be looked up
    // again.
    if (_program) glDeleteProgram(_program);
    _program = program;
    return true;
}

}  // namespace Engine
