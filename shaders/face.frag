// A trunk's face quad. _MaskTex covers the face over uv (0,0)-(1,1): white is
// solid food, black is dug away (the brush shader writes it).
// @pass 0 cull=off
#include "common.glsl"

uniform vec4 _BaseColor;
uniform sampler2D _MaskTex;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 o_Color;

void main() {
  if (texture(_MaskTex, v_UV).r < 0.5) discard;
  o_Color = vec4(ApplyFog(Lambert(_BaseColor.rgb, v_Normal), v_WorldPos), 1.0);
}
