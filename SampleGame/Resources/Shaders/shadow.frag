// Shadow map: depth only, nothing to write.
#version 330 core

void main() {
}
