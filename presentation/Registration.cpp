/*
 * Ties twenty component classes to the text names they are registered under, so that a scene can
 * ask for a component by name. The names are independent of the C++ class names: a class can be
 * renamed freely as long as its string stays, while changing a string cuts off the scenes that
 * still use the old one.
 */
#include "presentation/Registration.h"

#include "engine/Reflect.h"
#include "presentation/AudioManager.h"
#include "presentation/CurveShapeDeformer.h"
#include "presentation/DelayedReveal.h"
#include "presentation/DummyAI.h"
#include "presentation/EOLConfettiGroup.h"
#include "presentation/EffectorVal.h"
#include "presentation/EnvironmentManager.h"
#include "presentation/GameSounds.h"
#include "presentation/HapticsSwitch.h"
#include "presentation/ObjectScaleEffectorDeformer.h"
#include "presentation/ObjectTransformEffectorDeformer.h"
#include "presentation/ProfileManager.h"
#include "presentation/Rotate.h"
#include "presentation/ServicesManager.h"
#include "presentation/ShowSystemInfo.h"
#include "presentation/SimpleBlendShape.h"
#include "presentation/SoundBank.h"
#include "presentation/Switch.h"
#include "presentation/WebCamController.h"
#include "presentation/Cube.h"

namespace presentation {

// Each call needs the complete class, so a new component takes both an include above and a line
// here. Plain data types such as EnvironmentTheme and Keyframe do not derive from Component and
// have no entry of their own.
void RegisterComponents() {
  engine::RegisterComponent<AudioManager>("AudioManager");
  engine::RegisterComponent<CurveShapeDeformer>("CurveShapeDeformer");
  engine::RegisterComponent<DelayedReveal>("DelayedReveal");
  engine::RegisterComponent<DummyAI>("DummyAI");
  engine::RegisterComponent<EOLConfettiGroup>("EOLConfettiGroup");
  engine::RegisterComponent<EffectorVal>("EffectorVal");
  engine::RegisterComponent<EnvironmentManager>("EnvironmentManager");
  engine::RegisterComponent<GameSounds>("GameSounds");
  engine::RegisterComponent<HapticsSwitch>("HapticsSwitch");
  engine::RegisterComponent<ObjectScaleEffectorDeformer>("ObjectScaleEffectorDeformer");
  engine::RegisterComponent<ObjectTransformEffectorDeformer>("ObjectTransformEffectorDeformer");
  engine::RegisterComponent<ProfileManager>("ProfileManager");
  engine::RegisterComponent<Rotate>("Rotate");
  engine::RegisterComponent<ServicesManager>("ServicesManager");
  engine::RegisterComponent<ShowSystemInfo>("ShowSystemInfo");
  engine::RegisterComponent<SimpleBlendShape>("SimpleBlendShape");
  engine::RegisterComponent<SoundBank>("SoundBank");
  engine::RegisterComponent<Switch>("Switch");
  engine::RegisterComponent<WebCamController>("WebCamController");
  // The text name is lower-case here, unlike the class name and the other entries, so it must not
  // be changed to match them.
  engine::RegisterComponent<Cube>("cube");
}

}  // namespace presentation
