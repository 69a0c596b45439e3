/*
 * Turns the words of a pass declaration into a PassState and sets the matching GL state. Parse
 * changes just the keys it is given, while Apply sets blending, depth, culling and winding each
 * time, so a pass does not depend on what the previous one left enabled.
 */
#include "engine/render/PassState.h"

#include <sstream>

#include "engine/render/Gl.h"

namespace engine {

bool PassState::Parse(const std::string& words, std::string* error) {
  std::istringstream in(words);
  std::string word;
  // Holds `word` by reference, so the message names the word being read at the time of the
  // failure. A null `error` drops the text but still returns false.
  auto fail = [&](const std::string& why) {
    if (error) *error = "'" + word + "': " + why;
    return false;
  };
  auto onOff = [&](const std::string& v, bool* out) {
    // The returned true means the word was understood; the setting itself goes out through `out`.
    if (v == "on") return *out = true, true;
    if (v == "off") return *out = false, true;
    return fail("use on or off");
  };
  // Words take effect as they are read: a repeated key keeps its last value, and "blend=add
  // cull=x" returns false with blend already changed.
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return fail("expected key=value");
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "blend") {
      if (value == "off") blend = BlendMode::Off;
      else if (value == "alpha") blend = BlendMode::Alpha;
      else if (value == "premultiplied") blend = BlendMode::Premultiplied;
      else if (value == "add") blend = BlendMode::Additive;
      else if (value == "multiply") blend = BlendMode::Multiply;
      else return fail("blend is off, alpha, premultiplied, add or multiply");
    } else if (key == "ztest") {
      if (!onOff(value, &ztest)) return false;
    } else if (key == "zwrite") {
      if (!onOff(value, &zwrite)) return false;
    } else if (key == "cull") {
      if (value == "back") cull = CullMode::Back;
      else if (value == "front") cull = CullMode::Front;
      else if (value == "off") cull = CullMode::Off;
      else return fail("cull is back, front or off");
    } else {
      return fail("unknown key; known keys are blend, ztest, zwrite, cull");
    }
  }
  return true;
}

void PassState::Apply() const {
  switch (blend) {
    case BlendMode::Off: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has its own source factor so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 *
      // 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Premultiplied:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
  if (ztest) {
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a later pass can draw over the same surface.
    glDepthFunc(GL_LEQUAL);
  } else {
    // In GL this also stops depth writes, whatever zwrite says.
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(zwrite ? GL_TRUE : GL_FALSE);
  if (cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  // Meshes follow the editor convention: outward normal = cross(b - a, c - a),
  // which shows clockwise on screen after the view's z flip.
  glFrontFace(GL_CW);
}

}  // namespace engine
