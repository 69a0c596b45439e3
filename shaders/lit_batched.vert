// Repeated scene props in one draw: the lit shader's look with the object
// matrix and colour per instance. Props may be scaled unevenly, so normals
// take the inverse transpose as the plain lit shader's _NormalMatrix does.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec3 a_Normal;
layout(location = 4) in mat4 a_InstanceMatrix;
layout(location = 8) in vec4 a_InstanceColor;

uniform mat4 _ViewProj;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;

void main() {
  vec4 world = a_InstanceMatrix * vec4(a_Position, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = transpose(inverse(mat3(a_InstanceMatrix))) * a_Normal;
  v_UV = a_UV;
  v_Color = a_InstanceColor;
  gl_Position = _ViewProj * world;
}
