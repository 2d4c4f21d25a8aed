// Level and menu music: looping tracks of a minute or more, composed from a seed. Each track is a
// style (tempo, key, progressions, instruments) arranged in four-bar sections; notes are rendered
// into a wrapping stereo buffer, so the tails of the last bar ring on into the first and the
// track loops without a seam.
#include <algorithm>
#include <array>

#include "Clips.h"

namespace sfx {

namespace {

constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr float kMusicPeak = 0.12f;  // about -17 dB below the 0.85 of the effects, so hits stand above it

enum class Feel { Rock, Electro, Drive, Calm, Funk };

struct Style {
  std::string name;
  std::string what;
  Feel feel;
  double bpm;
  int root;                       // MIDI note of the key's tonic, bass octave
  std::array<int, 4> verse;       // chord degrees of the A sections (0 = i)
  std::array<int, 4> chorus;      // chord degrees of the B sections
};

// Pitch of scale degree `d` (may exceed 6 or be negative) above the root.
int DegreeNote(int root, int d) {
  int octave = (d >= 0 ? d / 7 : (d - 6) / 7);
  return root + 12 * octave + kMinor[((d % 7) + 7) % 7];
}
std::array<int, 3> Triad(int root, int degree) {
  return {DegreeNote(root, degree), DegreeNote(root, degree + 2), DegreeNote(root, degree + 4)};
}

// ---- instruments: each renders one note into a mono vector ---------------------------------

std::vector<float> Kick() {
  Signal s(kRate, 0.45);
  Osc o;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double hz = 45.0 + 110.0 * std::exp(-t / 0.03);
    s.s[i] = static_cast<float>(Percussive(t, 0.001, 0.16) * Sine(o, hz, kRate) + 0.3 * std::exp(-t / 0.002));
  }
  return s.s;
}

std::vector<float> Snare(Rng& rng) {
  Signal s(kRate, 0.35);
  Svf f;
  Osc o;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    s.s[i] = static_cast<float>(Percussive(t, 0.001, 0.09) * f.Band(rng.Noise(), 2200, 0.6, kRate) * 1.4 +
                                Percussive(t, 0.001, 0.05) * Sine(o, 185, kRate) * 0.6);
  }
  return s.s;
}

std::vector<float> Hat(Rng& rng, double tau) {
  Signal s(kRate, tau * 6);
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i)
    s.s[i] = static_cast<float>(Percussive(s.t(i), 0.0005, tau) * f.High(rng.Noise(), 8000, 0.7, kRate));
  return s.s;
}

std::vector<float> Crash(Rng& rng) {
  Signal s(kRate, 2.0);
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i)
    s.s[i] = static_cast<float>(Percussive(s.t(i), 0.002, 0.6) * f.High(rng.Noise(), 5000, 0.5, kRate));
  return s.s;
}

// Saw bass with a plucked low-pass; `bright` opens the filter.
std::vector<float> Bass(int note, double seconds, double bright) {
  Signal s(kRate, seconds + 0.03);
  Osc a, b;
  Svf f;
  double hz = MidiHz(note);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double env = Gate(t, 0.004, seconds, 0.03);
    double cutoff = 180.0 + bright * 1400.0 * std::exp(-t / 0.08);
    if (i % 16 == 0) f.Tune(cutoff, 1.5, kRate);
    double y = Saw(a, hz, kRate) * 0.7 + Pulse(b, hz * 0.5, kRate) * 0.5;
    s.s[i] = static_cast<float>(env * f.Run(y).low);
  }
  return s.s;
}

// Overdriven power chord (root, fifth, octave); `muted` gives a short palm-muted chug.
std::vector<float> PowerChord(int note, double seconds, bool muted) {
  double len = muted ? std::min(seconds, 0.16) : seconds;
  Signal s(kRate, len + 0.05);
  const double ratios[] = {1.0, 1.4983, 2.0};
  std::array<Osc, 6> o;
  Svf f;
  double hz = MidiHz(note);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double y = 0;
    for (int k = 0; k < 3; ++k) {
      y += Saw(o[static_cast<std::size_t>(2 * k)], hz * ratios[k] * 0.997, kRate);
      y += Saw(o[static_cast<std::size_t>(2 * k + 1)], hz * ratios[k] * 1.003, kRate);
    }
    double env = muted ? Percussive(t, 0.002, 0.06) : Gate(t, 0.005, len, 0.05) * (0.7 + 0.3 * std::exp(-t / 0.3));
    y = SoftClip(y * 1.5);
    s.s[i] = static_cast<float>(env * f.Low(y, muted ? 1100.0 : 2600.0, 0.9, kRate));
  }
  return s.s;
}

// Soft pad: the triad on detuned saws, slow attack, dark filter.
std::vector<float> Pad(const std::array<int, 3>& chord, double seconds) {
  Signal s(kRate, seconds + 0.4);
  std::array<Osc, 6> o;
  Svf f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double y = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      double hz = MidiHz(chord[k] + 12);
      y += Saw(o[2 * k], hz * 0.996, kRate) + Saw(o[2 * k + 1], hz * 1.004, kRate);
    }
    s.s[i] = static_cast<float>(Gate(t, 0.35, seconds, 0.4) * f.Low(y, 1300.0, 0.7, kRate) * 0.3);
  }
  return s.s;
}

std::vector<float> Pluck(int note, double tau, double width) {
  Signal s(kRate, tau * 5);
  Osc o;
  Svf f;
  double hz = MidiHz(note);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double env = Percussive(t, 0.002, tau);
    if (i % 16 == 0) f.Tune(600.0 + 3500.0 * env, 1.0, kRate);
    s.s[i] = static_cast<float>(env * f.Run(Pulse(o, hz, kRate, width)).low);
  }
  return s.s;
}

std::vector<float> Lead(int note, double seconds, bool square) {
  Signal s(kRate, seconds + 0.08);
  Osc a, b, vib;
  Svf f;
  double hz = MidiHz(note);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = s.t(i);
    double v = 1.0 + 0.006 * std::min(1.0, t / 0.25) * Sine(vib, 5.5, kRate);
    double y = square ? Pulse(a, hz * v, kRate, 0.5) * 0.6 + Saw(b, hz * v * 1.003, kRate) * 0.4
                      : Saw(a, hz * v, kRate) * 0.6 + Saw(b, hz * v * 1.006, kRate) * 0.4;
    s.s[i] = static_cast<float>(Gate(t, 0.01, seconds, 0.08) * f.Low(y, 2800.0, 0.8, kRate) * 0.5);
  }
  return s.s;
}

// ---- composition ------------------------------------------------------------------------------

// A two-bar melody on an eighth-note grid: {start eighth, length in eighths, scale degree}.
struct MelodyNote {
  int at, len, degree;
};
std::vector<MelodyNote> Motif(Rng& rng) {
  std::vector<MelodyNote> m;
  int at = 0;
  int degree = rng.Int(0, 3) * 2;  // begin on a chord tone
  while (at < 16) {
    int len = std::min(rng.Uniform() < 0.6 ? 1 : (rng.Uniform() < 0.7 ? 2 : 3), 16 - at);
    if (at == 14) len = 2;  // land on the bar line
    m.push_back({at, len, degree});
    at += len;
    int step = rng.Int(-2, 3);
    degree = std::clamp(degree + (step == 0 ? 1 : step), -2, 9);
  }
  return m;
}

enum Part : unsigned { kDrums = 1, kBass = 2, kChords = 4, kLead = 8, kArp = 16, kPadPart = 32, kLightDrums = 64 };

Buffer Compose(const Style& st, Rng& rng) {
  const double beat = 60.0 / st.bpm;
  const double bar = 4 * beat;
  // Whole four-bar sections, at least a minute.
  const int sections = std::max(4, static_cast<int>(std::ceil(61.0 / (4 * bar))));
  Buffer out(kRate, sections * 4 * bar, 2, true);

  Rng drumRng = rng.Fork(1), melodyRng = rng.Fork(2);
  const auto kick = Kick();
  std::vector<std::vector<float>> snares, hats, openHats;
  for (int k = 0; k < 4; ++k) {
    snares.push_back(Snare(drumRng));
    hats.push_back(Hat(drumRng, 0.025));
    openHats.push_back(Hat(drumRng, 0.12));
  }
  const auto crash = Crash(drumRng);
  const auto motifA = Motif(melodyRng), motifB = Motif(melodyRng), motifC = Motif(melodyRng);

  // Arrangement: intro, verse, verse+lead, chorus, chorus+lead, break, verse+lead, full, and
  // again from the verse for longer tracks. The last section leads back into the intro.
  const unsigned plan[] = {kDrums | kBass,
                           kDrums | kBass | kChords,
                           kDrums | kBass | kChords | kLead,
                           kDrums | kBass | kChords | kArp,
                           kDrums | kBass | kChords | kArp | kLead,
                           kPadPart | kArp | kLightDrums,
                           kDrums | kBass | kChords | kLead,
                           kDrums | kBass | kChords | kLead | kArp};
  const bool calm = st.feel == Feel::Calm;
  for (int sec = 0; sec < sections; ++sec) {
    unsigned parts = sec == 0 ? plan[0] : plan[1 + (sec - 1) % 7];
    if (calm) parts = (parts & ~kDrums & ~kChords) | kPadPart | kLightDrums | kArp;
    const bool chorusSection = (sec % 8 == 3 || sec % 8 == 4);
    const auto& prog = chorusSection ? st.chorus : st.verse;
    for (int b = 0; b < 4; ++b) {
      const double t0 = (sec * 4 + b) * bar;
      const int degree = prog[static_cast<std::size_t>(b)];
      const auto chord = Triad(st.root, degree);
      if (b == 0 && (parts & kDrums) && sec > 0) out.Mix(crash, t0, 0.25f, 0.3f);

      // Drums.
      for (int s16 = 0; s16 < 16; ++s16) {
        double t = t0 + s16 * beat / 4;
        bool kickHere = false, snareHere = false;
        switch (st.feel) {
          case Feel::Electro: kickHere = s16 % 4 == 0; snareHere = s16 == 4 || s16 == 12; break;
          case Feel::Drive: kickHere = s16 == 0 || s16 == 7 || s16 == 10; snareHere = s16 == 8; break;
          case Feel::Funk: kickHere = s16 == 0 || s16 == 3 || s16 == 10; snareHere = s16 == 4 || s16 == 12; break;
          default: kickHere = s16 == 0 || s16 == 6 || s16 == 8 || s16 == 11; snareHere = s16 == 4 || s16 == 12; break;
        }
        if (parts & kDrums) {
          if (kickHere) out.Mix(kick, t, 0.9f);
          if (snareHere) out.Mix(snares[static_cast<std::size_t>(s16 % 4)], t, 0.55f, -0.1f);
          bool open = st.feel == Feel::Electro && s16 % 4 == 2;
          if (open) out.Mix(openHats[static_cast<std::size_t>(b)], t, 0.2f, 0.35f);
          else if (s16 % 2 == 0 || st.feel != Feel::Rock) out.Mix(hats[static_cast<std::size_t>(s16 % 4)], t, s16 % 4 == 0 ? 0.22f : 0.14f, 0.35f);
        } else if (parts & kLightDrums) {
          if (s16 % 2 == 0) out.Mix(hats[static_cast<std::size_t>(s16 % 4)], t, 0.12f, 0.35f);
          if (calm && s16 == 0) out.Mix(kick, t, 0.5f);
          // A snare roll in the last bar of a break builds back into the beat.
          if (!calm && b == 3 && s16 >= 8) out.Mix(snares[static_cast<std::size_t>(s16 % 4)], t, 0.1f + 0.03f * (s16 - 8), -0.1f);
        }
      }
      // Bass: eighths on the chord root, an octave jump on the off-beats for drive and funk.
      if (parts & kBass) {
        for (int e = 0; e < 8; ++e) {
          int note = chord[0] - 12 + ((st.feel == Feel::Drive || st.feel == Feel::Funk) && e % 2 == 1 ? 12 : 0);
          if (st.feel == Feel::Funk && e == 5) note = chord[1] - 12;
          out.Mix(Bass(note, beat / 2 * 0.9, st.feel == Feel::Electro ? 0.4 : 0.7), t0 + e * beat / 2, 0.5f);
        }
      }
      if (parts & kChords) {
        if (st.feel == Feel::Rock || st.feel == Feel::Drive) {
          // Chugs on the verse, ringing chords on the chorus.
          if (chorusSection) {
            out.Mix(PowerChord(chord[0], bar * 0.95, false), t0, 0.22f, -0.4f);
          } else {
            for (int e = 0; e < 8; ++e) out.Mix(PowerChord(chord[0], beat / 2, true), t0 + e * beat / 2, 0.28f, -0.4f);
          }
        } else {
          out.Mix(Pad(chord, bar), t0, 0.8f, -0.2f);
        }
      }
      if (parts & kPadPart) out.Mix(Pad(chord, bar), t0, 0.9f, 0.0f);
      if (parts & kArp) {
        for (int s16 = 0; s16 < 16; ++s16) {
          int note = chord[static_cast<std::size_t>(s16 % 3)] + 24 + (s16 % 6 >= 3 ? 12 : 0);
          out.Mix(Pluck(note, calm ? 0.18 : 0.09, 0.3), t0 + s16 * beat / 4, calm ? 0.16f : 0.12f, 0.45f);
        }
      }
      if ((parts & kLead) && b % 2 == 0) {
        const auto& motif = chorusSection ? motifB : (sec % 2 == 0 ? motifC : motifA);
        for (const auto& n : motif) {
          int note = DegreeNote(st.root + 24, n.degree + (b == 2 && n.at >= 12 ? 1 : 0));
          double at = t0 + n.at * beat / 2;
          auto v = Lead(note, n.len * beat / 2 * 0.92, st.feel != Feel::Rock);
          out.Mix(v, at, 0.3f, 0.15f);
          out.Mix(v, at + 0.75 * beat, 0.1f, -0.5f);  // a dotted-eighth echo on the other side
        }
      }
    }
  }
  // Gentle bus compression by soft clipping, then a common peak. The music is a bed under the
  // game: at full music volume it sits about 24 dB below full scale (RMS), where the car's engine
  // meets it and shots and impacts stand out above both.
  out.Normalize(1.0f);
  for (auto& s : out.data) s = static_cast<float>(SoftClip(1.4 * s) / SoftClip(1.4));
  out.Normalize(kMusicPeak);
  return out;
}

Recipe Track(const Style& st) {
  return {st.name, st.what, [st](Rng& rng) { return Compose(st, rng); }, Format::Vorbis};
}

}  // namespace

std::vector<Recipe> MusicRecipes() {
  return {
      Track({"music_1", "level track, E minor rock at 140 BPM: chugging overdriven guitars, driving kick, saw lead", Feel::Rock,
             140, 40, {0, 5, 6, 0}, {3, 5, 2, 6}}),
      Track({"music_2", "level track, A minor electro at 128 BPM: four-on-the-floor, pads, sixteenth arpeggio, square lead",
             Feel::Electro, 128, 45, {0, 6, 5, 6}, {0, 3, 5, 4}}),
      Track({"music_3", "level track, D minor drive at 150 BPM: syncopated kick, octave bass, power chords, echoing lead",
             Feel::Drive, 150, 38, {0, 0, 5, 6}, {3, 4, 0, 0}}),
      Track({"music_menu", "menu track, C minor at 96 BPM: calm pads, soft plucked arpeggio, light beat", Feel::Calm, 96, 36,
             {0, 5, 3, 4}, {5, 3, 0, 4}}),
      Track({"music_garage", "garage track, G minor funk at 110 BPM: syncopated bass, pads, arpeggio", Feel::Funk, 110, 43,
             {0, 3, 0, 4}, {5, 6, 0, 0}}),
  };
}

}  // namespace sfx
