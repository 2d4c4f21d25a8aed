/*
 * Builds sounds sample by sample: oscillators and noise feed filters and envelopes, and finished
 * mono notes are summed into a shared output buffer. Oscillators, filters and the random generator
 * carry state from one sample to the next, so a voice needs its own oscillators and filters, and
 * samples must be computed in time order. The additive and voice generators add onto what a signal
 * already holds, so several calls can be layered. Loop crossfading and end fades work in place on
 * a finished mono clip.
 */
#include "Synth.h"

#include <algorithm>

namespace sfx {

// With pan 0 the angle is a quarter of pi, so each side gets about 0.707 of the gain; a mono
// buffer ignores pan and takes the full gain. Samples are added without limiting, so levels are
// left to the caller.
void Buffer::Mix(const std::vector<float>& mono, double start, float gain, float pan) {
  const auto n = static_cast<long long>(frames());
  if (n == 0) return;
  const long long first = std::llround(start * rate);
  // Constant-power pan.
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
  const float gl = channels == 2 ? gain * static_cast<float>(std::cos(angle)) : gain;
  const float gr = gain * static_cast<float>(std::sin(angle));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    long long f = first + static_cast<long long>(i);
    if (wrap) {
      // The remainder keeps the sign of f, so a negative start needs n added: with n = 1000, frame
      // -3 becomes 997. The early return on an empty buffer also prevents division by zero here.
      f %= n;
      if (f < 0) f += n;
    } else if (f < 0 || f >= n) {
      continue;
    }
    const auto at = static_cast<std::size_t>(f) * static_cast<std::size_t>(channels);
    if (channels == 2) {
      data[at] += mono[i] * gl;
      data[at + 1] += mono[i] * gr;
    } else {
      data[at] += mono[i] * gl;
    }
  }
}

float Buffer::Peak() const {
  float p = 0;
  for (float s : data) p = std::max(p, std::abs(s));
  return p;
}

// Attack and release multiply, so a release that starts before the attack has finished fades from
// the level reached without a jump.
double Gate(double t, double attack, double releaseStart, double release) {
  if (t < 0) return 0.0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  if (t < releaseStart) return a;
  return release > 0 ? a * std::max(0.0, 1.0 - (t - releaseStart) / release) : 0.0;
}

// Correction for a step at the phase wrap, spread over one sample on either side to reduce
// aliasing. It nears +1 just before the wrap and is -1 at phase 0, so a saw falling from 1 to -1
// passes through 0 instead.
double PolyBlep(double phase, double dt) {
  if (phase < dt) {
    double x = phase / dt;
    return x + x - x * x - 1.0;
  }
  if (phase > 1.0 - dt) {
    double x = (phase - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

double Saw(Osc& o, double hz, int rate) {
  double dt = hz / rate;
  double p = o.Step(hz, rate);
  return 2.0 * p - 1.0 - PolyBlep(p, dt);
}

double Pulse(Osc& o, double hz, int rate, double width) {
  double dt = hz / rate;
  double p = o.Step(hz, rate);
  double v = p < width ? 1.0 : -1.0;
  v += PolyBlep(p, dt);
  // Shifts the phase so the falling edge at width lands on the wrap point, where the same
  // correction applies with opposite sign.
  double q = p - width;
  q -= std::floor(q);
  v -= PolyBlep(q, dt);
  return v;
}

double Triangle(Osc& o, double hz, int rate) {
  double p = o.Step(hz, rate);
  return 4.0 * std::abs(p - 0.5) - 1.0;
}

void Svf::Tune(double cutoffHz, double q, int rate) {
  // Skips the costly tangent when nothing changed. Retuning leaves ic1 and ic2 alone, so a sweep
  // carries on without restarting the filter.
  if (cutoffHz == lastHz && q == lastQ) return;
  lastHz = cutoffHz;
  lastQ = q;
  double g = std::tan(kPi * std::clamp(cutoffHz, 10.0, rate * 0.45) / rate);
  k = 1.0 / std::max(q, 0.05);
  a1 = 1.0 / (1.0 + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

Svf::Out Svf::Run(double x) {
  double v3 = x - ic2;
  double v1 = a1 * ic1 + a2 * v3;
  double v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0 * v1 - ic1;
  ic2 = 2.0 * v2 - ic2;
  return {v2, v1, x - k * v1 - v2};
}

void AddPartials(Signal& sig, double start, const std::vector<Partial>& partials, double phaseSeed) {
  for (std::size_t k = 0; k < partials.size(); ++k) {
    const Partial& p = partials[k];
    const double phase0 = phaseSeed * static_cast<double>(k + 1);
    for (std::size_t i = 0; i < sig.size(); ++i) {
      double t = sig.t(i) - start;
      if (t < 0) continue;
      double env = std::exp(-t / p.tau);
      // The envelope only decays, so once it is below 1e-4, after about 9.2 tau, the rest of this
      // partial can be skipped.
      if (env < 1e-4) break;
      sig.s[i] += static_cast<float>(p.amp * env * std::sin(kTwoPi * (p.freq * t + phase0)));
    }
  }
}

void AddVoice(Signal& sig, double start, const VoiceLine& line, Rng& rng, float gain) {
  Svf f1, f2, f3;
  OnePole tilt;
  double phase = 0;
  double jitter = 0;
  const auto first = static_cast<std::size_t>(std::max(0.0, start * sig.rate));
  const auto count = static_cast<std::size_t>(line.seconds * sig.rate);
  for (std::size_t n = 0; n < count && first + n < sig.size(); ++n) {
    const double t = static_cast<double>(n) / sig.rate;
    const double u = std::clamp(t / line.seconds, 0.0, 1.0);
    // Growl: the pitch wanders a little every few milliseconds.
    if (n % static_cast<std::size_t>(sig.rate / 200) == 0) jitter = rng.Noise() * line.roughness;
    // Interpolates by ratio, so the glide is even in musical terms: from 200 to 100 Hz, the
    // midpoint is about 141 Hz.
    const double pitch = line.pitchStart * std::pow(line.pitchEnd / line.pitchStart, u) * (1.0 + 0.08 * jitter);
    // Accumulating phase keeps the wave continuous while the pitch moves.
    phase += pitch / sig.rate;
    phase -= std::floor(phase);
    // Glottal pulse: a sharp closing edge every cycle, softened.
    double source = tilt.Low(1.0 - 2.0 * phase, 3500.0, sig.rate);
    source = source * (1.0 - line.breath) + rng.Noise() * line.breath;
    auto lerp = [u](double a, double b) { return a + (b - a) * u; };
    double y = f1.Band(source, lerp(line.vowelStart.f1, line.vowelEnd.f1), 8.0, sig.rate) * 1.0 +
               f2.Band(source, lerp(line.vowelStart.f2, line.vowelEnd.f2), 10.0, sig.rate) * 0.6 +
               f3.Band(source, lerp(line.vowelStart.f3, line.vowelEnd.f3), 12.0, sig.rate) * 0.3;
    double env = Gate(t, line.attack, line.seconds - line.release, line.release);
    sig.s[first + n] += static_cast<float>(gain * env * y);
  }
}

void CrossfadeLoop(std::vector<float>& mono, int rate, double fade) {
  const auto x = static_cast<std::size_t>(fade * rate);
  // Clips too short to hold two separate fades are left unchanged.
  if (x == 0 || mono.size() <= 2 * x) return;
  const std::size_t loopLen = mono.size() - x;
  for (std::size_t i = 0; i < x; ++i) {
    double u = (static_cast<double>(i) + 0.5) / static_cast<double>(x);
    double in = std::sin(u * kPi / 2.0), out = std::cos(u * kPi / 2.0);
    // Blends the tail into the head. The kept part ends just before loopLen, and the new start
    // opens with nearly the old sample at loopLen, so the repeat continues smoothly. The clip gets
    // shorter by x samples.
    mono[i] = static_cast<float>(mono[i] * in + mono[loopLen + i] * out);
  }
  mono.resize(loopLen);
}

// The outermost samples become exactly 0. On a clip shorter than both fades together, the ramps
// overlap and multiply.
void FadeEnds(std::vector<float>& mono, int rate, double in, double out) {
  const auto a = static_cast<std::size_t>(in * rate), b = static_cast<std::size_t>(out * rate);
  for (std::size_t i = 0; i < a && i < mono.size(); ++i) mono[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (std::size_t i = 0; i < b && i < mono.size(); ++i)
    mono[mono.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(b);
}

}  // namespace sfx
