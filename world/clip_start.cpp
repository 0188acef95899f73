// The clip player's seam in the world.
#include "world/clip_start.h"

#include "media/frame_log.h"

ClipStarter ClipPlayer = nullptr;
int32_t LastClip = -1;
bool ClipPlaying = false;
bool VideoPlaying = false;

void StartClip(int32_t clip) {
  StageTimer timer(FrameStage::Sound);
  if (ClipPlayer) ClipPlayer(clip);
}
