#pragma once
// Finds the UI's fonts through fontconfig, as every desktop program does, rather than at a path
// of one distribution's: a Latin face for the interface and a Chinese face for Chinese text.
#include <cstdint>
#include <optional>
#include <string>

namespace gw {

class FontAtlas;

struct FontFile {
  std::string path;
  int index = 0;  // the face within a collection
};

class FontFinder {
 public:
  // The best face for the fontconfig pattern (such as "sans-serif:lang=en" or ":lang=zh") that
  // really has `mustHave`: fontconfig returns its nearest font even when no installed font
  // covers the language, so the match alone proves nothing. Reads the configuration afresh.
  static std::optional<FontFile> Find(const std::string& pattern, uint32_t mustHave);

  // Loads the UI's faces into `atlas`: GW_FONT alone when set, else the Latin face with the
  // Chinese face behind it for what the Latin one lacks. Without a Chinese face, one error line
  // names the packages that bring one; Latin text is drawn all the same.
  static void LoadUiFonts(FontAtlas& atlas);
};

}  // namespace gw
