// A linked GL program of a vertex, an optional geometry and a fragment shader. Compile errors are
// printed per stage ("Vert: ", "Frag: ", "Geom: " and the driver's log); the program is linked
// from whatever compiled and used all the same. Depends on assets/Shader.h and OpenGL (epoxy).
#pragma once

#include <cstdint>
#include <string>

#include "assets/Shader.h"

namespace BK::Asset {

class ShaderProgram {
public:
    // An empty geometry path means the program has no geometry stage.
    ShaderProgram(std::string vertexPath, std::string fragmentPath, std::string geometryPath = "");
    ~ShaderProgram();  // deletes the GL program
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Reads the sources again and builds a new program in place of the old one.
    void Compile();

    Shader vertexShader;
    Shader geometryShader;
    Shader fragmentShader;
    uint32_t id = 0;  // GL program name; 0 until the first compile
};

}  // namespace BK::Asset
