layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec3 a_Normal;

uniform mat4 _ObjectToWorld;
uniform mat4 _NormalMatrix;
uniform mat4 _ViewProj;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;

void main() {
  vec4 world = _ObjectToWorld * vec4(a_Position, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = mat3(_NormalMatrix) * a_Normal;
  v_UV = a_UV;
  gl_Position = _ViewProj * world;
}
