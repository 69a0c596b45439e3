// The lit shader's colour per instance: albedo times the instance colour.
// @pass 0
#include "common.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
  o_Color = vec4(ApplyFog(Lambert(albedo.rgb, v_Normal), v_WorldPos), albedo.a);
}
