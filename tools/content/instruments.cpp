// Synthesised instruments of the music. Every waveform is computed here: a plucked string
// by a Karplus-Strong delay line, a bell by inharmonic partials that die at their own
// rates, a pad by detuned saws under a slow swell, drums by noise and falling pitch.
#include "tools/content/instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/content/noise.h"

namespace {

constexpr double Pi = 3.14159265358979;

// White noise, -1..1, the same for the same index and seed.
float Noise(size_t i, uint32_t seed) {
  return HashUnit(uint32_t(i), seed, 77) * 2 - 1;
}

// A string plucked at `pitch`: a burst of noise circulating in a delay line one period
// long, averaged on each pass so the high partials die first. `soft` smooths the burst
// (a thumb instead of a pick); `ring` is the time to fall by 60 dB.
std::vector<float> Pluck(double pitch, double rate, double seconds, double soft, double ring,
                         uint32_t seed) {
  const double period = rate / pitch;
  // The averaging filter delays by half a sample; the line makes up the rest.
  const double delay = std::max(2.0, period - 0.5);
  const int whole = int(delay);
  const double frac = delay - whole;
  const double loss = std::pow(0.001, 1.0 / (pitch * ring));
  const size_t total = size_t(seconds * rate);
  std::vector<float> y(total, 0.0f);
  float smooth = 0;
  auto at = [&](long i) { return i >= 0 ? double(y[size_t(i)]) : 0.0; };
  for (size_t n = 0; n < total; ++n) {
    double excite = 0;
    if (n < size_t(period)) {
      smooth += float((Noise(n, seed) - smooth) * (1 - soft));
      excite = smooth;
    }
    const long i = long(n) - whole;
    const double a = at(i) * (1 - frac) + at(i - 1) * frac;
    const double b = at(i - 1) * (1 - frac) + at(i - 2) * frac;
    y[n] = float(excite + loss * 0.5 * (a + b));
  }
  return y;
}

// Bell partials: frequency ratio, level, and how fast each dies (per second).
struct Partial {
  double Ratio, Level, Decay;
};
const Partial BellPartials[] = {{1.0, 1.0, 1.1},   {1.004, 0.35, 1.3}, {2.0, 0.55, 1.8},
                                {2.76, 0.45, 2.6}, {4.07, 0.3, 3.8},   {5.43, 0.2, 5.0},
                                {6.8, 0.12, 7.0},  {8.21, 0.07, 9.0}};

std::vector<float> Bell(double pitch, double rate, double seconds) {
  const size_t total = size_t(seconds * rate);
  std::vector<float> y(total, 0.0f);
  for (const Partial& p : BellPartials) {
    const double f = pitch * p.Ratio;
    if (f > rate * 0.45) continue;
    // A turning phasor and a shrinking level, one multiplication a sample each.
    const double c = std::cos(2 * Pi * f / rate), s = std::sin(2 * Pi * f / rate),
                 fall = std::exp(-p.Decay / rate);
    double re = 1, im = 0, level = p.Level;
    for (size_t n = 0; n < total; ++n) {
      y[n] += float(level * im);
      const double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
      level *= fall;
    }
  }
  // The strike: a few milliseconds of noise under the partials.
  for (size_t n = 0; n < total && n < size_t(rate * 0.004); ++n)
    y[n] += float(0.25 * Noise(n, 9) * (1 - n / (rate * 0.004)));
  return y;
}

// A sustained sound: the sum of `voices` detuned copies of a harmonic spectrum, written so
// that `length` samples hold a whole number of cycles of every partial, and the loop of
// that length repeats without a seam. The copies differ by one cycle per loop, which is
// the slow beating of a chorus.
std::vector<float> Loop(const std::string& kind, int cycles, int length, double rate) {
  // Every partial repeats within the loop, so one table of a sine over the loop serves
  // them all: partial m at sample n reads entry m * n, wrapped.
  std::vector<float> sine(static_cast<size_t>(length)), y(static_cast<size_t>(length), 0.0f);
  for (int n = 0; n < length; ++n) sine[size_t(n)] = float(std::sin(2 * Pi * n / length));
  const int copies = kind == "pad" ? 3 : kind == "saw" || kind == "square" ? 2 : 1;
  for (int c = 0; c < copies; ++c) {
    const int k = cycles + (c == 0 ? 0 : c == 1 ? 1 : -1);
    const double level = c == 0 ? 1.0 : 0.7;
    for (int h = 1; h <= 40; ++h) {
      const double f = double(k) * h * rate / length;
      if (f > rate * 0.45) break;
      double a = 0;
      if (kind == "pad")
        a = std::exp(-h / 7.0) / h;
      else if (kind == "saw")
        a = std::exp(-h / 16.0) / h;
      else if (kind == "square")
        a = h % 2 ? std::exp(-h / 14.0) / h : 0.0;
      else if (kind == "flute")
        a = h == 1 ? 1.0 : h == 2 ? 0.22 : h == 3 ? 0.07 : 0.0;
      else if (h == 1)
        a = 1.0;
      if (a == 0) continue;
      const long step = long(k) * h % length;
      long at = long(HashUnit(uint32_t(h), uint32_t(c), 31) * length) % length;
      for (int n = 0; n < length; ++n) {
        y[size_t(n)] += float(level * a) * sine[size_t(at)];
        at += step;
        if (at >= length) at -= length;
      }
    }
  }
  return y;
}

// The loop for a pitch: about `seconds` long, with a whole number of cycles and an even
// number of samples, the cycle count chosen so the pitch is off by the least.
void LoopSize(double pitch, double rate, double seconds, int& cycles, int& length) {
  const double period = rate / pitch;
  const int target = std::max(8, int(pitch * seconds));
  double best = 1e9;
  for (int k = target / 2; k <= target; ++k) {
    const int even = 2 * int(std::lround(k * period / 2));
    const double miss = std::fabs(even - k * period) / (k * period);
    if (miss < best) best = miss, cycles = k, length = even;
  }
}

void Normalise(std::vector<float>& y) {
  float peak = 1e-6f;
  for (float s : y) peak = std::max(peak, std::fabs(s));
  for (float& s : y) s /= peak;
}

} // namespace

bool InstrumentDecays(const std::string& kind) {
  return kind == "pluck" || kind == "bell" || kind == "bass";
}

InstrumentSample MakeInstrument(const std::string& kind, double pitch, double rate) {
  InstrumentSample out;
  if (kind == "pluck") {
    out.Data = Pluck(pitch, rate, 1.6, 0.35, 2.2, 3);
  } else if (kind == "bass") {
    out.Data = Pluck(pitch, rate, 1.8, 0.8, 3.0, 5);
    for (size_t n = 0; n < out.Data.size(); ++n)
      out.Data[n] += float(0.35 * std::exp(-double(n) / rate * 1.5) *
                           std::sin(2 * Pi * pitch * double(n) / rate));
  } else if (kind == "bell") {
    out.Data = Bell(pitch, rate, 2.6);
  }
  if (!out.Data.empty()) {
    Normalise(out.Data);
    // The last tenth fades so the end is silent wherever the decay has got to.
    const size_t n = out.Data.size(), fade = n / 10;
    for (size_t i = 0; i < fade; ++i) out.Data[n - 1 - i] *= float(i) / fade;
    if (n % 2) out.Data.push_back(0);
    return out;
  }
  int cycles = 0, length = 0;
  const double seconds = std::min(2.0, 216 / pitch);
  LoopSize(pitch, rate, kind == "pad" ? seconds : seconds / 2, cycles, length);
  std::vector<float> loop = Loop(kind, cycles, length, rate);
  Normalise(loop);
  // The attack plays once before the loop: a slow swell for the pad, a breath of noise
  // for the flute, a quick rise for the rest.
  const double rise = kind == "pad" ? 0.35 : kind == "flute" ? 0.04 : 0.006;
  for (int n = 0; n < length; ++n) {
    const double t = n / rate;
    double s = loop[size_t(n)] * std::min(1.0, t / rise);
    if (kind == "flute") s += 0.3 * Noise(size_t(n), 4) * std::exp(-t * 30);
    out.Data.push_back(float(s));
  }
  out.LoopStart = length;
  out.LoopLength = length;
  out.Data.insert(out.Data.end(), loop.begin(), loop.end());
  return out;
}

std::vector<float> MakeDrum(char kind, double rate) {
  const double seconds = kind == 'C' ? 1.6 : kind == 'H' ? 0.16 : kind == 'S' ? 0.35 : 0.55;
  const size_t total = size_t(seconds * rate);
  std::vector<float> y(total);
  double phase = 0, previous = 0;
  for (size_t n = 0; n < total; ++n) {
    const double t = n / rate, noise = Noise(n, uint32_t(kind));
    // High-passed noise: the difference of neighbours keeps the hiss, drops the rumble.
    const double hiss = noise - previous;
    previous = noise;
    double s = 0;
    switch (kind) {
    case 'K':
      phase += 2 * Pi * (48 + 110 * std::exp(-t * 28)) / rate;
      s = std::sin(phase) * std::exp(-t * 7) + 0.3 * noise * std::exp(-t * 400);
      break;
    case 'S':
      phase += 2 * Pi * (175 + 60 * std::exp(-t * 40)) / rate;
      s = 0.55 * std::sin(phase) * std::exp(-t * 22) + 0.6 * noise * std::exp(-t * 13);
      break;
    case 'H':
      s = 0.6 * hiss * std::exp(-t * 38);
      break;
    case 'C':
      s = (0.45 * hiss + 0.2 * noise) * std::exp(-t * 2.4) *
          (1 + 0.3 * std::sin(2 * Pi * 427 * t) * std::sin(2 * Pi * 1213 * t));
      break;
    default:
      phase += 2 * Pi * (95 + 70 * std::exp(-t * 18)) / rate;
      s = std::sin(phase) * std::exp(-t * 6) + 0.15 * noise * std::exp(-t * 60);
      break;
    }
    y[n] = float(s);
  }
  Normalise(y);
  if (total % 2) y.push_back(0);
  return y;
}
