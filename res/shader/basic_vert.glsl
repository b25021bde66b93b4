#version 410 core
// Full-screen quad: clip-space position straight through; fragment shaders work from gl_FragCoord.

layout(location = 0) in vec3 aPosition;

void main() { gl_Position = vec4(aPosition, 1.0); }
