// Canvas-space quads from the UI batcher (canvas units, origin bottom-left;
// it streams x and y, so z reads 0), or world-space 3D labels.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;

uniform mat4 _CanvasToClip;

out vec2 v_UV;
out vec4 v_Color;

void main() {
  v_UV = a_UV;
  v_Color = a_Color;
  gl_Position = _CanvasToClip * vec4(a_Position, 1.0);
}
