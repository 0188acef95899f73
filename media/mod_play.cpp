// The module player over the music device.
#include "media/mod_play.h"

#include "media/content_path.h"
#include "media/music_device.h"

namespace {

// Set only by InitModules; while it is false every other function returns at once, so the device
// is never touched when nothing can be heard.
bool ModulesOn = false;
// Whether the device holds a module that CloseModules must Free.
bool ModuleLoaded = false;
// Whether the last Play succeeded; StopModule and SetModuleVolume act only while it is true.
bool ModuleStarted = false;

} // namespace

bool InitModules() {
  MusicDevice* device = GetMusicDevice();
  ModulesOn = device && device->Opened();
  ModuleLoaded = ModuleStarted = false;
  return ModulesOn;
}

void PlayModule(const std::string& fileName, int32_t volume, bool loop) {
  if (!ModulesOn) return;
  MusicDevice& device = *GetMusicDevice();
  // Halting first, while ModuleStarted still describes the old module, leaves the flags matching
  // the device before the new Load.
  StopModule();
  // Loading releases whatever the device held.
  ModuleLoaded = device.Load(ContentPath(fileName));
  if (!ModuleLoaded) return;
  ModuleStarted = device.Play(loop);
  SetModuleVolume(volume);
}

void StopModule() {
  if (!ModulesOn || !ModuleStarted) return;
  GetMusicDevice()->Halt();
  ModuleStarted = false;
}

void SetModuleVolume(int32_t volume) {
  if (!ModulesOn || !ModuleStarted) return;
  // Maps 0..63 onto the device's 0..100 with integer division: 63 gives 100, 32 gives 3200 / 63 =
  // 50.
  GetMusicDevice()->SetVolume(volume * 100 / 63);
}

void CloseModules() {
  if (!ModulesOn) return;
  StopModule();
  // Free only when a Load succeeded.
  if (ModuleLoaded) GetMusicDevice()->Free();
  ModuleLoaded = false;
  ModulesOn = false;
}

bool ModulePlaying() {
  return ModulesOn && ModuleStarted;
}
