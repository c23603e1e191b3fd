/*
 * Compiles a vertex and a fragment source behind a common version header and links them into the
 * program that GlProgram owns. Build runs the stages in turn through CompileStage, which logs and
 * returns 0 on failure, so a fault in a stage or in the link leaves id() at 0. Building needs a
 * current GL context, and so does deleting a built program.
 */
#include "platform/desktop/gl_shader.h"

#include <vector>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

GLuint CompileStage(const char* program, GLenum stage, GlslProfile profile, const char* source) {
    const GLuint s = glCreateShader(stage);
    // GLSL wants #version ahead of the other code, so the header goes in as the first string; the
    // null lengths tell GL that both strings are null-terminated.
    const char* parts[] = {GlslHeader(profile), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The length counts the terminator and may be 0 with no log; one zeroed byte at least keeps
    // log.data() a valid empty string.
    std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    Log::Error(std::string("gl: the ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader of \"" + program + "\" does not compile: " + log.data());
    glDeleteShader(s);
    return 0;
}

}  // namespace

GlslProfile CurrentGlslProfile() {
    return epoxy_is_desktop_gl() ? GlslProfile::Core330 : GlslProfile::Es300;
}

const char* GlslHeader(GlslProfile profile) {
    return profile == GlslProfile::Core330
               ? "#version 330 core\n"
               : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

GlProgram::~GlProgram() {
    Release();
}

void GlProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

bool GlProgram::Build(const char* name, GlslProfile profile, const char* vs, const char* fs) {
    // The old program goes first, so a failed rebuild leaves none rather than a stale one.
    Release();
    const GLuint v = CompileStage(name, GL_VERTEX_SHADER, profile, vs);
    const GLuint f = v ? CompileStage(name, GL_FRAGMENT_SHADER, profile, fs) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only flagged here; GL frees them once the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        Log::Error(std::string("gl: the program \"") + name + "\" does not link: " + log.data());
        glDeleteProgram(p);
        return false;
    }
    id_ = p;
    return true;
}

}  // namespace crowdrun
