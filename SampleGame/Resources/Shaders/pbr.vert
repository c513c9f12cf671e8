// Physically based meshes (also the vertex stage of the debug program): world position, normal,
// texture coordinate and light-space position for the fragment stage.
// Attributes: 0 position, 1 uv, 2 normal. Uniforms: uModel, uView, uProjection, uLightVP.
#version 330 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec3 aNormal;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uLightVP;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLightSpace;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * aNormal;
    vUV = aUV;
    vLightSpace = uLightVP * world;
    gl_Position = uProjection * uView * world;
}
