// Synthesised instruments of the music: plucked strings (Karplus-Strong), bells of
// inharmonic partials, pads of detuned saws, and drums of noise and falling pitch. The
// modules carry them as samples; the recordings play them note by note.
#pragma once

#include <string>
#include <vector>

// One note of an instrument, rendered at a sample rate. A decaying instrument has no loop;
// a sustained one has an attack followed by a loop that repeats its waveform exactly.
struct InstrumentSample {
  std::vector<float> Data; // -1..1
  int LoopStart = -1;      // -1: no loop
  int LoopLength = 0;
};

// True for the instruments that ring out by themselves (pluck, bell, bass).
bool InstrumentDecays(const std::string& kind);

// The instrument `kind` sounding at `pitch` Hz, rendered at `rate` samples a second.
// Unknown kinds are a plain sine. The same arguments always give the same samples.
InstrumentSample MakeInstrument(const std::string& kind, double pitch, double rate);

// A drum hit (K kick, S snare, H hat, C crash, T tom) rendered at `rate`, until it dies away.
std::vector<float> MakeDrum(char kind, double rate);
