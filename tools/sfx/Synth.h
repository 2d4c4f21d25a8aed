#pragma once
// Small, deterministic building blocks for synthesising the game's sounds: a seeded random
// source, oscillators, envelopes, filters, and buffers that wrap around so loops join seamlessly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// splitmix64: the same numbers on every machine and compiler.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hiExclusive) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiExclusive - lo)); }
  double Noise() { return Uniform() * 2.0 - 1.0; }
  // A child source for one part of a sound, so that adding a part leaves the others unchanged.
  Rng Fork(uint64_t salt) { return Rng(Next() ^ (salt * 0xD1B54A32D192ED03ull)); }

 private:
  uint64_t state_;
};

// Mono or stereo float samples. Mix() wraps around the end when `wrap` is set, which is how a
// looping clip gets the tails of its last notes at its start.
struct Buffer {
  int rate = 44100;
  int channels = 1;
  bool wrap = false;
  std::vector<float> data;  // interleaved

  Buffer() = default;
  Buffer(int sampleRate, double seconds, int ch = 1, bool wraps = false)
      : rate(sampleRate), channels(ch), wrap(wraps),
        data(static_cast<std::size_t>(std::llround(seconds * sampleRate)) * static_cast<std::size_t>(ch), 0.0f) {}
  std::size_t frames() const { return data.size() / static_cast<std::size_t>(channels); }
  double seconds() const { return static_cast<double>(frames()) / rate; }
  // Adds a mono signal starting at `start` seconds, panned -1 (left) .. 1 (right) on stereo.
  void Mix(const std::vector<float>& mono, double start, float gain = 1.0f, float pan = 0.0f);
  float Peak() const;
  void Scale(float g) {
    for (auto& s : data) s *= g;
  }
  void Normalize(float peak) {
    float p = Peak();
    if (p > 0) Scale(peak / p);
  }
};

// A signal being built, one sample per entry, at rate `rate`.
struct Signal {
  int rate;
  std::vector<float> s;
  Signal(int sampleRate, double seconds)
      : rate(sampleRate), s(static_cast<std::size_t>(std::max<long long>(0, std::llround(seconds * sampleRate))), 0.0f) {}
  std::size_t size() const { return s.size(); }
  double t(std::size_t i) const { return static_cast<double>(i) / rate; }
};

// ---- envelopes -----------------------------------------------------------------------------
inline double Decay(double t, double tau) { return t < 0 ? 0.0 : std::exp(-t / tau); }
// Linear attack to 1, then exponential decay.
inline double Percussive(double t, double attack, double tau) {
  if (t < 0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}
// Attack, hold at 1 until `release` starts, release to 0 (all linear).
double Gate(double t, double attack, double releaseStart, double release);

// ---- oscillators with a running phase (cycles, not radians) -------------------------------
struct Osc {
  double phase = 0;
  // Advances by `hz` and returns the new phase in [0, 1).
  double Step(double hz, int rate) {
    phase += hz / rate;
    phase -= std::floor(phase);
    return phase;
  }
};
double PolyBlep(double phase, double dt);  // band-limiting correction at a discontinuity
double Saw(Osc& o, double hz, int rate);
double Pulse(Osc& o, double hz, int rate, double width = 0.5);
inline double Sine(Osc& o, double hz, int rate) { return std::sin(kTwoPi * o.Step(hz, rate)); }
double Triangle(Osc& o, double hz, int rate);

// ---- filters ---------------------------------------------------------------------------------
// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double lastHz = -1, lastQ = -1, a1 = 0, a2 = 0, a3 = 0, k = 0;  // coefficients of the last cutoff
  struct Out {
    double low, band, high;
  };
  Out Step(double x, double cutoffHz, double q, int rate) {
    Tune(cutoffHz, q, rate);
    return Run(x);
  }
  // Sweeping filters tune at control rate (every few samples) and Run in between: tan() is costly.
  void Tune(double cutoffHz, double q, int rate);
  Out Run(double x);
  double Low(double x, double hz, double q, int rate) { return Step(x, hz, q, rate).low; }
  double Band(double x, double hz, double q, int rate) { return Step(x, hz, q, rate).band; }
  double High(double x, double hz, double q, int rate) { return Step(x, hz, q, rate).high; }
};
struct OnePole {
  double y = 0;
  double Low(double x, double hz, int rate) {
    double a = 1.0 - std::exp(-kTwoPi * hz / rate);
    y += a * (x - y);
    return y;
  }
  double High(double x, double hz, int rate) { return x - Low(x, hz, rate); }
};

// A bank of decaying sine partials (bells, metal, drums): {ratio to base, amplitude, decay s}.
struct Partial {
  double freq, amp, tau;
};
void AddPartials(Signal& sig, double start, const std::vector<Partial>& partials, double phaseSeed = 0);

// A spoken vowel-like voice: a glottal pulse train through three formant resonators, with breath.
struct VoiceShape {
  double f1, f2, f3;  // formant centres, Hz
};
struct VoiceLine {
  double seconds;
  double pitchStart, pitchEnd;          // Hz, glided exponentially
  VoiceShape vowelStart, vowelEnd;      // formants glided linearly
  double breath = 0.15;                 // noise in the source
  double roughness = 0.0;               // random pitch jitter (growl), 0..1
  double attack = 0.02, release = 0.08;
};
void AddVoice(Signal& sig, double start, const VoiceLine& line, Rng& rng, float gain = 1.0f);

inline double SoftClip(double x) { return std::tanh(x); }
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Joins the end of a buffer to its start with an equal-power crossfade of `fade` seconds and
// drops the faded tail, so that the result loops without a seam.
void CrossfadeLoop(std::vector<float>& mono, int rate, double fade);
// Fades the first and last `seconds` linearly (clips that must not click at their ends).
void FadeEnds(std::vector<float>& mono, int rate, double in, double out);

}  // namespace sfx
