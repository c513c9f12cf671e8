// Shader programs: per-stage compile with its log, then link with its log.
#include "assets/ShaderProgram.h"

#include <epoxy/gl.h>

#include "platform/Log.h"

namespace BK::Asset {

namespace {

// Compiles one stage; a failure prints the prefix and at most 1024 characters of the log.
GLuint CompileStage(GLenum stage, const std::string& source, const char* prefix) {
    const GLuint shader = glCreateShader(stage);
    const GLchar* text = source.c_str();
    // The length is passed along, so GL takes exactly this many characters and looks for no
    // terminating NUL.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        GLchar log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Platform::Log(Platform::LogLevel::Error, "%s%s\n", prefix, log);
    }
    // The name is returned even after a failed compile. Compile attaches it all the same, and the
    // link then fails with its own log.
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string vertexPath, std::string fragmentPath, std::string geometryPath)
    : vertexShader(std::move(vertexPath)),
      geometryShader(std::move(geometryPath)),
      fragmentShader(std::move(fragmentPath)) {}

ShaderProgram::~ShaderProgram() {
    // The id is 0 until Compile has run, so a program that was never compiled makes no GL call
    // here.
    if (id != 0)
        glDeleteProgram(id);
}

void ShaderProgram::Compile() {
    const bool hasGeometry = !geometryShader.path.empty();
    vertexShader.Load();
    fragmentShader.Load();
    if (hasGeometry)
        geometryShader.Load();

    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexShader.source, "Vert: ");
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentShader.source, "Frag: ");
    const GLuint geometry = hasGeometry ? CompileStage(GL_GEOMETRY_SHADER, geometryShader.source, "Geom: ") : 0;

    // The old program goes only after the new stages are built. The id may change with every
    // Compile, and uniform locations looked up in the old program do not carry over.
    if (id != 0)
        glDeleteProgram(id);
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    if (geometry != 0)
        glAttachShader(id, geometry);
    glLinkProgram(id);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLchar log[1024] = {};
        glGetProgramInfoLog(id, sizeof(log), nullptr, log);
        Platform::Log(Platform::LogLevel::Error, "Link: %s\n", log);
    }
    // GL only marks an attached shader for deletion and frees it together with the program, so the
    // stages can be let go here whether or not the link worked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (geometry != 0)
        glDeleteShader(geometry);
}

}  // namespace BK::Asset
