// The clip player's seam in the world.
#include "world/clip_start.h"

ClipStarter ClipPlayer = nullptr;
int32_t LastClip = -1;
bool ClipPlaying = false;
bool VideoPlaying = false;

void StartClip(int32_t clip) {
  if (ClipPlayer) ClipPlayer(clip);
}
