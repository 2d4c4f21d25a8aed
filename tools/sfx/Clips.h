#pragma once
// The game's clips: every recipe makes one named clip from its own random source, so a clip only
// changes when its recipe or the seed does.
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace sfx {

constexpr int kRate = 44100;

// How a clip ships: short effects as PCM WAV, read whole into memory; long tracks compressed as
// Ogg Vorbis, which the game streams while they play.
enum class Format { Wav, Vorbis };

struct Recipe {
  std::string name;
  std::string what;  // one line for the listing
  std::function<Buffer(Rng&)> make;
  Format format = Format::Wav;
};

std::vector<Recipe> EffectRecipes();
std::vector<Recipe> MusicRecipes();

}  // namespace sfx
