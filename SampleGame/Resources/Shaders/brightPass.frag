// Bright pass: keeps the parts of uScreenTexture whose brightness is near white, fading in above
// a threshold so that ordinary lit surfaces and the sky stay out of the bloom.
#version 330 core

uniform sampler2D uScreenTexture;

in vec2 vUV;

out vec4 FragColor;

const float Threshold = 0.88;

void main() {
    vec3 color = texture(uScreenTexture, vUV).rgb;
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(color * smoothstep(Threshold, 1.0, brightness), 1.0);
}
