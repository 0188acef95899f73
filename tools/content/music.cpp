// Music writers. The modules carry the synthesised instruments as samples; the recordings
// play them note by note, and loop without a gap: what rings past the end sounds over the
// start.
#include "tools/content/music.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <stdexcept>

#include "tools/content/instruments.h"
#include "tools/content/media_files.h"
#include "tools/content/noise.h"
#include "tools/content/text_source.h"
#include "tools/content/wav.h"

namespace {

// Parses a note name such as "C4", "F#3" or "Bb2" into a MIDI key number, or returns -1 when the
// text is not a note. A sharp adds one semitone and a flat takes one away.
int NoteKey(const std::string& s) {
  static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                           {'G', 7}, {'A', 9}, {'B', 11}};
  if (s.size() < 2 || !base.count(s[0])) return -1;
  int key = base.at(s[0]);
  size_t i = 1;
  if (s[i] == '#')
    ++key, ++i;
  else if (s[i] == 'b')
    --key, ++i;
  // Exactly one digit must follow the letter and any accidental, so octaves run 0..9 and "C#" or
  // "C10" fail.
  if (i + 1 != s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  // Octave n starts at 12 * (n + 1). For example "C4" gives 0 + 60 = 60, "A4" gives 69, and "Bb3"
  // gives 10 + 48 = 58.
  return key + 12 * (s[i] - '0' + 1);
}

// ---- Instruments ------------------------------------------------------------------------

int DrumKey(char d) {
  // Maps drum letters to General MIDI percussion keys: K bass drum 36, S snare 38, H closed hi-hat
  // 42, C crash 49. Any other letter, including 'T', gets low tom 45.
  switch (d) {
  case 'K':
    return 36;
  case 'S':
    return 38;
  case 'H':
    return 42;
  case 'C':
    return 49;
  default:
    return 45;
  }
}

// A voice's volume (0..127) as a sample volume (0..64). Full scale is reached a little
// early: module players mix with more headroom than the MIDI synthesiser.
int ModuleVolume(int volume) {
  // For example, volume 100 gives 6400 / 110 = 58, and 110 or more gives 64. Volume 0 is lifted to
  // 1.
  return std::clamp(volume * 64 / 110, 1, 64);
}

double KeyPitch(int key) {
  // Equal temperament with key 69 at 440 Hz. Key 60 gives about 261.6 Hz, and each 12 keys double
  // the pitch.
  return 440 * std::pow(2.0, (key - 69) / 12.0);
}

// The sample an 8-bit MOD can hold: at most 64K words, peak a little under full scale.
std::vector<int8_t> Sample8(const std::vector<float>& data) {
  std::vector<int8_t> s;
  // 131070 bytes is 65535 two-byte words, the most the MOD header's 16-bit length field can count.
  // Longer data is cut.
  for (size_t i = 0; i < data.size() && i < 131070; ++i)
    s.push_back(int8_t(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 126)));
  return s;
}

// Writes the low `bytes` bytes of v, least significant first (little-endian, as XM uses).
void Put(Bytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Writes the low `bytes` bytes of v, most significant first (big-endian, as MIDI and MOD use).
void PutBE(Bytes& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}
// Writes a fixed-width field: s is cut to `size` bytes, or padded with zero bytes.
void PutText(Bytes& out, const std::string& s, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

// The cell grid of a song: for each step and voice, what starts or stops there.
struct Cell {
  int Key = -1;      // a note (or drum letter) starts
  bool Stop = false; // the sounding note ends
};

// Builds one row per step of the whole song. A note's Key goes at its start step. Stop is set
// where a rest begins right as a note ends, and where a melodic voice's last note ends before the
// song does. A note that follows another directly gets no Stop, because its own start replaces the
// old one.
std::vector<std::vector<Cell>> Grid(const Song& song) {
  std::vector<std::vector<Cell>> grid(size_t(song.Length), std::vector<Cell>(song.Voices.size()));
  for (size_t v = 0; v < song.Voices.size(); ++v) {
    int playingUntil = -1;
    for (const SongNote& n : song.Voices[v].Notes) {
      if (n.Key < 0) {
        // playingUntil only moves on notes. After one rest it no longer matches, so only the first
        // rest after a note marks a Stop.
        if (playingUntil == n.Start) grid[size_t(n.Start)][v].Stop = true;
        continue;
      }
      grid[size_t(n.Start)][v].Key = n.Key;
      playingUntil = n.Start + n.Length;
    }
    if (playingUntil >= 0 && playingUntil < song.Length && !song.Voices[v].Drums)
      grid[size_t(playingUntil)][v].Stop = true;
  }
  return grid;
}

// At six ticks a row, a tracker's BPM counts four rows to a beat, so rows per minute (Tempo *
// Steps) divided by 4 gives the BPM. For example, tempo 100 with 4 steps gives 100. The floor of
// 32 keeps an Fxx effect read as tempo rather than speed.
int ModBpm(const Song& song) {
  return std::clamp(song.Tempo * song.Steps / 4, 32, 255);
}

} // namespace

// Reads a song text line by line. The lines set the title, tempo, steps and voices, start a named
// part, give the order, or append NOTE LENGTH pairs to a voice within the current part. Each part
// is then checked to have all voices the same length. The parts are laid end to end as listed in
// the order, with each note's Start moved by the length played so far.
Song ReadSong(const std::string& text, const std::string& file) {
  Song song;
  std::map<std::string, std::vector<std::vector<SongNote>>> parts; // part -> voice -> notes
  std::map<std::string, int> partLength;
  std::vector<std::string> order;
  std::string part;
  std::vector<std::string> lines = SourceLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    int ln = int(n) + 1;
    std::vector<std::string> w = SplitWords(lines[n]);
    // Blank lines and lines whose first word starts with '#' are skipped.
    if (w.empty() || w[0][0] == '#') continue;
    auto num = [&](size_t i) {
      if (i >= w.size()) SourceError(file, ln, "a number is missing");
      return std::stoi(w[i]);
    };
    if (w[0] == "title") {
      // Keeps the rest of the raw line after "title " with its spacing, so the title may hold
      // several words.
      song.Title = lines[n].substr(lines[n].find("title") + 6);
    } else if (w[0] == "tempo") {
      song.Tempo = num(1);
    } else if (w[0] == "steps") {
      song.Steps = num(1);
      // 96 is the MIDI division used by WriteMidi, so each step must be a whole number of ticks
      // (for example, 4 steps give 24 ticks).
      if (song.Steps <= 0 || 96 % song.Steps) SourceError(file, ln, "steps must divide 96");
    } else if (w[0] == "voice") {
      SongVoice v;
      v.Name = w.at(1);
      for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "drums")
          v.Drums = true;
        else if (w[i] == "program")
          v.Program = num(++i);
        else if (w[i] == "sample")
          v.Sample = w.at(++i);
        else if (w[i] == "volume")
          v.Volume = num(++i);
        else if (w[i] == "pan")
          v.Pan = num(++i);
        else
          SourceError(file, ln, "unknown voice setting " + w[i]);
      }
      song.Voices.push_back(v);
    } else if (w[0] == "part") {
      part = w.at(1);
      // The part gets one note list per voice declared so far, so voices must come before the
      // parts that use them. Naming a part again continues it.
      parts[part].resize(song.Voices.size());
    } else if (w[0] == "order") {
      order.assign(w.begin() + 1, w.end());
    } else {
      size_t v = 0;
      while (v < song.Voices.size() && song.Voices[v].Name != w[0]) ++v;
      if (v == song.Voices.size() || part.empty())
        SourceError(file, ln, "no voice or part for '" + w[0] + "'");
      std::vector<SongNote>& notes = parts[part][v];
      // A new line for the same voice and part continues where its last note ended, so notes
      // within a voice never overlap or leave gaps.
      int at = notes.empty() ? 0 : notes.back().Start + notes.back().Length;
      // The voice name plus pairs makes an odd word count. An even count means a NOTE lacks its
      // LENGTH.
      if (w.size() % 2 == 0) SourceError(file, ln, "notes come as NOTE LENGTH pairs");
      for (size_t i = 1; i + 1 < w.size(); i += 2) {
        SongNote note;
        note.Start = at;
        note.Length = num(i + 1);
        if (note.Length <= 0) SourceError(file, ln, "a length is at least 1");
        if (w[i] != ".") {
          // A drum voice stores the letter itself (one of K, S, H, C, T) as its key, and the size
          // check rejects words like "KS" that find would match. A melodic voice stores the MIDI
          // key.
          note.Key = song.Voices[v].Drums
                         ? (std::string("KSHCT").find(w[i]) != std::string::npos && w[i].size() == 1
                                ? w[i][0]
                                : -2)
                         : NoteKey(w[i]);
          if (note.Key < 0) SourceError(file, ln, "not a note: " + w[i]);
        }
        notes.push_back(note);
        at += note.Length;
      }
    }
  }
  // A voice with no notes in a part counts as 0 steps. The first voice sets the length that every
  // other voice must match.
  for (auto& [name, voices] : parts) {
    int length = -1;
    for (size_t v = 0; v < voices.size(); ++v) {
      int l = voices[v].empty() ? 0 : voices[v].back().Start + voices[v].back().Length;
      if (length >= 0 && l != length)
        throw std::runtime_error(file + ": part " + name + ": voice " + song.Voices[v].Name +
                                 " lasts " + std::to_string(l) + " steps, the others " +
                                 std::to_string(length));
      length = l;
    }
    partLength[name] = length;
  }
  if (order.empty()) throw std::runtime_error(file + ": no order");
  // A part may appear several times in the order. Its notes are copied anew for each appearance,
  // and PartStarts records where each appearance begins.
  for (const std::string& p : order) {
    if (!parts.count(p)) throw std::runtime_error(file + ": no part " + p);
    song.PartStarts.push_back(song.Length);
    for (size_t v = 0; v < song.Voices.size(); ++v)
      for (SongNote n : parts[p][v]) {
        n.Start += song.Length;
        song.Voices[v].Notes.push_back(n);
      }
    song.Length += partLength[p];
  }
  return song;
}

// ---- MIDI --------------------------------------------------------------------------------

namespace {

// Writes a MIDI variable-length number: seven bits per byte, most significant group first, with
// the high bit set on all but the last byte. For example, 200 becomes 0x81 0x48.
void Vlq(Bytes& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) out.push_back(buf[--n]);
}

// Wraps the event bytes in an MTrk chunk whose length is the 4-byte big-endian size of the events.
void Track(Bytes& out, const Bytes& events) {
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  PutBE(out, uint32_t(events.size()), 4);
  out.insert(out.end(), events.begin(), events.end());
}

} // namespace

// Writes a format 1 Standard MIDI File at 96 ticks per quarter note. It holds a conductor track
// with tempo, time signature and title, then one track per voice. Each note is a note-on and
// note-off pair with delta times counted in ticks from the previous event.
Bytes WriteMidi(const Song& song) {
  const int division = 96, perStep = division / song.Steps;
  Bytes out = {'M', 'T', 'h', 'd'};
  PutBE(out, 6, 4);
  PutBE(out, 1, 2);
  PutBE(out, uint32_t(song.Voices.size() + 1), 2);
  PutBE(out, division, 2);
  Bytes conductor;
  Vlq(conductor, 0);
  conductor.insert(conductor.end(), {0xFF, 0x51, 0x03});
  // Tempo is stored as microseconds per quarter note. For example, 120 beats gives 500000.
  PutBE(conductor, uint32_t(60000000 / song.Tempo), 3);
  Vlq(conductor, 0);
  // Time signature 4/4 (denominator as a power of two), 24 MIDI clocks per click and eight 32nds
  // per quarter.
  conductor.insert(conductor.end(), {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  Vlq(conductor, 0);
  conductor.insert(conductor.end(), {0xFF, 0x03});
  Vlq(conductor, uint32_t(song.Title.size()));
  conductor.insert(conductor.end(), song.Title.begin(), song.Title.end());
  // The end-of-track event sits at the song's full length, so a closing silence is kept.
  Vlq(conductor, uint32_t(song.Length * perStep));
  conductor.insert(conductor.end(), {0xFF, 0x2F, 0x00});
  Track(out, conductor);
  int melodic = 0;
  for (const SongVoice& v : song.Voices) {
    // Drums use channel 9, the General MIDI percussion channel. Melodic voices take 0, 1, 2, … and
    // skip 9, so the tenth melodic voice lands on 10.
    uint8_t ch = v.Drums ? 9 : uint8_t(melodic == 9 ? ++melodic : melodic);
    if (!v.Drums) ++melodic;
    Bytes e;
    auto event = [&](int delta, std::initializer_list<uint8_t> bytes) {
      Vlq(e, uint32_t(delta));
      e.insert(e.end(), bytes);
    };
    Vlq(e, 0);
    e.insert(e.end(), {0xFF, 0x03});
    Vlq(e, uint32_t(v.Name.size()));
    e.insert(e.end(), v.Name.begin(), v.Name.end());
    if (!v.Drums) event(0, {uint8_t(0xC0 | ch), uint8_t(v.Program & 127)});
    event(0, {uint8_t(0xB0 | ch), 7, uint8_t(std::clamp(v.Volume, 0, 127))});
    event(0, {uint8_t(0xB0 | ch), 10, uint8_t(std::clamp(v.Pan, 0, 127))});
    int now = 0;
    for (const SongNote& n : v.Notes) {
      if (n.Key < 0) continue;
      uint8_t key = uint8_t(v.Drums ? DrumKey(char(n.Key)) : n.Key);
      // With 4 steps (24 ticks), a note at step 8 lasting 2 turns on at tick 192 and off at 238:
      // melodic notes end 2 ticks early. Drums always switch off after one step, whatever their
      // length.
      int on = n.Start * perStep,
          off = (v.Drums ? n.Start + 1 : n.Start + n.Length) * perStep - (v.Drums ? 0 : 2);
      event(on - now, {uint8_t(0x90 | ch), key, 100});
      event(off - on, {uint8_t(0x80 | ch), key, 0});
      now = off;
    }
    // The track ends at the song's end, however long ago its last note stopped.
    event(song.Length * perStep - now, {0xFF, 0x2F, 0x00});
    Track(out, e);
  }
  return out;
}

// ---- MOD: four channels, 64-row patterns, Amiga periods ---------------------------------

Bytes WriteMod(const Song& song) {
  if (song.Voices.size() > 4) throw std::runtime_error(song.Title + ": a MOD has four channels");
  // Three octaves of Amiga periods, twelve semitones each, from low to high pitch. A row looks up
  // octave * 12 + semitone.
  static const int periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  // Samples: one per melodic voice, pitched so its notes fall in the three octaves of
  // periods, as high as they fit (more samples to a cycle); then one per drum. Period 856
  // plays a sample at PalRate / 856 samples a second.
  constexpr double PalRate = 3546894.6;
  // Data and loop points are in bytes; the header stores them halved, as words. A LoopStart of -1
  // means no loop.
  struct Sample {
    std::string Name;
    std::vector<int8_t> Data;
    int Volume = 64;
    int LoopStart = -1, LoopLength = 0; // bytes
  };
  std::vector<Sample> samples;
  std::vector<int> voiceSample(song.Voices.size()), voiceBase(song.Voices.size());
  std::map<char, int> drumSample;
  for (size_t v = 0; v < song.Voices.size(); ++v) {
    const SongVoice& voice = song.Voices[v];
    int volume = ModuleVolume(voice.Volume);
    if (voice.Drums) {
      for (const SongNote& n : voice.Notes)
        if (n.Key >= 0 && !drumSample.count(char(n.Key))) {
          drumSample[char(n.Key)] = int(samples.size());
          // Made at the rate that period 214 plays, so drum rows, which all use period 214, sound
          // at the drum's own pitch. Drum samples are shared by letter across drum voices, and the
          // first voice's volume is used.
          samples.push_back({std::string("drum ") + char(n.Key),
                             Sample8(MakeDrum(char(n.Key), PalRate / 214)), volume});
        }
      continue;
    }
    int low = 127, high = 0;
    for (const SongNote& n : voice.Notes)
      if (n.Key >= 0) low = std::min(low, n.Key), high = std::max(high, n.Key);
    // Octaves count as key / 12 - 1, so C4 is 4. For keys 48..72: low gives 3 and high gives 6 - 3
    // = 3, so base is 3 and 72 falls in the top octave. A range wider than three octaves cannot
    // fit, and rows clamp it.
    const int base = std::min(low / 12 - 1, high / 12 - 3); // octave played at period 856
    const InstrumentSample made =
        MakeInstrument(voice.Sample, KeyPitch(12 * (base + 1)), PalRate / 856);
    voiceBase[v] = base;
    voiceSample[v] = int(samples.size());
    samples.push_back({voice.Sample, Sample8(made.Data), volume, made.LoopStart, made.LoopLength});
  }
  if (samples.size() > 31) throw std::runtime_error(song.Title + ": too many samples for a MOD");
  Bytes out;
  PutText(out, song.Title, 20);
  for (int i = 0; i < 31; ++i) {
    const Sample* s = i < int(samples.size()) ? &samples[size_t(i)] : nullptr;
    PutText(out, s ? s->Name : "", 22);
    // Each of the 31 header entries is 30 bytes: name, length in words, finetune 0, volume, loop
    // start and loop length in words. Unused entries are left empty.
    PutBE(out, s ? uint32_t(s->Data.size() / 2) : 0, 2);
    out.push_back(0);
    out.push_back(uint8_t(s ? s->Volume : 0));
    const bool loop = s && s->LoopStart >= 0;
    PutBE(out, loop ? uint32_t(s->LoopStart / 2) : 0, 2);
    // A loop length of one word with start 0 is what the MOD header uses for a sample that does
    // not loop.
    PutBE(out, loop ? uint32_t(s->LoopLength / 2) : 1, 2);
  }
  // Each part of the order becomes patterns of up to 64 rows.
  std::vector<std::vector<Cell>> grid = Grid(song);
  std::vector<Bytes> patterns;
  for (size_t p = 0; p < song.PartStarts.size(); ++p) {
    int from = song.PartStarts[p],
        to = p + 1 < song.PartStarts.size() ? song.PartStarts[p + 1] : song.Length;
    for (int start = from; start < to; start += 64) {
      int rows = std::min(64, to - start);
      // One MOD pattern is always 64 rows of 4 channels of 4 bytes, or 1024 bytes. Rows past
      // `rows` stay empty.
      Bytes pat(64 * 4 * 4, 0);
      for (int r = 0; r < rows; ++r)
        for (size_t v = 0; v < song.Voices.size(); ++v) {
          const Cell& c = grid[size_t(start + r)][v];
          uint8_t* cell = &pat[size_t(r * 16 + int(v) * 4)];
          int sample = 0, period = 0, effect = 0, param = 0;
          if (c.Key >= 0) {
            if (song.Voices[v].Drums) {
              sample = drumSample[char(c.Key)] + 1, period = 214;
            } else {
              // Keys outside the three octaves chosen for the voice are folded into the nearest
              // one, at the same semitone.
              int octave = std::clamp(c.Key / 12 - 1 - voiceBase[v], 0, 2);
              sample = voiceSample[v] + 1, period = periods[octave * 12 + c.Key % 12];
            }
          } else if (c.Stop) {
            // Effect C with parameter 0 sets the channel's volume to zero, which ends the note.
            effect = 0xC, param = 0;
          }
          // A MOD cell splits the sample number: its high nibble goes with the 12-bit period in
          // bytes 0–1, and its low nibble sits beside the effect in byte 2.
          cell[0] = uint8_t((sample & 0xF0) | (period >> 8));
          cell[1] = uint8_t(period & 0xFF);
          cell[2] = uint8_t(((sample & 0x0F) << 4) | effect);
          cell[3] = uint8_t(param);
        }
      // Puts an effect on row r in the highest-numbered channel whose effect and parameter are
      // both empty. When all four are in use, nothing is written.
      auto freeEffect = [&](int r, int fx, int prm) {
        for (int ch = 3; ch >= 0; --ch) {
          uint8_t* cell = &pat[size_t(r * 16 + ch * 4)];
          if ((cell[2] & 0x0F) == 0 && cell[3] == 0) {
            cell[2] = uint8_t((cell[2] & 0xF0) | fx), cell[3] = uint8_t(prm);
            return;
          }
        }
      };
      // The first pattern starts with Fxx to set the BPM. Its value is at least 32, so it is read
      // as a tempo.
      if (patterns.empty()) freeEffect(0, 0xF, ModBpm(song));
      // A short pattern, such as the tail of a part, gets a D00 pattern break on its last used
      // row, so the empty rows after it are not played.
      if (rows < 64) freeEffect(rows - 1, 0xD, 0);
      patterns.push_back(pat);
    }
  }
  if (patterns.size() > 128) throw std::runtime_error(song.Title + ": too long for a MOD");
  out.push_back(uint8_t(patterns.size()));
  // The byte after the order length is the restart position. The order plays each pattern once, 0,
  // 1, 2, …, and the unused entries are 0.
  out.push_back(127);
  for (int i = 0; i < 128; ++i) out.push_back(uint8_t(i < int(patterns.size()) ? i : 0));
  out.insert(out.end(), {'M', '.', 'K', '.'});
  for (const Bytes& p : patterns) out.insert(out.end(), p.begin(), p.end());
  for (const Sample& s : samples)
    for (int8_t b : s.Data) out.push_back(uint8_t(b));
  return out;
}

// ---- XM: linear frequencies, one instrument per voice, envelopes -------------------------

Bytes WriteXm(const Song& song) {
  std::vector<std::vector<Cell>> grid = Grid(song);
  // The channel count is rounded up to even. Extra channels get only empty cells.
  size_t channels = song.Voices.size() + (song.Voices.size() & 1);
  // Instruments are 16-bit samples at XmRate. A sample holding the pitch of key K is
  // played true with the relative note 72 - K: XM's C-4 plays 8363 samples a second.
  constexpr double XmRate = 16726;
  // Data holds float samples at XmRate. Points are the volume envelope as (tick, value) pairs, and
  // an empty list means no envelope. Relative is the semitone shift stored in the sample header.
  struct Instrument {
    std::string Name;
    std::vector<float> Data;
    int LoopStart, LoopLength; // samples; -1: no loop
    int Volume, Pan, Relative;
    std::vector<std::pair<int, int>> Points; // the sustain point is the second
  };
  std::vector<Instrument> instruments;
  std::vector<int> voiceInstrument(song.Voices.size());
  std::map<char, int> drumInstrument;
  for (size_t v = 0; v < song.Voices.size(); ++v) {
    const SongVoice& voice = song.Voices[v];
    int volume = ModuleVolume(voice.Volume), pan = std::clamp(voice.Pan * 2, 0, 255);
    if (voice.Drums) {
      for (const SongNote& n : voice.Notes)
        if (n.Key >= 0 && !drumInstrument.count(char(n.Key))) {
          drumInstrument[char(n.Key)] = int(instruments.size());
          // Drums have no loop, no envelope and relative note 12. Played at note 49, that gives 49
          // + 12, an octave above C-4, which is 16726 samples a second: the drum's own rate.
          instruments.push_back({std::string("drum ") + char(n.Key),
                                 MakeDrum(char(n.Key), XmRate),
                                 -1,
                                 0,
                                 volume,
                                 pan,
                                 12,
                                 {}});
        }
      continue;
    }
    // The sample is made at the voice's middle note, so no note is stretched far.
    std::vector<int> keys;
    for (const SongNote& n : voice.Notes)
      if (n.Key >= 0) keys.push_back(n.Key);
    std::sort(keys.begin(), keys.end());
    // The median of the sorted keys, or 60 for a voice with no notes. For example, keys {55, 60,
    // 67} give 60.
    const int key = keys.empty() ? 60 : keys[keys.size() / 2];
    const InstrumentSample made = MakeInstrument(voice.Sample, KeyPitch(key), XmRate);
    // Held at full volume until the note ends, then released: slowly for the pad.
    const int release = voice.Sample == "pad" ? 40 : 10;
    voiceInstrument[v] = int(instruments.size());
    // Relative 72 - key with row note key - 11 always sums to 61, one octave above C-4, so a note
    // at the sample's key plays at XmRate, unshifted. Other keys move by their distance in
    // semitones.
    instruments.push_back({voice.Sample,
                           made.Data,
                           made.LoopStart,
                           made.LoopLength,
                           volume,
                           pan,
                           72 - key,
                           {{0, 64}, {2, 64}, {2 + release, 0}}});
  }
  Bytes out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, song.Title, 20);
  out.push_back(0x1A);
  PutText(out, "Vorlin content", 20);
  Put(out, 0x0104, 2);
  // The header size is counted from this field: 4 bytes, eight 2-byte fields and the 256-entry
  // order table make 276.
  Put(out, 276, 4);
  Put(out, uint32_t(song.PartStarts.size()), 2);
  Put(out, 0, 2);
  Put(out, uint32_t(channels), 2);
  Put(out, uint32_t(song.PartStarts.size()), 2);
  Put(out, uint32_t(instruments.size()), 2);
  Put(out, 1, 2); // linear frequency table
  Put(out, 6, 2);
  Put(out, uint32_t(ModBpm(song)), 2);
  // Each appearance in the order is its own pattern, numbered in play order, so the order table is
  // simply 0, 1, 2, ….
  for (int i = 0; i < 256; ++i) out.push_back(uint8_t(i < int(song.PartStarts.size()) ? i : 0));
  for (size_t p = 0; p < song.PartStarts.size(); ++p) {
    int from = song.PartStarts[p],
        to = p + 1 < song.PartStarts.size() ? song.PartStarts[p + 1] : song.Length;
    Bytes data;
    for (int r = from; r < to; ++r)
      for (size_t ch = 0; ch < channels; ++ch) {
        if (ch >= song.Voices.size()) {
          // In XM packing, 0x80 is a cell with nothing. 0x83 says a note and an instrument byte
          // follow, and 0x81 says only a note follows.
          data.push_back(0x80);
          continue;
        }
        const Cell& c = grid[size_t(r)][ch];
        if (c.Key >= 0) {
          bool drum = song.Voices[ch].Drums;
          int note = drum ? 49 : std::clamp(c.Key - 11, 1, 96); // MIDI 60 (C4) is XM C-4, 49
          int inst = (drum ? drumInstrument[char(c.Key)] : voiceInstrument[ch]) + 1;
          data.insert(data.end(), {0x83, uint8_t(note), uint8_t(inst)});
        } else if (c.Stop) {
          // Note 97 is key-off, which lets the envelope leave its sustain point and release.
          data.insert(data.end(), {0x81, 97});
        } else {
          data.push_back(0x80);
        }
      }
    // Pattern header: its 9-byte length, packing type 0, row count, then the size of the packed
    // data.
    Put(out, 9, 4);
    out.push_back(0);
    Put(out, uint32_t(to - from), 2);
    Put(out, uint32_t(data.size()), 2);
    out.insert(out.end(), data.begin(), data.end());
  }
  for (const Instrument& in : instruments) {
    const bool envelope = !in.Points.empty();
    // 263 is the instrument header size up to the sample headers: the fields written below add up
    // to exactly that.
    Put(out, 263, 4);
    PutText(out, in.Name, 22);
    out.push_back(0);
    Put(out, 1, 2);
    Put(out, 40, 4);
    // A zero for every one of the 96 notes maps all notes to the instrument's single sample.
    for (int i = 0; i < 96; ++i) out.push_back(0);
    for (int i = 0; i < 12; ++i) {
      bool has = i < int(in.Points.size());
      Put(out, has ? uint32_t(in.Points[size_t(i)].first) : 0, 2);
      Put(out, has ? uint32_t(in.Points[size_t(i)].second) : 0, 2);
    }
    for (int i = 0; i < 48; ++i) out.push_back(0);
    // Volume point count and panning point count (0). The sustain point is index 1, the second
    // point, where volume holds at 64 until key-off.
    out.push_back(uint8_t(in.Points.size()));
    out.push_back(0);
    out.push_back(envelope ? 1 : 0); // sustain point
    out.push_back(0), out.push_back(0);
    out.push_back(0), out.push_back(0), out.push_back(0);
    out.push_back(uint8_t(envelope ? 3 : 0)); // envelope on, with its sustain
    out.push_back(0);
    for (int i = 0; i < 4; ++i) out.push_back(0);
    // A fadeout of 1024 applies after key-off only when the instrument has an envelope.
    Put(out, envelope ? 1024 : 0, 2);
    for (int i = 0; i < 22; ++i) out.push_back(0);
    const bool loop = in.LoopStart >= 0;
    // Sample lengths and loop points are in bytes, twice the count of 16-bit samples. Loop type 1
    // is a forward loop.
    Put(out, uint32_t(2 * in.Data.size()), 4);
    Put(out, loop ? uint32_t(2 * in.LoopStart) : 0, 4);
    Put(out, loop ? uint32_t(2 * in.LoopLength) : 0, 4);
    out.push_back(uint8_t(in.Volume));
    out.push_back(0);
    out.push_back(uint8_t((loop ? 1 : 0) | 0x10)); // 16-bit samples
    out.push_back(uint8_t(in.Pan));
    // The relative note is a signed byte. For example, key 84 gives -12.
    out.push_back(uint8_t(int8_t(in.Relative)));
    out.push_back(0);
    PutText(out, in.Name, 22);
    int16_t previous = 0;
    for (float f : in.Data) {
      const int16_t v = int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32000));
      // XM stores samples as deltas from the previous value, wrapping in 16 bits. Players add them
      // back up.
      Put(out, uint16_t(int16_t(v - previous)), 2);
      previous = v;
    }
  }
  return out;
}

// ---- A WAV recording --------------------------------------------------------------------

namespace {

// The loudness every recording is brought to (RMS, full scale = 1), and the level above
// which its peaks are rounded off rather than clipped.
constexpr double RecordingLevel = 0.112, SoftKnee = 0.9;

// Leaves values up to 0.9 untouched and bends larger ones towards 1 along tanh, so output stays
// below full scale. For example, 1.0 becomes 0.9 + 0.1 * tanh(1) ≈ 0.976.
float Limit(float x) {
  const float a = std::fabs(x);
  if (a <= SoftKnee) return x;
  return std::copysign(
      float(SoftKnee + (1 - SoftKnee) * std::tanh((a - SoftKnee) / (1 - SoftKnee))), x);
}

// One note of a voice: its sample played until the note is released, then faded.
void MixNote(const InstrumentSample& in, size_t held, double rate, bool pad, float gainLeft,
             float gainRight, size_t at, std::vector<float>& left, std::vector<float>& right) {
  // After `held` samples, the note decays by e^-14 per second (e^-4 for pad) for 0.35 s (1.2 s for
  // pad), ending near 0.7% of its level. A sample without a loop stops at its own end even when
  // held longer.
  const double fade = pad ? 4.0 : 14.0;
  const size_t release = size_t(rate * (pad ? 1.2 : 0.35)), total = left.size();
  const bool loops = in.LoopStart >= 0;
  const size_t end = loops ? held + release : std::min(in.Data.size(), held + release);
  for (size_t i = 0; i < end; ++i) {
    size_t j = i;
    // Past the loop's end, the read index wraps back into the loop, so a looping sample can last
    // any hold time.
    if (loops && j >= size_t(in.LoopStart + in.LoopLength))
      j = size_t(in.LoopStart) + (j - size_t(in.LoopStart)) % size_t(in.LoopLength);
    float s = in.Data[j];
    if (i > held) s *= float(std::exp(-double(i - held) / rate * fade));
    // What rings past the end of the piece sounds over its start, so the loop is seamless.
    const size_t k = (at + i) % total;
    left[k] += s * gainLeft;
    right[k] += s * gainRight;
  }
}

} // namespace

std::vector<float> RenderSong(const Song& song, int rate) {
  // Seconds per step. For example, tempo 120 with 4 steps gives 0.125 s, so 64 steps last 8 s.
  const double step = 60.0 / (song.Tempo * song.Steps);
  const size_t total = size_t(std::max(1L, std::lround(song.Length * step * rate)));
  std::vector<float> left(total), right(total);
  for (const SongVoice& v : song.Voices) {
    // Pan 0..127 becomes about -1..1. Only the side away from the pan is attenuated: pan 127
    // leaves the right at full gain and the left at 1/64 of it.
    const float gain = v.Volume / 127.0f, pan = (v.Pan - 64) / 64.0f;
    const float gainLeft = gain * (1 - std::max(0.0f, pan)),
                gainRight = gain * (1 + std::min(0.0f, pan));
    // One sample is made per distinct key (or drum letter) of the voice, at that key's exact
    // pitch, and reused for each note of the same key.
    std::map<int, InstrumentSample> made; // by key, or drum letter
    for (const SongNote& n : v.Notes) {
      if (n.Key < 0) continue;
      if (!made.count(n.Key)) {
        if (v.Drums)
          made[n.Key].Data = MakeDrum(char(n.Key), rate);
        else
          made[n.Key] = MakeInstrument(v.Sample, KeyPitch(n.Key), rate);
      }
      const InstrumentSample& in = made[n.Key];
      // A drum plays its whole sample. A melodic note is held for its length in samples, then
      // released in MixNote.
      const size_t held = v.Drums ? in.Data.size() : size_t(n.Length * step * rate);
      MixNote(in, held, rate, v.Sample == "pad", gainLeft, gainRight,
              size_t(std::lround(n.Start * step * rate)), left, right);
    }
  }
  // The tiny starting power keeps a silent song from dividing by zero. The mix is scaled so its
  // RMS over both channels equals RecordingLevel, then each sample is soft-limited and interleaved
  // left, right.
  double power = 1e-12;
  for (size_t i = 0; i < total; ++i) power += (left[i] * left[i] + right[i] * right[i]) / 2;
  const float scale = float(RecordingLevel / std::sqrt(power / total));
  std::vector<float> mixed;
  mixed.reserve(2 * total);
  for (size_t i = 0; i < total; ++i)
    mixed.push_back(Limit(left[i] * scale)), mixed.push_back(Limit(right[i] * scale));
  return mixed;
}

// 22050 Hz, 16-bit, stereo.
Bytes WriteSongWav(const Song& song) {
  return EncodeWav(RenderSong(song, 22050), 22050, 16, 2);
}

namespace {

// Chooses the writer by extension. Any extension not listed here is written as Ogg Vorbis.
Bytes WriteSong(const Song& song, const std::string& ext) {
  if (ext == "MID") return WriteMidi(song);
  if (ext == "MOD") return WriteMod(song);
  if (ext == "XM") return WriteXm(song);
  if (ext == "WAV") return WriteSongWav(song);
  if (ext == "MP3") return EncodeMp3({RenderSong(song, 22050), 22050, 2});
  return EncodeOggVorbis({RenderSong(song, 22050), 22050, 2});
}

} // namespace

// Reads music/songs.txt, where each line gives an output NAME and a SONG source file. Each song is
// written in its own asynchronous task, and the results are gathered by output name.
std::map<std::string, Bytes> BuildMusic(const std::string& assetsDir) {
  std::string list = assetsDir + "/music/songs.txt";
  std::vector<std::string> lines = SourceLines(ReadSource(list));
  // The songs are written side by side: each depends on its own note data alone.
  std::vector<std::pair<std::string, std::future<Bytes>>> written;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::vector<std::string> w = SplitWords(lines[n]);
    if (w.empty() || w[0][0] == '#') continue;
    if (w.size() != 2) SourceError(list, int(n) + 1, "expected NAME SONG");
    // The format comes from the output name's text after its last dot; a name with no dot uses the
    // whole name.
    std::string ext = w[0].substr(w[0].rfind('.') + 1);
    if (ext != "MID" && ext != "MOD" && ext != "XM" && ext != "WAV" && ext != "MP3" && ext != "OGG")
      SourceError(list, int(n) + 1, "MID, MOD, XM, WAV, MP3 or OGG");
    std::string file = assetsDir + "/music/" + w[1];
    // file and ext are captured by value, since the task runs after this loop iteration is gone.
    written.emplace_back(w[0], std::async(std::launch::async, [file, ext] {
                           return WriteSong(ReadSong(ReadSource(file), file), ext);
                         }));
  }
  std::map<std::string, Bytes> out;
  // get() waits for each song and rethrows any error its task raised. A repeated NAME keeps the
  // last song listed.
  for (auto& [name, bytes] : written) out[name] = bytes.get();
  return out;
}
