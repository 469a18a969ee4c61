// A linked GLSL program. Shader bodies are written once and compiled for the
// context in use: "#version 330 core" for OpenGL 3.3, or "#version 300 es" with
// precision statements for OpenGL ES 3.0. Internal to the renderer.
#pragma once

#include <string>
#include <string_view>

#include <GL/glew.h>

namespace Engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; false with `error` holding the driver's log. `defines`
    /// ("#define X\n" lines) go between the version line and both bodies.
    bool Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, bool gles,
               std::string& error, std::string_view defines = {});
    void Use() const { glUseProgram(_program); }
    /// The uniform's location, or -1 when the program has none of that name (setting -1 is ignored).
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }
    GLuint Id() const { return _program; }

    /// The version line and precision statements for a context kind.
    static std::string Prefix(bool gles, bool fragment);

private:
    GLuint _program = 0;
};

}  // namespace Engine
