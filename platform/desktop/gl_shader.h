#pragma once
// GLSL programs written once for both OpenGL 3.3 core and OpenGL ES 3.0: sources carry no
// #version line; Compile prepends the one the context needs (and ES precisions).
#include <epoxy/gl.h>

#include <string>

namespace crowdrun {

enum class GlslProfile { Core330, Es300 };

// The profile of the current context.
GlslProfile CurrentGlslProfile();
const char* GlslHeader(GlslProfile profile);

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure logs the compiler's message and returns false.
    bool Build(const char* name, GlslProfile profile, const char* vertexSource,
               const char* fragmentSource);
    void Release();
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void Use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
};

}  // namespace crowdrun
