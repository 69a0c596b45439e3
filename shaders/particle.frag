// Soft round particles tinted by their colour (times _MainTex when set).
// @pass 0 blend=alpha ztest=on zwrite=off cull=off
uniform sampler2D _MainTex;
uniform vec4 _Color;

in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  float r = length(v_UV * 2.0 - 1.0);
  float soft = 1.0 - smoothstep(0.6, 1.0, r);
  vec4 c = texture(_MainTex, v_UV) * v_Color * _Color;
  o_Color = vec4(c.rgb, c.a * soft);
}
