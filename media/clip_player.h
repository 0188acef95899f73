// The cut-scene of a timed clip: the camera flown between key frames over the running
// world, the clip's actors, the Cinemascope bars and the captions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct G3DStuff;
struct KeyFrameStuff;
struct LevelStuff;

// A key frame's camera (x, y, z, yaw, pitch, roll) and light level at t (0..1).
struct ClipPoseStuff {
  float Camera[6] = {};
  int32_t Light = 0;
};
ClipPoseStuff ClipPose(const KeyFrameStuff& frame, float t);

// The lines of a caption ("|" between lines) and the height of each, as fractions of the
// screen: the last line sits at 0.825, the others 0.06 apart above it.
struct CaptionLine {
  std::string Text;
  float Y = 0;
};
std::vector<CaptionLine> CaptionLines(const std::string& text);

// One frame of the playing timed clip (LastClip) at the frame time: moves on to the next
// key frame when the current one is over (the clip ends after key frame 1), then draws the
// world from the clip's camera, the actors, the bars and the caption into g.
void ShowClipFrame(LevelStuff& level, G3DStuff& g);
