// Setting shader uniforms by name on the program in use, as every renderer does at each use: the
// location is looked up in the program each time, and a name the program lacks is ignored (GL
// ignores location -1). A null program (no asset manager) uses program 0 and sets nothing. Loops
// over many draws of one pass look a location up once before the loop and set it by location.
// Depends on assets/ShaderProgram.h, core/MathTypes.h and OpenGL (epoxy).
#pragma once

#include <epoxy/gl.h>

#include "assets/ShaderProgram.h"
#include "core/MathTypes.h"

namespace BK::Rendering {

inline void UseProgram(const Asset::ShaderProgram* program) {
    glUseProgram(program ? program->id : 0);
}

inline GLint UniformLocation(const Asset::ShaderProgram* program, const char* name) {
    return program && program->id != 0 ? glGetUniformLocation(program->id, name) : -1;
}

inline void SetInt(const Asset::ShaderProgram* program, const char* name, int value) {
    glUniform1i(UniformLocation(program, name), value);
}

inline void SetFloat(const Asset::ShaderProgram* program, const char* name, float value) {
    glUniform1f(UniformLocation(program, name), value);
}

inline void SetVec3(const Asset::ShaderProgram* program, const char* name, const Math::Vec3& value) {
    glUniform3f(UniformLocation(program, name), value.x, value.y, value.z);
}

inline void SetColor(const Asset::ShaderProgram* program, const char* name, const Color& value) {
    glUniform4f(UniformLocation(program, name), value.red, value.green, value.blue, value.alpha);
}

inline void SetMat3(const Asset::ShaderProgram* program, const char* name, const Math::Mat3& value) {
    glUniformMatrix3fv(UniformLocation(program, name), 1, GL_FALSE, &value[0][0]);
}

inline void SetMat4(const Asset::ShaderProgram* program, const char* name, const Math::Mat4& value) {
    glUniformMatrix4fv(UniformLocation(program, name), 1, GL_FALSE, &value[0][0]);
}

inline void SetMat4(GLint location, const Math::Mat4& value) {
    glUniformMatrix4fv(location, 1, GL_FALSE, &value[0][0]);
}

inline void SetColor(GLint location, const Color& value) {
    glUniform4f(location, value.red, value.green, value.blue, value.alpha);
}

}  // namespace BK::Rendering
