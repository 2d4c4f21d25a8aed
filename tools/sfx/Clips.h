#pragma once
// The game's clips: every recipe makes one named clip from its own random source, so a clip only
// changes when its recipe or the seed does.
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace sfx {

constexpr int kRate = 44100;

struct Recipe {
  std::string name;
  std::string what;  // one line for the listing
  std::function<Buffer(Rng&)> make;
};

std::vector<Recipe> EffectRecipes();
std::vector<Recipe> MusicRecipes();

}  // namespace sfx
