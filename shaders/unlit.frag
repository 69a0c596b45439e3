// Flat colour times texture, no light or fog (markers, previews, tests).
// @pass 0 cull=off
uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec2 v_UV;
out vec4 o_Color;

void main() {
  o_Color = texture(_MainTex, v_UV) * _Color;
}
