// Positional sounds of the world.
#include "world/world_sound.h"

#include "media/numbers.h"
#include "media/sound.h"

G3DStuff* WorldG3D = nullptr;
WorldSoundWatch WatchWorldSound = nullptr;

void PlayWorldSound(TSoundBuffer* buffer, double x, double y, double z, int32_t volume) {
  if (buffer == nullptr) return;
  // Rounded once, so the watcher and the engine get the same integer position.
  const int32_t ix = Rounded(x), iy = Rounded(y), iz = Rounded(z);
  // The watcher is called before the engine check, so it still sees sounds while WorldG3D is
  // unset.
  if (WatchWorldSound != nullptr) WatchWorldSound(buffer, ix, iy, iz, volume);
  if (WorldG3D != nullptr) PlaySoundAt(ix, iy, iz, volume, buffer, *WorldG3D);
}
