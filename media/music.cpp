// Clips' music: the kinds, the sequencer, the MP3 player and the disc behind one music
// device, and the start of a clip.
#include "media/music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "content/profile.h"
#include "media/cd_audio.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "media/mod_play.h"
#include "media/music_device.h"
#include "media/sound.h"
#include "media/video.h"
#include "world/clip_start.h"
#include "world/level.h"

bool MusicOn = true;
ClipStateStuff ClipState;

namespace {

MusicDevice* Device = nullptr;
ClipWindow Window;
TSoundBuffer* MusicBuffer = nullptr;

bool EndsWith(const std::string& upper, const char* tail) {
  const std::string t(tail);
  return upper.size() >= t.size() && upper.compare(upper.size() - t.size(), t.size(), t) == 0;
}

bool Heard() {
  return Device && Device->Opened();
}

// The MIDI sequencer: one sequence open at a time. It tells where a sequence ends, not
// where it is: the position is 0 until the end, then the length.
struct SequencerStuff {
  bool Open = false, Started = false;
} Sequencer;

void OpenSequence(const std::string& path) {
  Sequencer = SequencerStuff{};
  if (Heard()) Sequencer.Open = Device->Load(path);
}

// Starts the sequence, or goes on where it was stopped. A looping sequence loops in the
// synthesiser itself: it tells the end of a sequence seconds after its last note.
void PlaySequence() {
  if (!Sequencer.Open) return;
  if (!Sequencer.Started)
    Sequencer.Started = Device->Play(ClipState.MusicLoop);
  else if (Device->Paused())
    Device->Resume();
}

void StopSequence() {
  if (Sequencer.Open && Device->Active() && !Device->Paused()) Device->Pause();
}

void CloseSequence() {
  if (Sequencer.Open) Device->Free();
  Sequencer = SequencerStuff{};
}

// Milliseconds; 0 when no sequence is open.
int32_t SequenceLength() {
  if (!Sequencer.Open) return 0;
  return std::max(1, static_cast<int32_t>(std::lround(Device->Length() * 1000)));
}

// Milliseconds; -1 when no sequence is open.
int32_t SequencePosition() {
  if (!Sequencer.Open) return -1;
  return Sequencer.Started && !Device->Active() ? SequenceLength() : 0;
}

// The MP3 player: one file rendered, run and stopped; it posts one completion event when
// the file has played to its end.
struct GraphStuff {
  bool Rendered = false, Started = false, Completed = false;
} Graph;

bool GraphExists() {
  return Heard();
}

// A looping file loops in the decoder, without the gap a restart after its end would leave.
void RunGraph() {
  if (!Graph.Rendered) return;
  if (!Graph.Started) {
    Graph.Started = Device->Play(ClipState.MusicLoop);
  } else if (Device->Paused()) {
    Device->Resume();
  }
}

void StopGraph() {
  if (Graph.Rendered && Device->Active() && !Device->Paused()) Device->Pause();
}

// The next event of the graph: 1 when the file has played to its end, 0 for none.
int32_t GraphEvent() {
  if (!Graph.Started || Graph.Completed || Device->Active()) return 0;
  Graph.Completed = true;
  return 1;
}

void StartMp3(const std::string& fileName) {
  Graph = GraphStuff{};
  Graph.Rendered = Device->Load(ContentPath(fileName));
  RunGraph();
}

void AbortGraph() {
  if (Graph.Rendered) Device->Free();
  Graph = GraphStuff{};
}

void StartCdTrack(int32_t track) {
  if (track < 0 || !OpenCdAudio()) return;
  const int32_t count = CdTrackCount();
  // Without an end the disc plays on to its last track: the end makes it play track n only.
  PlayCdAudio(track, count > track ? track + 1 : 0, ClipState.MusicLoop);
}

// The clips' music names as last loaded ahead.
std::vector<std::string> HandedMusic;

// WAV music loaded ahead, by music name: converting a long recording for the output takes
// longer than a frame.
std::map<std::string, TSoundBuffer*> WavMusic;

// Whether MusicBuffer is one of WavMusic, which keeps it.
bool MusicBufferKept() {
  for (const auto& [name, buffer] : WavMusic)
    if (buffer == MusicBuffer) return true;
  return false;
}

void ReleaseMusicBuffer() {
  if (!MusicBuffer) return;
  MusicBuffer->Stop();
  if (!MusicBufferKept()) delete MusicBuffer;
  MusicBuffer = nullptr;
}

// Loads the WAV music of the clips ahead, and lets go of what no clip plays any more.
void PrepareWavMusic(const std::vector<std::string>& names) {
  for (auto it = WavMusic.begin(); it != WavMusic.end();) {
    if (std::find(names.begin(), names.end(), it->first) != names.end()) {
      ++it;
      continue;
    }
    // The one playing goes on and is released when it stops.
    if (it->second != MusicBuffer) delete it->second;
    it = WavMusic.erase(it);
  }
  for (const std::string& name : names) {
    if (WavMusic.count(name)) continue;
    TSoundBuffer* buffer = nullptr;
    LoadSound(name, buffer);
    if (buffer) WavMusic[name] = buffer;
  }
}

void StartWavMusic(const std::string& fileName) {
  ReleaseMusicBuffer();
  const auto kept = WavMusic.find(fileName);
  if (kept != WavMusic.end())
    MusicBuffer = kept->second;
  else
    LoadSound(fileName, MusicBuffer);
  if (!MusicBuffer || !MusicBuffer->Buffer) return;
  if (ClipState.MusicLoop)
    MusicBuffer->PlayLooping();
  else
    MusicBuffer->PlayFromStart();
}

} // namespace

void SetMusicDevice(MusicDevice* device) {
  if (device == Device) return;
  // What was loaded ahead was loaded for the devices of before.
  PrepareWavMusic({});
  HandedMusic.clear();
  Device = device;
}

MusicDevice* GetMusicDevice() {
  return Device;
}

void SetClipWindow(const ClipWindow& window) {
  Window = window;
}

const ClipWindow& GetClipWindow() {
  return Window;
}

MusicKind MusicKindOf(const std::string& name, int32_t& track) {
  track = -1;
  const std::string upper = UpperCase(name);
  if (EndsWith(upper, "MOD") || EndsWith(upper, ".XM")) return MusicKind::Module;
  if (EndsWith(upper, "MID")) return MusicKind::Midi;
  if (EndsWith(upper, "MP3")) return MusicKind::Mp3;
  if (upper.size() >= 10 && upper.compare(0, 8, "CDAUDIO_") == 0) {
    if (!ParseNumber(upper.substr(8), track)) track = -1;
    return MusicKind::CdTrack;
  }
  return MusicKind::Wav;
}

void InstallClipPlayer() {
  ClipPlayer = PlayClip;
}

namespace {

// Starts the music of clip n (not empty) in place of what plays, as its clip asks: its kind,
// looping or once, at the music switch.
void StartClipMusic(int32_t n) {
  const ClipStuff& clip = Level.Clips[n];
  ClipState.MusicLoop = clip.MusicLoop;
  int32_t track = -1;
  ClipState.Kind = MusicKindOf(clip.Music, track);
  ClipState.MusicClip = n;
  const std::string music = clip.Music;
  switch (ClipState.Kind) {
  case MusicKind::Module:
    ClipState.ModuleMusic = true;
    PlayModule(music, 0, ClipState.MusicLoop);
    break;
  case MusicKind::Midi:
    ClipState.MidiMusic = true;
    OpenSequence(ContentPath(music));
    PlaySequence();
    break;
  case MusicKind::CdTrack:
    ClipState.CdMusic = true;
    StartCdTrack(track);
    break;
  case MusicKind::Wav:
    StartWavMusic(music);
    break;
  case MusicKind::Mp3:
    if (!GraphExists()) break;
    ClipState.Mp3Music = true;
    StartMp3(music);
    break;
  }
  ApplyMusicSwitch();
}

// Stops the music that plays, of whatever kind; the clips are left as they are.
void StopClipMusic() {
  ClipStateStuff& s = ClipState;
  if (s.ModuleMusic) {
    StopModule();
    s.ModuleMusic = false;
  } else if (s.Mp3Music) {
    StopGraph();
    AbortGraph();
    s.Mp3Music = false;
  } else if (s.MidiMusic) {
    StopSequence();
    CloseSequence();
    s.MidiMusic = false;
  } else if (s.CdMusic) {
    StopCdAudio();
    CloseCdAudio();
    s.CdMusic = false;
  } else {
    ReleaseMusicBuffer();
  }
  s.MusicClip = -1;
}

// Hands the device the files of the clips' music when they changed (a bank or a level was
// loaded).
void PrepareChangedClipMusic() {
  if (!Heard()) return;
  std::vector<std::string>& handed = HandedMusic;
  bool same = handed.size() == static_cast<size_t>(ClipCount);
  for (int32_t n = 0; same && n < ClipCount; ++n) same = handed[n] == Level.Clips[n].Music;
  if (same) return;
  handed.clear();
  std::vector<std::string> files, wavs;
  for (int32_t n = 0; n < ClipCount; ++n) {
    const std::string& music = Level.Clips[n].Music;
    handed.push_back(music);
    int32_t track = -1;
    std::string file;
    switch (MusicKindOf(music, track)) {
    case MusicKind::Midi:
    case MusicKind::Module:
    case MusicKind::Mp3:
      file = ContentPath(music);
      break;
    case MusicKind::CdTrack:
      file = CdTrackFile(track);
      break;
    case MusicKind::Wav:
      if (!music.empty()) wavs.push_back(music);
      break;
    }
    if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
      files.push_back(file);
  }
  Device->Prepare(files);
  PrepareWavMusic(wavs);
}

} // namespace

void PlayClip(int32_t n) {
  if (n < 0 || n >= ClipCount) return;
  ClipStuff& clip = Level.Clips[n];
  if (!clip.Music.empty()) StopMusic();
  if (clip.Timed) {
    ClipPlaying = true;
    ClipState.KeyFrame = 0;
    ClipState.KeyFrameStart = GetTick();
    LastClip = n;
    PlaySound(clip.Frames[0].Sample, false);
  }
  ClipState.NextClip = clip.NextClip;
  if (clip.Music.empty() && clip.Video.empty()) return;

  LastClip = n;
  // The video starts right before the music; a clip with MP3 music shows no video. A clip
  // without music leaves the music that plays alone.
  int32_t track = -1;
  if (!clip.Video.empty() && MusicKindOf(clip.Music, track) != MusicKind::Mp3)
    PlayVideo(clip.Video);
  if (!clip.Music.empty()) StartClipMusic(n);
  ResetFrameClock();
}

void StopMusic() {
  StopClipMusic();
  LastClip = -1;
  ClipPlaying = false;
}

void PrepareClipMusic(bool wait) {
  if (!Heard()) return;
  PrepareChangedClipMusic();
  if (wait) Device->WaitPrepared();
}

void PollMusic() {
  PrepareChangedClipMusic();
  const ClipStateStuff& s = ClipState;
  if (s.CdMusic) PollCdAudio();
  if (!s.MusicLoop || s.MusicClip < 0) return;
  bool ended = false;
  if (s.MidiMusic)
    ended = SequencePosition() >= SequenceLength();
  else if (s.Mp3Music)
    ended = GraphEvent() == 1;
  else if (s.CdMusic)
    ended = CdAudioMode() == "stopped";
  // Only the music starts again: the clip that started it may have been a flight with
  // captions, and LastClip may since be a timed clip without music of its own.
  if (!ended) return;
  const int32_t clip = s.MusicClip;
  StopClipMusic();
  StartClipMusic(clip);
}

void SetMusicVolume(int32_t percent) {
  const ClipStateStuff& s = ClipState;
  if (s.ModuleMusic) {
    SetModuleVolume(percent * 63 / 100);
  } else if (s.Mp3Music) {
    if (percent >= 50)
      RunGraph();
    else
      StopGraph();
  } else if (s.MidiMusic) {
    if (percent >= 50)
      PlaySequence();
    else
      StopSequence();
  } else if (s.CdMusic) {
    // The disc is music like any other here: the switch holds it and lets it go on.
    if (percent >= 50)
      ResumeCdAudio();
    else
      PauseCdAudio();
  } else if (MusicBuffer && MusicBuffer->Buffer) {
    MusicBuffer->SetVolume(percent * 10000 / 100 - 10000);
  }
}

void ApplyMusicSwitch() {
  SetMusicVolume(MusicOn ? 100 : 0);
}

void CloseMusic() {
  if (VideoPlaying) CloseVideo();
  StopMusic();
  CloseModules();
  PrepareWavMusic({});
  HandedMusic.clear();
}
