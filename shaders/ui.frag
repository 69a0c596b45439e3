// Images: RGBA texture times the vertex tint.
// @pass 0 blend=alpha ztest=off zwrite=off cull=off
uniform sampler2D _MainTex;

in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  o_Color = texture(_MainTex, v_UV) * v_Color;
}
