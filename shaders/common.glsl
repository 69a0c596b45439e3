// Light and fog shared by the lit fragment shaders (set by the renderer).
uniform vec4 _LightDir;    // towards the light, world space
uniform vec4 _LightColor;  // colour * intensity
uniform vec4 _Ambient;
uniform vec4 _FogColor;
uniform vec4 _FogParams;   // start, end, enabled (0/1)
uniform vec4 _CameraPos;

vec3 Lambert(vec3 albedo, vec3 normal) {
  float d = max(dot(normalize(normal), _LightDir.xyz), 0.0);
  return albedo * (_Ambient.rgb + _LightColor.rgb * d);
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
  if (_FogParams.z < 0.5) return color;
  float dist = distance(worldPos, _CameraPos.xyz);
  float keep = clamp((_FogParams.y - dist) / (_FogParams.y - _FogParams.x), 0.0, 1.0);
  return mix(_FogColor.rgb, color, keep);
}
