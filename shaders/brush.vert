// A dig brush in touch-plane units, mapped onto its trunk's face mask:
// q -> (q - offset) / size with _ScaleOffset = (offset.x, offset.y, size.x, size.y).
layout(location = 0) in vec3 a_Position;

uniform mat4 _ObjectToWorld;
uniform vec4 _ScaleOffset;

void main() {
  vec2 q = (_ObjectToWorld * vec4(a_Position, 1.0)).xy;
  vec2 face = (q - _ScaleOffset.xy) / _ScaleOffset.zw;
  gl_Position = vec4(face * 2.0 - 1.0, 0.0, 1.0);
}
