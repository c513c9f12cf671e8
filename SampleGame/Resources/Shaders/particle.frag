// Particles: the emitter's texture on unit 0 times the particle colour, with the scene's linear
// distance fog (uFogEnable, uFogStart, uFogEnd, uFogColor). Additive emitters (uAdditiveBlend)
// fade out in the fog instead of taking on its colour, since their colour is added to the scene.
#version 330 core

uniform sampler2D uTexture;
uniform int uFogEnable;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec4 uFogColor;
uniform int uAdditiveBlend;

in vec2 vUV;
in vec4 vColor;
in float vDistance;

out vec4 FragColor;

void main() {
    vec4 color = texture(uTexture, vUV) * vColor;
    if (uFogEnable != 0) {
        float fog = uFogEnd > uFogStart ? clamp((vDistance - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                                        : (vDistance >= uFogStart ? 1.0 : 0.0);
        if (uAdditiveBlend != 0)
            color.rgb *= 1.0 - fog;
        else
            color.rgb = mix(color.rgb, uFogColor.rgb, fog);
    }
    FragColor = color;
}
