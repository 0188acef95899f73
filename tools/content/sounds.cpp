// Sound synthesis: a few oscillators, filtered noise and envelopes, each sound a short
// recipe. The noise is a fixed hash sequence, so the same recipe gives the same bytes.
#include "tools/content/sounds.h"

#include <cmath>
#include <functional>
#include <vector>

#include "tools/content/noise.h"
#include "tools/content/wav.h"

namespace {

constexpr float Pi = 3.14159265f;

// Two float channels of fixed length, mixed by addition; Finish scales the result to a peak, so
// sums above one are allowed.
struct Synth {
  int Rate;
  std::vector<float> L, R;
  // The length is rate times seconds, truncated: 22050 * 0.22 gives 4851 samples.
  explicit Synth(int rate, float seconds) : Rate(rate), L(size_t(rate * seconds)), R(L.size()) {}
  float T(size_t i) const { return float(i) / Rate; }
  // Adds a voice: f(t) gives the sample, pan -1 left .. 1 right.
  void Add(float start, float length, const std::function<float(float)>& f, float pan = 0) {
    // A voice that runs past the buffer's end is cut off; the buffer never grows.
    size_t a = size_t(start * Rate), n = size_t(length * Rate);
    for (size_t i = 0; i < n && a + i < L.size(); ++i) {
      float v = f(float(i) / Rate);
      // Pan lowers only the far side: pan 0.5 keeps the right channel at full level and halves the
      // left, and pan 0 feeds both fully.
      L[a + i] += v * (1 - std::max(0.0f, pan));
      R[a + i] += v * (1 + std::min(0.0f, pan));
    }
  }
};

float Noise(float t, int rate, uint32_t seed) {
  // One hashed value per sample index at the given rate, mapped from 0..1 to -1..1, so the white
  // noise is the same on every run.
  return HashUnit(uint32_t(t * rate), seed) * 2 - 1;
}
// Noise low-passed by holding each value for `hold` samples and blending.
float SoftNoise(float t, float freq, uint32_t seed) {
  float x = t * freq;
  int i = int(x);
  // Values are hashed freq times per second and blended linearly between neighbours: at freq 1800
  // and t = 0.001, x = 1.8, so the result sits 80% of the way from value 1 to value 2.
  float f = x - i, a = HashUnit(i, seed) * 2 - 1, b = HashUnit(i + 1, seed) * 2 - 1;
  return a + (b - a) * f;
}
float Env(float t, float attack, float decay) {
  // Rises linearly to 1 over attack, then decays exponentially: decay seconds after the peak it is
  // e^-1, about 0.37.
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}
float Square(float phase) {
  // A square wave with 50% duty and the phase counted in cycles, so Square(f * t) runs at f Hz.
  return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f;
}
float Tone(float t, float f) {
  return std::sin(2 * Pi * f * t);
}

Bytes Finish(const Synth& s, int bits, int channels, float gain = 0.8f) {
  std::vector<float> out;
  // The small floor keeps the division finite for a silent buffer.
  float peak = 1e-6f;
  for (size_t i = 0; i < s.L.size(); ++i)
    peak = std::max({peak, std::fabs(s.L[i]), std::fabs(s.R[i])});
  float k = gain / peak;
  for (size_t i = 0; i < s.L.size(); ++i) {
    if (channels == 1)
      out.push_back((s.L[i] + s.R[i]) * 0.5f * k * (peak > 0 ? 1 : 0));
    else
      out.push_back(s.L[i] * k), out.push_back(s.R[i] * k);
  }
  // Averaging the two channels can lower the peak, so mono output is normalised a second time to
  // reach gain exactly.
  if (channels == 1) {
    float p2 = 1e-6f;
    for (float v : out) p2 = std::max(p2, std::fabs(v));
    for (float& v : out) v *= gain / p2;
  }
  return EncodeWav(out, s.Rate, bits, channels);
}

Bytes Step(int rate, int bits, float freq, float decay, uint32_t seed, float ring = 0) {
  Synth s(rate, 0.22f);
  // Soft noise at freq with a short attack, plus an optional ring tone that fades faster; a ring
  // of 0 leaves pure noise.
  s.Add(0, 0.22f, [&](float t) {
    return SoftNoise(t, freq, seed) * Env(t, 0.004f, decay) +
           (ring > 0 ? Tone(t, ring) * Env(t, 0.001f, 0.05f) * 0.4f : 0);
  });
  return Finish(s, bits, 1, 0.6f);
}

Bytes Chime(int rate, const std::vector<float>& notes, float gap, float decay, int channels) {
  // Leaves room for every note's start plus four decay times, by which Env has fallen below 2%.
  Synth s(rate, gap * notes.size() + decay * 4);
  for (size_t i = 0; i < notes.size(); ++i) {
    // In stereo the notes spread from -0.6 on the left to 0.6 on the right: with five notes, note
    // 2 gets 2 / 4 * 1.2 - 0.6 = 0, the centre.
    float f = notes[i], pan = channels == 2
                                  ? (float(i) / std::max<size_t>(1, notes.size() - 1)) * 1.2f - 0.6f
                                  : 0;
    s.Add(
        gap * i, decay * 4,
        [=](float t) {
          // A fundamental with quieter second and third harmonics.
          return (Tone(t, f) + 0.3f * Tone(t, f * 2) + 0.1f * Tone(t, f * 3)) *
                 Env(t, 0.003f, decay);
        },
        pan);
  }
  return Finish(s, 16, channels);
}

} // namespace

std::map<std::string, Bytes> BuildSounds() {
  std::map<std::string, Bytes> w;
  w["WAV/STEP.WAV"] = Step(22050, 8, 1800, 0.04f, 1);
  w["WAV/STEPSTON.WAV"] = Step(22050, 16, 5200, 0.025f, 2, 1400);
  w["WAV/STEPWOOD.WAV"] = Step(11025, 8, 900, 0.03f, 3, 310);
  w["WAV/STEPMETL.WAV"] = Step(22050, 16, 6000, 0.02f, 4, 2100);
  w["WAV/STEPSAND.WAV"] = Step(11025, 8, 2600, 0.07f, 5);
  w["WAV/STEPICE.WAV"] = Step(44100, 16, 9000, 0.02f, 6, 3300);
  {
    Synth s(22050, 0.35f);
    s.Add(0, 0.35f, [](float t) {
      // The pitch falls over time, reaching f = 145 at t = 0.35, and Square follows the changing
      // product f * t.
      float f = 320 - t * 500;
      return Square(f * t) * 0.5f * Env(t, 0.01f, 0.12f) +
             SoftNoise(t, 3000, 7) * Env(t, 0.001f, 0.03f);
    });
    w["WAV/HURT.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 1.6f);
    // Five falling notes 0.18 s apart, panned alternately left and right, then a noise tail from
    // 0.9 s that ends at 1.6 s, the buffer's length.
    const float notes[] = {523, 415, 330, 262, 196};
    for (int i = 0; i < 5; ++i)
      s.Add(
          i * 0.18f, 0.6f,
          [f = notes[i]](float t) {
            return (Square(f * t) * 0.3f + Tone(t, f / 2)) * Env(t, 0.005f, 0.15f);
          },
          i % 2 ? 0.5f : -0.5f);
    s.Add(0.9f, 0.7f, [](float t) { return SoftNoise(t, 400, 8) * Env(t, 0.02f, 0.2f) * 0.6f; });
    w["WAV/DEATH.WAV"] = Finish(s, 16, 2);
  }
  w["INTERF/CHOIX.WAV"] = Chime(22050, {880, 1320}, 0.07f, 0.06f, 1);
  {
    Synth s(11025, 0.05f);
    s.Add(0, 0.05f, [](float t) {
      // A 2400 Hz tick and a noise burst, both gone within a few milliseconds.
      return Tone(t, 2400) * Env(t, 0.0005f, 0.006f) + Noise(t, 11025, 9) * Env(t, 0.0005f, 0.002f);
    });
    w["INTERF/CLIC.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 0.12f);
    s.Add(0, 0.12f,
          [](float t) { return (Tone(t, 1250) + 0.5f * Tone(t, 2710)) * Env(t, 0.001f, 0.018f); });
    w["INTERF/TIMER.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 0.5f);
    // Four scrapes 0.09 s apart, each with a higher noise rate and its own seed.
    for (int i = 0; i < 4; ++i)
      s.Add(i * 0.09f, 0.2f,
            [i](float t) { return SoftNoise(t, 1500 + i * 400, 10 + i) * Env(t, 0.003f, 0.04f); });
    w["WAV/DIG.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 0.8f);
    s.Add(0, 0.8f, [](float t) {
      return SoftNoise(t, 800 + t * 3000, 12) * (t / 0.8f) *
             Env(std::max(0.0f, t - 0.7f), 0.0001f, 0.04f);
    });
    w["WAV/RECOVER.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 0.5f);
    // Three parts: a low knock, five fast ticks from 0.12 s, and a lower knock at 0.38 s.
    s.Add(0, 0.15f, [](float t) {
      return (Tone(t, 140) + SoftNoise(t, 2000, 13) * 0.5f) * Env(t, 0.002f, 0.04f);
    });
    for (int i = 0; i < 5; ++i)
      s.Add(0.12f + i * 0.05f, 0.03f,
            [](float t) { return SoftNoise(t, 6000, 14) * Env(t, 0.0005f, 0.006f); });
    s.Add(0.38f, 0.12f, [](float t) {
      return (Tone(t, 95) + SoftNoise(t, 1500, 15) * 0.6f) * Env(t, 0.002f, 0.03f);
    });
    w["WAV/LEVER.WAV"] = Finish(s, 16, 1);
  }
  {
    Synth s(22050, 1.2f);
    s.Add(
        0, 1.2f,
        [](float t) {
          float body = SoftNoise(t, 180, 16) * 0.8f + Tone(t, 55 + 10 * std::sin(t * 9)) * 0.5f;
          // Fades in over the first 1/8 s and out over the last 1/4 s, so the sound starts and
          // ends at zero.
          return body * std::min(1.0f, t * 8) * std::min(1.0f, (1.2f - t) * 4);
        },
        -0.3f);
    s.Add(
        0, 1.2f,
        [](float t) { return SoftNoise(t, 240, 17) * 0.6f * std::min(1.0f, (1.2f - t) * 4); },
        0.3f);
    w["WAV/DOOR.WAV"] = Finish(s, 16, 2);
  }
  {
    Synth s(22050, 0.6f);
    s.Add(0, 0.6f, [](float t) {
      // The phase is in radians and grows at 180 + 420 t Hz, a rising chirp, with a 14 Hz wobble
      // on top.
      float phase = 2 * Pi * (180 * t + 210 * t * t) + 2 * std::sin(2 * Pi * 14 * t);
      return std::sin(phase) * Env(t, 0.004f, 0.2f);
    });
    w["WAV/SPRING.WAV"] = Finish(s, 16, 1);
  }
  w["WAV/INGOT.WAV"] = Chime(44100, {1319, 1976}, 0.06f, 0.12f, 1);
  w["WAV/ONEUP.WAV"] = Chime(44100, {523, 659, 784, 1047, 1319}, 0.08f, 0.1f, 2);
  w["WAV/SENSOR.WAV"] = Chime(22050, {660, 990, 660, 1320}, 0.05f, 0.04f, 1);
  w["WAV/TIMERUP.WAV"] = Chime(22050, {988, 1175, 1480}, 0.05f, 0.05f, 1);
  {
    Synth s(22050, 0.45f);
    s.Add(0, 0.45f, [](float t) {
      return SoftNoise(t, 700 + 300 * std::sin(t * 40), 18) * std::min(1.0f, t * 30) *
             std::min(1.0f, (0.45f - t) * 10);
    });
    w["WAV/PUSH.WAV"] = Finish(s, 8, 1);
  }
  {
    Synth s(22050, 0.3f);
    // A 20 ms click of raw noise, followed by a low thud and a short high ping.
    s.Add(0, 0.02f, [](float t) { return Noise(t, 22050, 19) * Env(t, 0.0005f, 0.004f); });
    s.Add(0.02f, 0.28f, [](float t) {
      return Tone(t, 100) * 0.4f * Env(t, 0.02f, 0.08f) +
             Tone(t, 1800) * 0.2f * Env(t, 0.001f, 0.03f);
    });
    w["WAV/LIGHT.WAV"] = Finish(s, 8, 1);
  }
  {
    // Two seconds that loop: bubbles whose timing repeats inside the length.
    Synth s(22050, 2.0f);
    s.Add(
        0, 2.0f, [](float t) { return SoftNoise(t, 90, 20) * 0.5f; }, -0.2f);
    // Bubbles start at 1.8 s at the latest and each lasts 0.18 s, so every bubble ends before 2 s
    // and the loop wraps without a cut.
    for (int i = 0; i < 14; ++i) {
      float at = HashUnit(i, 21) * 1.8f, f = 120 + HashUnit(i, 22) * 200;
      s.Add(
          at, 0.18f,
          [f](float t) { return Tone(t, f * (1 + t * 4)) * Env(t, 0.005f, 0.04f) * 0.7f; },
          HashUnit(i, 23) - 0.5f);
    }
    w["WAV/LAVA.WAV"] = Finish(s, 16, 2, 0.7f);
  }
  {
    Synth s(22050, 2.0f);
    s.Add(0, 2.0f, [](float t) {
      // A 60 Hz hum with its octave and a quiet 30 Hz square; each fits whole cycles into 2 s, and
      // the four ticks 0.5 s apart repeat evenly around the loop.
      return Tone(t, 60) * 0.5f + Tone(t, 120) * 0.25f + Square(t * 30) * 0.05f;
    });
    for (int i = 0; i < 4; ++i)
      s.Add(i * 0.5f, 0.12f, [](float t) {
        return (Tone(t, 430) + SoftNoise(t, 4000, 24)) * Env(t, 0.001f, 0.02f);
      });
    w["WAV/MACHINE.WAV"] = Finish(s, 16, 1, 0.6f);
  }
  {
    Synth s(22050, 1.4f);
    s.Add(
        0, 1.4f,
        [](float t) {
          // Half a sine over the voice's length, so the noise rate and the loudness both peak in
          // the middle and are zero at both ends.
          float swell = std::sin(Pi * t / 1.4f);
          return SoftNoise(t, 500 + 1500 * swell, 25) * swell * swell;
        },
        -0.6f);
    // A second voice starts 0.2 s later on the opposite side, so the sweep crosses from left to
    // right.
    s.Add(
        0.2f, 1.2f,
        [](float t) {
          float swell = std::sin(Pi * t / 1.2f);
          return SoftNoise(t, 600 + 1400 * swell, 26) * swell * swell;
        },
        0.6f);
    w["WAV/WHOOSH.WAV"] = Finish(s, 16, 2);
  }
  w["WAV/FANFARE.WAV"] = Chime(22050, {392, 523, 659, 784, 659, 784, 1047}, 0.12f, 0.15f, 2);
  return w;
}
