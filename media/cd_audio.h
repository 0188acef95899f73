// Audio CD tracks without a drive: the virtual disc is the folder "CD" of the content, its
// audio files the tracks in the order of the numbers in their names (CD/TRACK01.OGG ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CdAudioStuff {
  bool Open = false;
  std::vector<std::string> Tracks; // paths, track 1 first
  int32_t From = 0, To = 0;        // the range asked for; To 0: up to the last track
  int32_t Track = 0;               // the track being played; 0 none
  bool Finished = false;           // a range played to its end (or was stopped)
  bool Loop = false;               // the range's one track loops
};
extern CdAudioStuff CdAudio;

// Opens the disc: reads its folder. False when there is no disc (no folder, no tracks).
bool OpenCdAudio();
// The file of track n of the disc, open or not; "" when there is none.
std::string CdTrackFile(int32_t track);
// The number of tracks on the open disc; -1 without one.
int32_t CdTrackCount();
// Plays from track `from` up to, not including, track `to` (0: to the end of the disc), so
// from n to n + 1 plays exactly track n. A range of one track may loop: it then plays on
// from its start without a break. False when the range holds no track that plays.
bool PlayCdAudio(int32_t from, int32_t to, bool loop = false);
// Goes on with the next track of the range when one has ended.
void PollCdAudio();
void PauseCdAudio();
void ResumeCdAudio();
void StopCdAudio();
void CloseCdAudio();
// "playing", "paused", "stopped" after a range has ended or was stopped, "not ready"
// without a disc or before anything played.
std::string CdAudioMode();
