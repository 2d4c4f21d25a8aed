// gw_sfx: writes every clip of the game into the build tree: short effects as 16-bit WAV, long
// tracks as Ogg Vorbis (see Format in Clips.h). The same seed gives the same files, byte for byte.
//
//   gw_sfx --out <dir> [--seed N] [--only name[,name...]] [--list]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Clips.h"
#include "Vorbis.h"
#include "platform/audio/Wav.h"

namespace {

uint64_t NameHash(const std::string& s) {  // FNV-1a: each clip draws from its own stream
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<int16_t> ToPcm(const sfx::Buffer& b) {
  std::vector<int16_t> pcm(b.data.size());
  std::transform(b.data.begin(), b.data.end(), pcm.begin(), gw::wav::ToPcm16);
  return pcm;
}

int Usage() {
  std::fprintf(stderr, "usage: gw_sfx --out <dir> [--seed N] [--only name,...] [--list]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, only;
  uint64_t seed = 1;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--only" && i + 1 < argc) only = "," + std::string(argv[++i]) + ",";
    else if (a == "--list") list = true;
    else return Usage();
  }
  std::vector<sfx::Recipe> recipes = sfx::EffectRecipes();
  for (auto& r : sfx::MusicRecipes()) recipes.push_back(std::move(r));
  if (list) {
    for (const auto& r : recipes) std::printf("%-16s %s\n", r.name.c_str(), r.what.c_str());
    return 0;
  }
  if (out.empty()) return Usage();
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "gw_sfx: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::vector<const sfx::Recipe*> todo;
  for (const auto& r : recipes)
    if (only.empty() || only.find("," + r.name + ",") != std::string::npos) todo.push_back(&r);

  // Clips are independent: render them on every core, longest (the music) first.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::reverse(todo.begin(), todo.end());
  auto work = [&] {
    for (std::size_t i; (i = next++) < todo.size();) {
      const sfx::Recipe& r = *todo[i];
      sfx::Rng rng(seed ^ NameHash(r.name));
      sfx::Buffer b = r.make(rng);
      const std::string stem = out + "/" + r.name;
      bool written = false;
      std::string path;
      if (r.format == sfx::Format::Vorbis) {
        // Quality 0.4 (about 128 kbit/s stereo): synthesised music shows no artefacts there.
        path = stem + ".ogg";
        written = sfx::WriteVorbis(path, b, 0.4f, static_cast<uint32_t>(NameHash(r.name)));
        // The game prefers a track's .ogg; an older build's .wav of it would only take up room.
        std::error_code ignored;
        std::filesystem::remove(stem + ".wav", ignored);
      } else {
        path = stem + ".wav";
        const std::vector<int16_t> pcm = ToPcm(b);
        written = gw::wav::Write(path, b.channels, b.rate, pcm.data(), pcm.size());
      }
      if (!written) {
        std::fprintf(stderr, "gw_sfx: cannot write %s\n", path.c_str());
        failed = true;
      }
    }
  };
  unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  if (failed) return 1;
  std::printf("gw_sfx: %zu clips in %s\n", todo.size(), out.c_str());
  return 0;
}
