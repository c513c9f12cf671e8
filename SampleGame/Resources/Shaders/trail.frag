// Trail strips: the vertex colour; its alpha is clamped to 0..1 for the alpha blend (the
// colour itself may exceed 1 and feed the bloom).
#version 330 core

in vec4 vColor;

out vec4 FragColor;

void main() {
    FragColor = vec4(vColor.rgb, clamp(vColor.a, 0.0, 1.0));
}
