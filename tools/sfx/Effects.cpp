// Sound effects: vehicle, weapons, impacts, pickups, enemies' voices and steps, the interface.
#include <algorithm>

#include "Clips.h"

namespace sfx {

namespace {

// Turns a mono signal into a finished clip whose length follows from its sample count. The length
// passes through seconds as a double, so the copy is limited to the shorter of the two sizes in
// case rounding makes them differ. Looping recipes pass `wraps` as true.
Buffer ToBuffer(const std::vector<float>& mono, float peak, bool wraps = false) {
  Buffer b(kRate, static_cast<double>(mono.size()) / kRate, 1, wraps);
  std::copy(mono.begin(), mono.begin() + static_cast<long>(std::min(mono.size(), b.data.size())), b.data.begin());
  // The final level is set here by `peak`, so the gains inside a recipe mostly decide how its
  // layers balance against each other.
  b.Normalize(peak);
  return b;
}

// A one-shot clip: faded out over its last `fade` seconds so that its end never clicks.
Buffer OneShot(Signal& sig, double fade, float peak) {
  // The start gets no fade, because it would blunt the attack that shots and hits depend on. The
  // signal is changed in place.
  FadeEnds(sig.s, kRate, 0, fade);
  return ToBuffer(sig.s, peak);
}

// Noise that loops: `seconds` long, band-passed at `hz`, seam hidden by a crossfade.
std::vector<float> LoopedNoise(Rng& rng, double seconds, double hz, double q) {
  // The extra 0.08 s is the overlap that the crossfade uses up: 1 s of loop is rendered as 1.08 s.
  Signal sig(kRate, seconds + 0.08);
  Svf f;
  for (auto& s : sig.s) s = static_cast<float>(f.Band(rng.Noise(), hz, q, kRate));
  CrossfadeLoop(sig.s, kRate, 0.08);
  return sig.s;
}

// Stops at the end of the shorter vector, so `dst` keeps its length and a longer `src` is cut off.
void AddInto(std::vector<float>& dst, const std::vector<float>& src, double gain) {
  for (std::size_t i = 0; i < dst.size() && i < src.size(); ++i) dst[i] += static_cast<float>(src[i] * gain);
}

// The shared loop of the struck sounds below: from `start`, `gain` times a percussive envelope
// times `sample(t)`, stopping once the envelope has died away (but never before `settle` s, while
// it may still be rising).
template <class Sample>
void AddStruck(Signal& sig, double start, double attack, double tau, double settle, double gain, Sample&& sample) {
  // A start of 0.5 s begins at sample 22050. A negative start begins at sample 0 with the envelope
  // already partly run, and a start beyond the end adds nothing.
  for (std::size_t i = static_cast<std::size_t>(std::max(0.0, start * kRate)); i < sig.size(); ++i) {
    double t = sig.t(i) - start;
    double env = Percussive(t, attack, tau);
    // The limit of 1e-4 is 80 dB below full level. Leaving early also ends the calls to `sample`,
    // so for noise layers a change of `tau` changes how many random numbers are drawn and thereby
    // alters the layers that follow.
    if (t > settle && env < 1e-4) break;
    sig.s[i] += static_cast<float>(gain * env * sample(t));
  }
}

// Filtered noise burst: band-passed at `hz` (sweeping toward `sweepTo` if given), percussive.
void AddNoiseBurst(Signal& sig, Rng& rng, double start, double hz, double q, double attack, double tau,
                   double gain, double sweepTo = 0) {
  // The filter is local, so overlapping bursts do not disturb each other's state.
  Svf f;
  AddStruck(sig, start, attack, tau, attack, gain, [&](double t) {
    // The glide is geometric, in equal musical steps, and holds at `sweepTo` from 5 tau on. For
    // 880 to 176 Hz with a tau of 0.024 s, it passes about 394 Hz at 0.06 s and arrives at 0.12 s.
    // A `sweepTo` of 0 means a fixed band.
    double cutoff = sweepTo > 0 ? hz * std::pow(sweepTo / hz, std::min(1.0, t / (5 * tau))) : hz;
    return f.Band(rng.Noise(), cutoff, q, kRate);
  });
}

// A low thump: a sine whose pitch drops from `from` toward `to`.
void AddThump(Signal& sig, double start, double from, double to, double tau, double gain) {
  // The oscillator carries its phase from sample to sample, so the pitch can fall without jumps in
  // the wave.
  Osc o;
  // The pitch drops with half the time constant of the loudness, so most of the fall is heard
  // while the thump is still strong. From 170 to 55 Hz with a tau of 0.04 s, it is near 97 Hz
  // after 0.02 s.
  AddStruck(sig, start, 0.002, tau, 0.01, gain,
            [&](double t) { return Sine(o, to + (from - to) * std::exp(-t / (tau * 0.5)), kRate); });
}

// A noise tail that darkens as it fades: the surroundings answering a shot or a blast.
void AddTail(Signal& sig, Rng& rng, double start, double tau, double fromHz, double toHz, double gain) {
  Svf f;
  // The cutoff closes along with the level: from 3500 toward 250 Hz it is at about 1446 Hz after
  // one tau.
  AddStruck(sig, start, 0.008, tau, 0.01, gain,
            [&](double t) { return f.Low(rng.Noise(), toHz + (fromHz - toHz) * std::exp(-t / tau), 0.7, kRate); });
}

// One gun report: crack, body, thump and tail. `size` 0.5 (light) .. 2 (shotgun).
void AddGunshot(Signal& sig, Rng& rng, double start, double size, double crackHz) {
  // `size` stretches the decay of all four layers but raises the gain of the tail alone; the
  // brightness comes from `crackHz`. At size 0.8 the tail has a tau of 0.064 s and a gain of 0.24,
  // at size 2 it has 0.16 s and 0.6.
  AddNoiseBurst(sig, rng, start, crackHz, 1.2, 0.0005, 0.010 * size, 1.0);
  AddNoiseBurst(sig, rng, start, crackHz * 0.4, 0.7, 0.001, 0.03 * size, 0.9, crackHz * 0.08);
  AddThump(sig, start, 170, 55, 0.04 * size, 0.7);
  AddTail(sig, rng, start + 0.004, 0.08 * size, 3500, 250, 0.3 * size);
}

// A metallic strike: inharmonic partials of a struck plate, plus the tick of the hit.
void AddMetal(Signal& sig, Rng& rng, double start, double base, double tau, double gain) {
  // Higher partials are quieter and die sooner: the seventh has a quarter of the gain and tau /
  // 2.8. With the 2 % detuning, a base of 4600 Hz, the highest used here, puts it at up to 21067
  // Hz, just under half the sample rate of 44100.
  static const double ratios[] = {1.0, 1.59, 2.14, 2.65, 3.16, 3.91, 4.49};
  std::vector<Partial> parts;
  for (std::size_t k = 0; k < std::size(ratios); ++k)
    parts.push_back({base * ratios[k] * rng.Range(0.98, 1.02), gain / (1.0 + 0.5 * static_cast<double>(k)),
                     tau / (1.0 + 0.3 * static_cast<double>(k))});
  AddPartials(sig, start, parts, rng.Uniform());
  AddNoiseBurst(sig, rng, start, 5000, 0.8, 0.0003, 0.003, gain * 1.2);
}

// ---- vehicle -------------------------------------------------------------------------------

Recipe EngineLoop() {
  return {"engine_loop", "engine drone loop, 1 s: 55 Hz firing pulses through exhaust resonances (190 Hz, 900 Hz rasp)",
          [](Rng& rng) {
            // Periodic pulses through short-memory filters, rendered twice so that the kept second
            // pass starts from a steady state: the loop joins without a seam.
            const int firings = 55;  // per second
            // One strength per firing, drawn once and reused in both passes, so the slight
            // unevenness repeats exactly with the loop.
            std::vector<double> amp(firings);
            for (auto& a : amp) a = rng.Range(0.75, 1.0);
            Signal sig(kRate, 1.0);
            Svf body, rasp;
            OnePole low;
            // The grit has a random stream of its own, apart from the one that gives the firing
            // strengths.
            Rng grit = rng.Fork(1);
            for (int pass = 0; pass < 2; ++pass) {
              for (std::size_t i = 0; i < sig.size(); ++i) {
                double t = sig.t(i);
                double cyc = t * firings;
                auto k = static_cast<std::size_t>(cyc) % firings;
                // Seconds since the current firing. At t = 0.5 the cycle count is 27.5, so this is
                // firing 27 and 0.5 / 55 = 0.0091 s into it. A full period is 18.2 ms, by which
                // time the pulse below has dropped to under a thousandth.
                double within = (cyc - std::floor(cyc)) / firings;
                double pulse = amp[k] * std::exp(-within / 0.0025);
                // The noise is multiplied by the pulse, so the rasp comes in bursts with the
                // firings. The two sines run at 55 and 110 whole cycles in the 1 s loop and so
                // meet themselves at the seam.
                double y = body.Band(pulse, 190.0, 3.0, kRate) * 1.4 + rasp.Band(grit.Noise() * pulse, 900.0, 1.2, kRate) * 0.6 +
                           0.35 * std::sin(kTwoPi * firings * t) + 0.2 * std::sin(kTwoPi * firings * 2 * t + 1.0);
                // The low-pass has to follow the soft clipping, since it tames the harmonics the
                // clipping adds.
                y = low.Low(SoftClip(2.0 * y), 2200.0, kRate);
                if (pass == 1) sig.s[i] = static_cast<float>(y);
              }
            }
            return ToBuffer(sig.s, 0.8f, true);
          }};
}

Recipe TurboWhine() {
  return {"turbo_whine", "turbo whistle loop, 1 s: 2.2 kHz tone with vibrato, its octave, and air hiss around 3.5 kHz",
          [](Rng& rng) {
            Signal sig(kRate, 1.0);
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              // Whole numbers of cycles and of vibrato periods per second: periodic by itself.
              double vib = std::sin(kTwoPi * 6.0 * t);
              // The vibrato is added to the phase: 3 radians at 6 Hz swing the tone by 3 * 6 = 18
              // Hz, from 2182 to 2218 Hz. The octave uses 6 radians so that it stays exactly twice
              // the main tone.
              sig.s[i] = static_cast<float>(std::sin(kTwoPi * 2200.0 * t + 3.0 * vib) * 0.7 +
                                            std::sin(kTwoPi * 4400.0 * t + 6.0 * vib) * 0.2 +
                                            std::sin(kTwoPi * 1100.0 * t) * 0.12);
            }
            // Noise does not repeat by itself, so the hiss arrives as a loop of the same 1 s
            // length as the tones.
            AddInto(sig.s, LoopedNoise(rng, 1.0, 3500.0, 1.0), 0.5);
            return ToBuffer(sig.s, 0.7f, true);
          }};
}

// ---- weapons -------------------------------------------------------------------------------

Recipe MgShot() {
  return {"mg_shot", "machine-gun shot, 0.25 s: sharp crack, short body and thump", [](Rng& rng) {
            Signal sig(kRate, 0.25);
            AddGunshot(sig, rng, 0.0, 0.8, 2200);
            return OneShot(sig, 0.02, 0.9f);
          }};
}

Recipe MgLoop() {
  return {"mg_loop", "machine-gun fire loop, 1.2 s: 12 shots at 10 per second with spent-case clinks", [](Rng& rng) {
            // Shots start 0.1 s apart but are 0.3 s long, so they overlap. The last starts at 1.1
            // s and runs 0.2 s past the end, which is why the buffer is made to wrap: that rest
            // belongs under the first shots of the next round.
            Buffer b(kRate, 1.2, 1, true);
            for (int k = 0; k < 12; ++k) {
              Signal shot(kRate, 0.3);
              AddGunshot(shot, rng, 0.0, rng.Range(0.7, 0.85), rng.Range(1900, 2500));
              // Shots 1, 4, 7 and 10 get a clink, 0.12 s after the shot itself.
              if (k % 3 == 1) AddMetal(shot, rng, 0.12, rng.Range(3800, 4600), 0.03, 0.08);
              b.Mix(shot.s, k * 0.1, static_cast<float>(rng.Range(0.85, 1.0)));
            }
            // Normalised once after the mix, so the differences in level between the shots are
            // kept.
            b.Normalize(0.9f);
            return b;
          }};
}

Recipe ShotgunShot() {
  return {"shotgun_shot", "shotgun blast, 0.9 s: wide boom with a long tail, pump clack at 0.5 s", [](Rng& rng) {
            Signal sig(kRate, 0.9);
            AddGunshot(sig, rng, 0.0, 2.0, 1600);
            // A second, deeper thump lasts longer than the one inside AddGunshot, whose tau at
            // size 2 is 0.08 s, and gives the blast its weight.
            AddThump(sig, 0.0, 120, 40, 0.12, 0.8);
            // Pump action: two clacks.
            AddNoiseBurst(sig, rng, 0.50, 2800, 3.0, 0.0005, 0.008, 0.25);
            // Each clack is a noise burst with a faint metal ring at the same moment; the second,
            // 0.12 s later, is lower and slightly louder.
            AddMetal(sig, rng, 0.50, 1400, 0.02, 0.05);
            AddNoiseBurst(sig, rng, 0.62, 2300, 3.0, 0.0005, 0.010, 0.3);
            AddMetal(sig, rng, 0.62, 1200, 0.03, 0.06);
            return OneShot(sig, 0.05, 0.95f);
          }};
}

Recipe CarbineShot() {
  return {"carbine_shot", "carbine shot, 0.5 s: bright crack (3 kHz) and a short ringing tail", [](Rng& rng) {
            Signal sig(kRate, 0.5);
            AddGunshot(sig, rng, 0.0, 1.2, 3000);
            // A very short burst above the 3 kHz crack, gone within a few hundredths of a second,
            // sharpens the attack.
            AddNoiseBurst(sig, rng, 0.0, 6000, 2.0, 0.0003, 0.006, 0.6);
            AddTail(sig, rng, 0.06, 0.12, 2000, 400, 0.12);  // slap back from the surroundings
            return OneShot(sig, 0.04, 0.9f);
          }};
}

Recipe RocketShot() {
  return {"rocket_shot", "rocket launch, 1.2 s: ignition pop, then a rising and falling whoosh with rumble", [](Rng& rng) {
            Signal sig(kRate, 1.2);
            AddThump(sig, 0.0, 200, 60, 0.05, 0.7);
            AddNoiseBurst(sig, rng, 0.0, 1500, 1.0, 0.001, 0.02, 0.8);
            Svf band, low;
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              double u = t / 1.2;
              // The gate begins to close at 0.35 s and takes 0.85 s, which ends at the clip's 1.2
              // s; that is why this recipe needs no OneShot fade.
              double env = Gate(t, 0.08, 0.35, 0.85) * (1.0 - 0.3 * u);
              // The band climbs from 500 to 2300 Hz at about 0.43 s and is back at 500 by 0.86 s.
              // Without the limit of 1.0 the sine would turn negative after that and drive the
              // frequency below zero.
              double hz = 500.0 + 1800.0 * std::sin(kPi * std::min(1.0, u * 1.4));
              double n = rng.Noise();
              // Both filters are fed the same noise sample, so the whoosh and the rumble move as
              // one sound.
              sig.s[i] += static_cast<float>(env * (band.Band(n, hz, 1.5, kRate) * 0.9 + low.Low(n, 180.0, 0.7, kRate) * 0.6));
            }
            return ToBuffer(sig.s, 0.9f);
          }};
}

Recipe EnemyShot() {
  return {"enemy_shot", "enemy rifle shot, 0.35 s: lighter, thinner crack than the carbine", [](Rng& rng) {
            Signal sig(kRate, 0.35);
            AddGunshot(sig, rng, 0.0, 0.7, 2600);
            return OneShot(sig, 0.03, 0.8f);
          }};
}

Recipe FlameLoop() {
  return {"flame_loop", "flamethrower roar loop, 2 s: low rumbling noise, a breathing 700 Hz roar, crackles and hiss",
          [](Rng& rng) {
            const double len = 2.0, fade = 0.1;
            Signal sig(kRate, len + fade);
            Svf roar, rumble, hiss, crackle;
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              // Swings between 0.5 and 1.1 at most and drives both the level and the roar's pitch,
              // from 350 to 770 Hz. The 3.7 Hz part makes 7.4 cycles in 2 s, so it does not close
              // on itself and relies on the crossfade below.
              double breathe = 0.8 + 0.2 * std::sin(kTwoPi * 1.5 * t) + 0.1 * std::sin(kTwoPi * 3.7 * t);
              double n = rng.Noise();
              double y = roar.Band(n, 700.0 * breathe, 0.8, kRate) * 1.0 + rumble.Low(n, 160.0, 0.7, kRate) * 1.2 +
                         hiss.High(n, 5000.0, 0.7, kRate) * 0.12;
              // Crackles: sparse clicks through a bright resonance.
              double click = rng.Uniform() < 0.0015 ? rng.Noise() * 8.0 : 0.0;
              // At a chance of 0.0015 per sample, about 66 clicks fall in a second. The filter
              // runs on the zeros between them as well, which lets each click ring out.
              y += crackle.Band(click, 2500.0, 3.0, kRate) * 0.5;
              sig.s[i] = static_cast<float>(breathe * y);
            }
            CrossfadeLoop(sig.s, kRate, fade);
            return ToBuffer(sig.s, 0.8f, true);
          }};
}

// ---- impacts and hits --------------------------------------------------------------------

Recipe BulletImpact(int variant) {
  // The recipe is run after this function has returned, so the lambda keeps `variant` by value.
  // Variant 3 is the ricochet; 1 and 2 differ in the pitch of the ring.
  return {"bullet_impact_" + std::to_string(variant),
          variant == 3 ? "ricochet, 0.45 s: metal ping and a whining glide from 3.2 to 1.6 kHz"
                       : "bullet on metal, 0.25 s: tick, bright inharmonic ring around " +
                             std::to_string(variant == 1 ? 1800 : 2400) + " Hz",
          [variant](Rng& rng) {
            Signal sig(kRate, variant == 3 ? 0.45 : 0.25);
            AddNoiseBurst(sig, rng, 0.0, 3000, 0.7, 0.0003, 0.004, 1.0);
            AddMetal(sig, rng, 0.0, variant == 1 ? 1800 : 2400, 0.05, 0.35);
            AddNoiseBurst(sig, rng, 0.0, 800, 0.7, 0.001, 0.01, 0.4);  // dull part of the hit
            if (variant == 3) {
              Osc o;
              for (std::size_t i = 0; i < sig.size(); ++i) {
                // The glide starts 10 ms late so that the tick of the hit is heard first; earlier
                // samples are skipped and leave the oscillator untouched.
                double t = sig.t(i) - 0.01;
                if (t < 0) continue;
                // The pitch halves every 0.4 s, from 3200 to 1600 Hz. The gate closes at 0.42 s,
                // just before the clip ends.
                double hz = 3200.0 * std::pow(0.5, t / 0.4);
                sig.s[i] += static_cast<float>(0.35 * Gate(t, 0.02, 0.2, 0.22) * Sine(o, hz, kRate));
              }
            }
            return OneShot(sig, 0.03, 0.8f);
          }};
}

Recipe Explosion() {
  return {"explosion", "explosion, 3 s: blast crack, 40 Hz boom, darkening rumble and falling debris", [](Rng& rng) {
            Signal sig(kRate, 3.0);
            AddNoiseBurst(sig, rng, 0.0, 2500, 0.6, 0.001, 0.03, 1.0);
            AddThump(sig, 0.0, 90, 32, 0.35, 1.2);
            Svf low;
            OnePole brown;
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              double env = Percussive(t, 0.015, 0.6);
              // The cutoff sinks from 3120 toward 120 Hz, so the blast begins bright and turns
              // into a rumble.
              double hz = 120.0 + 3000.0 * std::exp(-t / 0.25);
              // Low-passed noise, raised to make up for what the filter takes away, carries the
              // body; a little fresh white noise keeps some edge. That takes two random draws per
              // sample.
              double n = brown.Low(rng.Noise(), 400.0, kRate) * 4.0 + rng.Noise() * 0.3;
              sig.s[i] += static_cast<float>(env * SoftClip(1.5 * low.Low(n, hz, 0.8, kRate)));
            }
            // Debris: small hits scattered over the first second and a half, thinning out.
            for (int k = 0; k < 28; ++k) {
              // The power of 1.5 crowds the hits toward the start: a draw of 0.5 gives 0.645 s,
              // not the midpoint of 0.85. The times stay between 0.15 and 1.55 s, so the factor
              // (1.6 - at) below stays positive while later debris grows quieter.
              double at = 0.15 + 1.4 * std::pow(rng.Uniform(), 1.5);
              AddNoiseBurst(sig, rng, at, rng.Range(1200, 4000), 2.0, 0.0005, rng.Range(0.005, 0.02),
                            rng.Range(0.05, 0.2) * (1.6 - at));
            }
            return OneShot(sig, 0.2, 0.95f);
          }};
}

Recipe CarHit() {
  return {"car_hit", "car collision, 0.8 s: heavy thud, crunching sheet metal and a rattling ring-out", [](Rng& rng) {
            Signal sig(kRate, 0.8);
            AddThump(sig, 0.0, 110, 50, 0.09, 1.0);
            // Nine bursts of random pitch and length start within 0.16 s, close enough to merge
            // into one crunch.
            for (int k = 0; k < 9; ++k)
              AddNoiseBurst(sig, rng, rng.Range(0.0, 0.16), rng.Range(700, 3000), 1.5, 0.001, rng.Range(0.01, 0.04),
                            rng.Range(0.3, 0.7));
            AddMetal(sig, rng, 0.0, 310, 0.25, 0.25);
            // The second, higher plate starts 50 ms after the first, so the ring-out sounds like
            // several parts shaking.
            AddMetal(sig, rng, 0.05, 520, 0.15, 0.15);
            return OneShot(sig, 0.08, 0.95f);
          }};
}

Recipe PlayerHit() {
  return {"player_hit", "enemy blow on the car, 0.4 s: dull metallic clank on a thump", [](Rng& rng) {
            Signal sig(kRate, 0.4);
            AddThump(sig, 0.0, 140, 70, 0.05, 0.9);
            AddNoiseBurst(sig, rng, 0.0, 1200, 1.0, 0.001, 0.02, 0.6);
            AddMetal(sig, rng, 0.0, 620, 0.09, 0.3);
            return OneShot(sig, 0.05, 0.85f);
          }};
}

Recipe BarrelHit() {
  return {"barrel_hit", "struck oil barrel, 1 s: hollow metal bong (110 Hz drum modes) with a knock", [](Rng& rng) {
            Signal sig(kRate, 1.0);
            // The entries are frequency, gain and decay. Higher modes are weaker and shorter,
            // which leaves the 110 Hz mode ringing at the end.
            AddPartials(sig, 0.0,
                        {{110, 0.8, 0.45}, {176, 0.55, 0.35}, {253, 0.4, 0.28}, {341, 0.3, 0.2}, {462, 0.2, 0.15},
                         {611, 0.12, 0.1}},
                        rng.Uniform());
            AddThump(sig, 0.0, 90, 60, 0.06, 0.5);
            AddNoiseBurst(sig, rng, 0.0, 1500, 1.0, 0.0005, 0.006, 0.6);
            return OneShot(sig, 0.1, 0.85f);
          }};
}

// ---- pickups, gate, interface ------------------------------------------------------------

Recipe CratePickup() {
  return {"crate_pickup", "pickup chime, 0.7 s: bell arpeggio C6 E6 G6 C7", [](Rng& rng) {
            Signal sig(kRate, 0.7);
            const double notes[] = {84, 88, 91, 96};
            for (int k = 0; k < 4; ++k) {
              double f = MidiHz(notes[k]);
              // Notes start 70 ms apart and ring on over each other. The partial at 2.76 times the
              // pitch is not a harmonic and gives the bell its metallic colour.
              AddPartials(sig, 0.07 * k, {{f, 0.5, 0.25}, {f * 2.0, 0.15, 0.12}, {f * 2.76, 0.1, 0.08}}, rng.Uniform());
            }
            return OneShot(sig, 0.08, 0.7f);
          }};
}

// A health pickup, heard apart from the ammunition chime: a warm rising fifth on softer bells.
Recipe HealthPickup() {
  return {"health_pickup", "health pickup, 0.8 s: soft rising bells G5 D6 G6", [](Rng& rng) {
            Signal sig(kRate, 0.8);
            const double notes[] = {79, 86, 91};
            for (int k = 0; k < 3; ++k) {
              double f = MidiHz(notes[k]);
              // Without the inharmonic partial of the crate chime, and with a longer decay on the
              // main tone, the bells sound rounder.
              AddPartials(sig, 0.09 * k, {{f, 0.45, 0.35}, {f * 2.0, 0.1, 0.2}}, rng.Uniform());
            }
            return OneShot(sig, 0.1, 0.65f);
          }};
}

Recipe GateMotor() {
  return {"gate_motor", "gate motor, 2.5 s: 50 Hz motor hum, gear clicks at 14 per second, chain rattle", [](Rng& rng) {
            Signal sig(kRate, 2.5);
            Svf rattle, chain;
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              double hum = std::sin(kTwoPi * 50 * t) * 0.4 + std::sin(kTwoPi * 100 * t) * 0.3 + std::sin(kTwoPi * 150 * t) * 0.15;
              // The position within the current gear click, from 0 up to 1. The decay of 0.01 on
              // the next line is therefore a share of the 71 ms period, about 0.7 ms.
              double tooth = std::fmod(t * 14.0, 1.0);
              double click = std::exp(-tooth / 0.01) * rng.Noise();
              sig.s[i] = static_cast<float>(SoftClip(hum * 1.5) * 0.5 + rattle.Band(click, 2000, 2.0, kRate) * 1.5 +
                                            chain.Band(rng.Noise(), 3000, 1.5, kRate) * 0.06);
            }
            FadeEnds(sig.s, kRate, 0.15, 0.15);  // heard backward too: both ends fade
            return ToBuffer(sig.s, 0.6f);
          }};
}

Recipe UiClick() {
  return {"ui_click", "button click, 0.06 s: short 1.8 kHz blip with a tick", [](Rng& rng) {
            Signal sig(kRate, 0.06);
            AddPartials(sig, 0.0, {{1800, 0.6, 0.008}, {3600, 0.2, 0.004}});
            AddNoiseBurst(sig, rng, 0.0, 5000, 1.0, 0.0002, 0.001, 0.4);
            return OneShot(sig, 0.01, 0.6f);
          }};
}

Recipe GameOver() {
  return {"game_over", "game-over sting, 3 s: falling brassy G4 F#4 F4, a long wavering E4, low drum hit", [](Rng& rng) {
            Signal sig(kRate, 3.0);
            const double notes[] = {67, 66, 65, 64};
            // The first three notes last 0.33 s and start 0.35 s apart, leaving 20 ms between
            // them. The fourth ends at 1.05 + 1.8 = 2.85 s, inside the 3 s clip.
            const double starts[] = {0.0, 0.35, 0.7, 1.05};
            const double lens[] = {0.33, 0.33, 0.33, 1.8};
            for (int k = 0; k < 4; ++k) {
              // New oscillators and a new filter for each note, so none inherits phase or ringing
              // from the one before.
              Osc a, b;
              Svf f;
              double f0 = MidiHz(notes[k]);
              for (std::size_t i = 0; i < sig.size(); ++i) {
                double t = sig.t(i) - starts[k];
                if (t < 0) continue;
                if (t > lens[k]) break;
                // Only the last note wavers, by 1.2 % at 5 Hz, and the wavering grows in over its
                // first 0.4 s.
                double vib = k == 3 ? 1.0 + 0.012 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t / 0.4) : 1.0;
                double env = Gate(t, 0.03, lens[k] - 0.12, 0.12);
                double wah = 600.0 + 1800.0 * env;  // brass opens as it swells
                // The second saw is 0.4 % sharp, which on E4 at about 330 Hz beats roughly 1.3
                // times a second and thickens the tone.
                double y = Saw(a, f0 * vib, kRate) + 0.6 * Saw(b, f0 * vib * 1.004, kRate);
                sig.s[i] += static_cast<float>(0.4 * env * f.Low(y, wah, 1.2, kRate));
              }
            }
            AddThump(sig, 1.05, 80, 45, 0.4, 0.8);
            AddTail(sig, rng, 1.05, 0.3, 1500, 150, 0.2);
            return OneShot(sig, 0.2, 0.85f);
          }};
}

// ---- enemies -------------------------------------------------------------------------------

Recipe EnemySteps() {
  return {"enemy_steps", "running footsteps loop, 0.8 s: two steps on gravel (thud plus gritty scuff)", [](Rng& rng) {
            Buffer b(kRate, 0.8, 1, true);
            for (int k = 0; k < 2; ++k) {
              Signal step(kRate, 0.2);
              AddThump(step, 0.0, 120, 70, 0.03, 0.8);
              AddNoiseBurst(step, rng, 0.0, 400, 0.8, 0.002, 0.025, 0.9);
              for (int g = 0; g < 6; ++g)
                AddNoiseBurst(step, rng, rng.Range(0.0, 0.07), rng.Range(2500, 5000), 2.0, 0.001, 0.006,
                              rng.Range(0.1, 0.3));
              // The steps lie at 0 and 0.4 s, so the spacing stays even across the 0.8 s loop
              // point. The second is a little quieter so that the two do not sound identical.
              b.Mix(step.s, 0.4 * k, k == 0 ? 1.0f : 0.9f);
            }
            b.Normalize(0.6f);
            return b;
          }};
}

// Gives the three formant frequencies of a vowel in Hz, lowest first. A letter not listed gets a
// neutral middle setting, so a mistyped one still makes a sound.
VoiceShape Vowel(char v) {
  switch (v) {
    case 'a': return {800, 1200, 2700};   // "ah"
    case 'u': return {640, 1190, 2390};   // "uh"
    case 'e': return {530, 1850, 2500};   // "eh"
    case 'i': return {300, 2250, 3000};   // "ee"
    case 'o': return {500, 850, 2500};    // "oh"
    default: return {600, 1300, 2600};
  }
}

Recipe EnemyAttack() {
  return {"enemy_attack", "melee attack, 0.5 s: a swishing swing and a short shouted \"hah!\"", [](Rng& rng) {
            Signal sig(kRate, 0.5);
            Svf swish;
            for (std::size_t i = 0; i < sig.size(); ++i) {
              double t = sig.t(i);
              // A bell curve centred on 0.18 s. At 0.24 s it has fallen to 0.37, which also brings
              // the band on the next line down from 2100 to about 962 Hz, so loudness and pitch
              // rise and fall together.
              double env = std::exp(-std::pow((t - 0.18) / 0.06, 2.0));
              double hz = 300.0 + 1800.0 * env;
              sig.s[i] += static_cast<float>(0.8 * env * swish.Band(rng.Noise(), hz, 2.0, kRate));
            }
            // Lasts 0.22 s while the pitch falls from 190 to 150 Hz and the mouth moves from
            // \"ah\" to \"uh\". Starting at 0.05 s, it overlaps the peak of the swing.
            VoiceLine hah{0.22, 190, 150, Vowel('a'), Vowel('u'), 0.35, 0.3, 0.01, 0.07};
            AddVoice(sig, 0.05, hah, rng, 0.9f);
            return ToBuffer(sig.s, 0.85f);
          }};
}

Recipe EnemyHit(int variant) {
  // Entry 0 is a filler so that variants count from 1. `variant` indexes both tables unchecked and
  // must be 1 to 3.
  const double pitch[] = {0, 165, 140, 185};
  const double len[] = {0, 0.28, 0.34, 0.24};
  // std::to_string writes six decimals, so \"0.280000\" is cut to \"0.28\" for the listing.
  return {"enemy_hit_" + std::to_string(variant), "pained grunt \"uh!\", " + std::to_string(len[variant]).substr(0, 4) + " s",
          [pitch = pitch[variant], len = len[variant]](Rng& rng) {
            Signal sig(kRate, len + 0.02);
            // The grunt falls from 15 % above the variant's pitch to 20 % below it: for 165 Hz,
            // from about 190 to 132.
            VoiceLine uh{len, pitch * 1.15, pitch * 0.8, Vowel('u'), Vowel('o'), 0.25, 0.35, 0.008, 0.1};
            AddVoice(sig, 0.0, uh, rng);
            return ToBuffer(sig.s, 0.8f);
          }};
}

Recipe EnemyDeath(int variant) {
  return {"enemy_death_" + std::to_string(variant),
          variant == 1 ? "death cry \"aaargh\", 1.1 s: falling pitch with a growl" : "death groan \"ohhh\", 1.3 s: low, falling, fading",
          [variant](Rng& rng) {
            // The clip is 0.05 s longer than the cry in both variants, so the voice can end before
            // the samples do.
            Signal sig(kRate, variant == 1 ? 1.15 : 1.35);
            VoiceLine cry = variant == 1 ? VoiceLine{1.1, 230, 95, Vowel('a'), Vowel('u'), 0.3, 0.6, 0.03, 0.45}
                                         : VoiceLine{1.3, 150, 75, Vowel('o'), Vowel('u'), 0.4, 0.5, 0.05, 0.6};
            AddVoice(sig, 0.0, cry, rng);
            return ToBuffer(sig.s, 0.8f);
          }};
}

Recipe EnemyAlert(int variant) {
  return {"enemy_alert_" + std::to_string(variant),
          variant == 1 ? "alert shout \"hey!\", 0.45 s: breathy h, then a rising eh-ee" : "alert call \"huh?!\", 0.5 s: rising questioning uh",
          [variant](Rng& rng) {
            Signal sig(kRate, 0.55);
            // The aspirated "h": breath noise through the first vowel's formants.
            AddNoiseBurst(sig, rng, 0.0, 1500, 1.0, 0.02, 0.03, 0.25);
            // Unlike the cries of pain, these rise in pitch, which makes them sound like a call or
            // a question. With the start at 0.05 s, the longer one ends at 0.5 s, inside the 0.55
            // s clip.
            VoiceLine call = variant == 1 ? VoiceLine{0.4, 170, 240, Vowel('e'), Vowel('i'), 0.2, 0.15, 0.03, 0.1}
                                          : VoiceLine{0.45, 130, 230, Vowel('u'), Vowel('a'), 0.25, 0.2, 0.03, 0.12};
            AddVoice(sig, 0.05, call, rng);
            return ToBuffer(sig.s, 0.85f);
          }};
}

}  // namespace

// Building the list renders no audio; that happens when a recipe's `make` is called. The numbered
// variants must stay within the ranges their functions handle, 1 to 3 for hits and impacts and 1
// to 2 for deaths and alerts.
std::vector<Recipe> EffectRecipes() {
  return {EngineLoop(),   TurboWhine(),   MgShot(),        MgLoop(),        ShotgunShot(),   CarbineShot(),
          RocketShot(),   EnemyShot(),    FlameLoop(),     BulletImpact(1), BulletImpact(2), BulletImpact(3),
          Explosion(),    CarHit(),       PlayerHit(),     BarrelHit(),     CratePickup(),   HealthPickup(),  GateMotor(),
          UiClick(),      GameOver(),     EnemySteps(),    EnemyAttack(),   EnemyHit(1),     EnemyHit(2),
          EnemyHit(3),    EnemyDeath(1),  EnemyDeath(2),   EnemyAlert(1),   EnemyAlert(2)};
}

}  // namespace sfx
