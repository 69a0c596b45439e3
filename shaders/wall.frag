// The dug walls of a trunk: the lit shader's look in the wall colour.
// @pass 0
#include "common.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 o_Color;

void main() {
  vec4 albedo = texture(_MainTex, v_UV) * _Color;
  o_Color = vec4(ApplyFog(Lambert(albedo.rgb, v_Normal), v_WorldPos), 1.0);
}
