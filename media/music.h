// Clips' music and their start: the music kind of a file name, the music switch, looping,
// the clip started last and the one that follows. The game and the editor both use these;
// the window they play in is handed over once (SetClipWindow).
#pragma once

#include <cstdint>
#include <string>

class Surface;

// What the clip player needs of the window it plays in.
struct ClipWindow {
  Surface* Target = nullptr; // where videos are shown
  // The size of the client area videos are scaled to (the display's in full screen).
  void (*ClientSize)(int32_t& width, int32_t& height) = nullptr;
};
void SetClipWindow(const ClipWindow& window);
const ClipWindow& GetClipWindow();

enum class MusicKind { Wav, Module, Midi, Mp3, CdTrack };

// The kind of a clip's music by its name (compared in capitals): modules end in "MOD" or
// ".XM", MIDI in "MID", MP3 in "MP3"; "CDAUDIO_" and a number, 10 characters at least, is a
// track of the disc (track: the number, or -1 when it is none); anything else is a WAV file.
MusicKind MusicKindOf(const std::string& name, int32_t& track);

// The music switch (F7, the settings): music is heard at volume 100 or 0.
extern bool MusicOn;

// The clip player's own state besides LastClip, ClipPlaying and VideoPlaying.
struct ClipStateStuff {
  int32_t NextClip = -1;     // NextClip of the clip started last
  int32_t MusicClip = -1;    // the clip whose music plays; -1 none
  int32_t KeyFrame = 0;      // 0 or 1
  int32_t KeyFrameStart = 0; // tick at which the current key frame began
  bool MusicLoop = false;
  MusicKind Kind = MusicKind::Wav;
  bool ModuleMusic = false, MidiMusic = false, Mp3Music = false, CdMusic = false;
};
extern ClipStateStuff ClipState;

// Installs StartClip as the world's clip player (scripts, clip spots, screens).
void InstallClipPlayer();
// Starts clip n (0..64) of the world: its key frames, its video and its music.
void PlayClip(int32_t n);
// Stops whatever music plays; no clip is the last one and no timed clip plays.
void StopMusic();
// Has the music device load the clips' music ahead when the clips changed (a bank or a
// level was loaded), so that a clip's start does not wait for its music file. PollMusic
// does it every frame; a level's start does it and waits for the files (wait), so that the
// clip that opens the level finds its music ready.
void PrepareClipMusic(bool wait);
// Once a frame: a looping MIDI, MP3 or disc track that ended starts again, the music of its
// own clip only (never the clip's key frames or video, never the clip started last).
void PollMusic();
// The music switch applied: 100 on, 0 off, by the kind of the music playing.
void SetMusicVolume(int32_t percent);
// SetMusicVolume(100) when music is on, else 0.
void ApplyMusicSwitch();
// At program end: music stopped, a video closed, modules closed.
void CloseMusic();
