/*
 * Chooses the UI's fonts through fontconfig and hands their files to a FontAtlas. LoadUiFonts asks
 * Find for a Latin and a Chinese face; Find walks fontconfig's sorted list and stops at the first
 * face that holds the wanted character.
 */
#include "platform/render/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/render/Font.h"

namespace gw {

std::optional<FontFile> FontFinder::Find(const std::string& pattern, uint32_t mustHave) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<FontFile> found;
  if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
    // Both substitutions have to come before the sort, which expects a pattern already filled in
    // by the configuration and the defaults.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(config, pat, FcFalse, nullptr, &result)) {
      for (int i = 0; i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, mustHave))
          continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // Copies the path into a std::string, because file belongs to the font set destroyed
        // below.
        found = FontFile{reinterpret_cast<const char*>(file), index};
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return found;
}

void FontFinder::LoadUiFonts(FontAtlas& atlas) {
  if (const char* env = std::getenv("GW_FONT"); env && *env) {
    atlas.Load(env, 0);
    return;
  }
  constexpr uint32_t kLatinA = 'A', kZhong = 0x4E2D;  // 中
  std::optional<FontFile> latin = Find("sans-serif:lang=en", kLatinA);
  std::optional<FontFile> chinese = Find("sans-serif:lang=zh-cn", kZhong);
  if (!chinese)
    Log::Error("No Chinese font is installed: Chinese text cannot be drawn (install fonts-wqy-microhei or "
               "fonts-noto-cjk)");
  // A lone Chinese face serves Latin text as well; the path comparison below then keeps it from
  // being loaded a second time.
  if (!latin) latin = chinese;
  if (!latin) {
    Log::Error("No font found through fontconfig: text is drawn with the built-in ASCII font");
    return;
  }
  if (!atlas.Load(latin->path, latin->index)) return;
  if (chinese && chinese->path != latin->path) atlas.LoadFallback(chinese->path, chinese->index);
}

}  // namespace gw
