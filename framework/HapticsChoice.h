#pragma once
// The player's stored vibration choice, kept beside the sound switch's (same
// preference store, same key prefix). The settings' switch edits it; the
// leader's feedback applies it at its start, so a run honours it without the
// settings view.
#include <string>

namespace Framework {

// The preference under which the choice is kept.
std::string HapticsChoiceKey();
// Hands the stored choice (or none yet) to the engine's switch.
void ApplyStoredHapticsChoice();

}  // namespace Framework
