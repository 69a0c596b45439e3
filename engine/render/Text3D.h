#pragma once
// A text label placed in the world (gate values, floating numbers). The text
// lies in its object's xy plane, centred on the object and readable from the
// -z side like a quad; with faceCamera it turns to the main camera instead.
// Pure data: the scene renderer draws it from the glyph atlas.
#include <string>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace engine {

class Text3D : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float size = 1.0f;  // world height of one line
  bool faceCamera = false;
  bool bold = true;
  static void Reflect(Fields<Text3D>& f);
  void SetText(std::string t) { text = std::move(t); }
};

}  // namespace engine
