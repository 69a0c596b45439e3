// Text runs and solid quads: coverage from the single-channel glyph atlas
// (whose white corner serves solid quads) times the vertex colour.
// @pass 0 blend=alpha ztest=off zwrite=off cull=off
uniform sampler2D _MainTex;

in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  o_Color = vec4(v_Color.rgb, v_Color.a * texture(_MainTex, v_UV).r);
}
