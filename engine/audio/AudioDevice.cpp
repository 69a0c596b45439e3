#include "engine/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <cmath>
#include <vector>

namespace engine {

namespace {

// alsa-lib reports every card it cannot find on stderr before SDL hears of
// it: a machine without sound would print a screenful where one line says
// it all. SDL loads the same shared library, so the handler set here is the
// one SDL's attempts go through. The library stays loaded for SDL's sake.
#ifndef __EMSCRIPTEN__  // the browser's Web Audio has no alsa-lib under it
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietAlsa() {
#ifndef __EMSCRIPTEN__
  static const bool once = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(&IgnoreAlsaError);
    return true;
  }();
  (void)once;
#endif
}

}  // namespace

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  thread_local std::vector<float> mono;
  mono.resize(static_cast<size_t>(frames));
  device->mixer_.Mix(mono.data(), frames);
  float* out = reinterpret_cast<float*>(stream);
  for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = mono[i];
}

std::unique_ptr<AudioDevice> AudioDevice::OpenNull(AudioMixer& mixer) {
  return std::unique_ptr<AudioDevice>(new AudioDevice(mixer));
}

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioMixer& mixer, std::string* note) {
  std::unique_ptr<AudioDevice> device(new AudioDevice(mixer));
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (note) *note = std::string("no audio (") + SDL_GetError() + "); sounds are tracked but silent";
    return device;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = mixer.outputRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioDevice::Callback;
  want.userdata = device.get();
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->device_ == 0) {
    if (note) *note = std::string("no audio device (") + SDL_GetError() + "); sounds are tracked but silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
  }
  SDL_PauseAudioDevice(device->device_, 0);
  if (note) *note = std::string("audio on ") + SDL_GetCurrentAudioDriver();
  return device;
}

AudioDevice::~AudioDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::Update(float deltaSeconds) {
  if (!isNull() || deltaSeconds <= 0) return;
  pendingFrames_ += static_cast<double>(deltaSeconds) * mixer_.outputRate();
  const int frames = static_cast<int>(std::floor(pendingFrames_));
  pendingFrames_ -= frames;
  mixer_.Advance(frames);
}

}  // namespace engine
