// Camera-facing particle quads built on the CPU in world space.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;

uniform mat4 _ViewProj;

out vec2 v_UV;
out vec4 v_Color;

void main() {
  v_UV = a_UV;
  v_Color = a_Color;
  gl_Position = _ViewProj * vec4(a_Position, 1.0);
}
