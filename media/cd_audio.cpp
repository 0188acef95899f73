// The virtual disc over the music device.
#include "media/cd_audio.h"

#include <algorithm>
#include <filesystem>

#include "media/content_path.h"
#include "media/music_device.h"

CdAudioStuff CdAudio;

namespace {

// The number in a track's file name ("TRACK07.OGG" gives 7); -1 when it has none.
int64_t TrackNumber(const std::string& name) {
  const size_t first = name.find_first_of("0123456789");
  if (first == std::string::npos) return -1;
  int64_t n = 0;
  // Digits are read only up to the first non-digit, so "A1B2" gives 1, and the cap of 1000000
  // stops the value growing before it could overflow.
  for (size_t i = first; i < name.size() && name[i] >= '0' && name[i] <= '9' && n < 1000000; ++i)
    n = n * 10 + (name[i] - '0');
  return n;
}

// Starts track t of the range; false when it cannot be played.
bool StartTrack(int32_t t) {
  MusicDevice* device = GetMusicDevice();
  // Tracks are numbered from 1, so track t is Tracks[t - 1]; a missing device or a number outside
  // the disc fails without touching the state.
  if (!device || t < 1 || t > static_cast<int32_t>(CdAudio.Tracks.size())) return false;
  // A looping range of one track goes round in the decoder, without a gap.
  if (!device->Load(CdAudio.Tracks[t - 1]) || !device->Play(CdAudio.Loop)) return false;
  CdAudio.Track = t;
  return true;
}

int32_t RangeEnd() {
  const int32_t count = static_cast<int32_t>(CdAudio.Tracks.size());
  // The end is exclusive and never beyond count + 1: with 5 tracks, To 3 gives 3 (tracks 1 and 2),
  // while To 0 or To 9 gives 6 (up to track 5).
  return CdAudio.To > 0 ? std::min(CdAudio.To, count + 1) : count + 1;
}

} // namespace

namespace {

// The audio files of the disc's folder by their numbers; empty without a disc.
std::vector<std::string> DiscTracks() {
  namespace fs = std::filesystem;
  std::vector<std::string> tracks;
  const std::string folder = ContentPath("CD");
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return tracks;
  std::vector<std::pair<int64_t, std::string>> found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const int64_t n = TrackNumber(name);
    if (n >= 0 && entry.is_regular_file(ec)) found.emplace_back(n, entry.path().string());
  }
  // Pairs sort by number first, then by path, so two files with the same number keep a fixed
  // order.
  std::sort(found.begin(), found.end());
  for (const auto& [n, path] : found) tracks.push_back(path);
  return tracks;
}

} // namespace

bool OpenCdAudio() {
  CloseCdAudio();
  CdAudio.Tracks = DiscTracks();
  CdAudio.Open = !CdAudio.Tracks.empty();
  return CdAudio.Open;
}

std::string CdTrackFile(int32_t track) {
  // The folder is read again on each call, so this works with no disc open.
  const std::vector<std::string> tracks = DiscTracks();
  return track >= 1 && static_cast<size_t>(track) <= tracks.size() ? tracks[track - 1] : "";
}

int32_t CdTrackCount() {
  return CdAudio.Open ? static_cast<int32_t>(CdAudio.Tracks.size()) : -1;
}

bool PlayCdAudio(int32_t from, int32_t to, bool loop) {
  if (!CdAudio.Open) return false;
  StopCdAudio();
  CdAudio.Finished = false;
  CdAudio.From = from;
  CdAudio.To = to;
  // Loop holds only for a one-track range: from 4 with To 5 gives RangeEnd 5, and 4 + 1 >= 5
  // holds.
  CdAudio.Loop = loop && from >= 1 && from + 1 >= RangeEnd();
  // Tracks that fail to start are passed over; the first one that starts ends the call.
  for (int32_t t = from; t >= 1 && t < RangeEnd(); ++t)
    if (StartTrack(t)) return true;
  return false;
}

void PollCdAudio() {
  MusicDevice* device = GetMusicDevice();
  // Nothing happens while a track still plays or when none was started (Track 0).
  if (!CdAudio.Open || CdAudio.Track == 0 || !device || device->Active()) return;
  for (int32_t t = CdAudio.Track + 1; t < RangeEnd(); ++t)
    if (StartTrack(t)) return;
  // No later track of the range started, so the range counts as played to its end.
  CdAudio.Track = 0;
  CdAudio.Finished = true;
}

void PauseCdAudio() {
  if (CdAudio.Track != 0) GetMusicDevice()->Pause();
}

void ResumeCdAudio() {
  if (CdAudio.Track != 0) GetMusicDevice()->Resume();
}

void StopCdAudio() {
  if (CdAudio.Track == 0) return;
  GetMusicDevice()->Halt();
  CdAudio.Track = 0;
  CdAudio.Finished = true;
}

void CloseCdAudio() {
  StopCdAudio();
  // Resets everything, the track list and Open included, so the disc has to be opened again.
  CdAudio = CdAudioStuff{};
}

std::string CdAudioMode() {
  if (!CdAudio.Open) return "not ready";
  // Polling first lets an ended track move on to the next before the mode is reported.
  PollCdAudio();
  if (CdAudio.Track != 0) return GetMusicDevice()->Paused() ? "paused" : "playing";
  // Finished is also set by StopCdAudio, so a stopped range reads "stopped"; before any play it is
  // still false.
  return CdAudio.Finished ? "stopped" : "not ready";
}
