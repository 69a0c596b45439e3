#pragma once

namespace engine {

// RGBA8 is the default colour format; R8 and Alpha8 keep one byte per texel
// (Alpha8 is sampled as (0, 0, 0, a) and reads back the alpha channel).
enum class TextureFormat { RGBA8, R8, Alpha8 };

inline int BytesPerPixel(TextureFormat f) { return f == TextureFormat::RGBA8 ? 4 : 1; }

}  // namespace engine
