// The editor's clips through the game's clip player: Play and Stop, the cut-scene in the
// level view, videos on it and their music on the mixer device.
#include "editor/editor.h"
#include "editor/ui/form.h"
#include "media/clip_player.h"
#include "media/mod_play.h"
#include "media/music.h"
#include "media/video.h"
#include "world/clip_start.h"

void UseClipPlayer() {
  InitModules();
  InstallClipPlayer();
  ClipOps.Play = [](int32_t clip) { StartClip(clip); };
  ClipOps.Stop = [] {
    // Stop means all of it: a video's end would start the clip that follows.
    ClipState.NextClip = -1;
    if (VideoPlaying) CloseVideo();
    StopMusic();
  };
  ClipOps.Poll = [] { PollMusic(); };
  ClipOps.CutScene = [] { ShowClipFrame(Level, MainView); };
  ClipOps.ShowVideo = [] { ShowVideo(); };
  // Videos fill the level view.
  SetClipWindow({MainSurface, [](int32_t& width, int32_t& height) {
                   width = Layout.LevelView.Width;
                   height = Layout.LevelView.Height;
                 }});
}

void DropClipPlayer() {
  CloseMusic();
  SetClipWindow({});
  ClipOps = EditorClipOps{};
}
