#pragma once
// Fixed-function state of one shader pass, declared in the fragment file as
//   // @pass 0 blend=alpha ztest=off zwrite=off cull=off
// (see shaders/README.md). Unlisted keys keep these defaults.
#include <string>

namespace engine {

enum class BlendMode { Off, Alpha, Premultiplied, Additive, Multiply };
enum class CullMode { Back, Front, Off };

struct PassState {
  BlendMode blend = BlendMode::Off;
  bool ztest = true;
  bool zwrite = true;
  CullMode cull = CullMode::Back;

  // Reads "key=value" words; false with *error naming the bad word.
  bool Parse(const std::string& words, std::string* error);
  // Sets the GL state for this pass.
  void Apply() const;
};

}  // namespace engine
