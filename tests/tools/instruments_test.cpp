// The synthesised instruments sound at the pitch asked for, ring out or loop as their
// kind says, and a recording loops without a gap.
#include "tools/content/instruments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/content/music.h"

namespace {

// The period (in samples) of `count` samples from `from`: the first peak of their
// autocorrelation, after it first falls below zero, that comes near the highest below
// 400 samples (later peaks, at multiples of the period, are about as high); refined by a
// parabola through its neighbours.
double Period(const std::vector<float>& s, size_t from, size_t count) {
  auto at = [&](int l) {
    double r = 0;
    for (size_t i = from; i < from + count; ++i) r += s[i] * s[i + size_t(l)];
    return r;
  };
  int l = 1;
  while (l < 400 && at(l) > 0) ++l;
  std::vector<double> r(400, 0.0);
  double best = -1e30;
  for (int k = l; k < 400; ++k) r[size_t(k)] = at(k), best = std::max(best, r[size_t(k)]);
  int lag = l;
  while (lag < 398 && (r[size_t(lag)] < 0.9 * best || r[size_t(lag + 1)] > r[size_t(lag)])) ++lag;
  const double a = at(lag - 1), b = at(lag), c = at(lag + 1);
  return lag + 0.5 * (a - c) / (a - 2 * b + c);
}

double Energy(const std::vector<float>& s, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += s[i] * s[i];
  return e / double(to - from);
}

} // namespace

TEST(Instruments, SoundAtTheirPitchAndRingOutOrLoop) {
  const double rate = 22050;
  for (const char* kind : {"pluck", "bell", "bass", "pad", "saw", "square", "flute"})
    for (double pitch : {110.0, 220.0, 392.0}) {
      const InstrumentSample s = MakeInstrument(kind, pitch, rate);
      const std::string what = std::string(kind) + " at " + std::to_string(pitch);
      ASSERT_GT(s.Data.size(), 4096u) << what;
      // A bell's partials are inharmonic: it repeats at no period, so only the others'
      // pitch is measured.
      if (std::string(kind) != "bell") {
        const double period = Period(s.Data, s.LoopStart >= 0 ? size_t(s.LoopStart) : 1000, 2048);
        EXPECT_NEAR(rate / period, pitch, pitch * 0.01) << what;
      }
      if (InstrumentDecays(kind)) {
        EXPECT_EQ(s.LoopStart, -1) << what;
        const size_t n = s.Data.size();
        EXPECT_LT(Energy(s.Data, n - n / 20, n), Energy(s.Data, 0, n / 10) / 100) << what;
      } else {
        ASSERT_GE(s.LoopStart, 0) << what;
        ASSERT_EQ(size_t(s.LoopStart + s.LoopLength), s.Data.size()) << what;
        EXPECT_EQ(s.LoopLength % 2, 0) << what; // a MOD counts its loops in words
        // The loop repeats the waveform: its last sample leads into its first as any two
        // neighbours do.
        const float seam = std::fabs(s.Data.back() - s.Data[size_t(s.LoopStart)]);
        float largest = 0;
        for (size_t i = size_t(s.LoopStart) + 1; i < s.Data.size(); ++i)
          largest = std::max(largest, std::fabs(s.Data[i] - s.Data[i - 1]));
        EXPECT_LE(seam, largest * 1.01f) << what;
      }
      EXPECT_EQ(MakeInstrument(kind, pitch, rate).Data, s.Data) << what;
    }
}

TEST(Instruments, DrumsDieAwayAndFallInPitch) {
  for (char kind : {'K', 'S', 'H', 'C', 'T'}) {
    const std::vector<float> d = MakeDrum(kind, 22050);
    const size_t n = d.size();
    ASSERT_GT(n, 2000u) << kind;
    EXPECT_LT(Energy(d, n - n / 10, n), Energy(d, 0, n / 10) / 50) << kind;
  }
  // The kick's first cycles are shorter than its later ones.
  const std::vector<float> kick = MakeDrum('K', 22050);
  EXPECT_LT(Period(kick, 0, 256), Period(kick, 4000, 1024));
}

TEST(Instruments, ARecordingLoopsWithoutAGap) {
  // A rest, then a bell struck at the very end: its ring is heard over the rest at the
  // start, and the recording is exactly as long as the song.
  const Song song = ReadSong("tempo 120\nsteps 2\nvoice a program 1 sample bell\n"
                             "part A\na . 7 C5 1\norder A\n",
                             "s.txt");
  const int rate = 22050;
  const std::vector<float> mixed = RenderSong(song, rate);
  ASSERT_EQ(mixed.size(), size_t(2 * rate * 2)); // two seconds, two channels
  EXPECT_GT(Energy(mixed, 0, 2 * rate / 4), 1e-4);
  float peak = 0;
  for (float s : mixed) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, 1.0f);
}
