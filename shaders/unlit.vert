layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;

uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProj;

out vec2 v_UV;

void main() {
  v_UV = a_UV;
  gl_Position = _ViewProj * (_ObjectToWorld * vec4(a_Position, 1.0));
}
