/*
 * Maps locale strings to the languages the game distinguishes. The environment lookup chooses one
 * variable and hands it to the locale parser, which trims, splits and case-folds it before
 * comparing.
 */
#include "platform/device/DeviceLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace gw {

SystemLanguage LanguageFromLocale(const std::string& raw) {
  std::string code = raw.substr(0, raw.find_first_of(".@"));
  // With one kind of separator, "zh-Hant-TW" splits into "zh" and "HANT_TW", which the prefix test
  // below takes as Traditional.
  std::replace(code.begin(), code.end(), '-', '_');
  std::string lang = code.substr(0, code.find('_'));
  // Without a separator both sizes are equal, and substr from one past the end would throw.
  std::string rest = code.size() > lang.size() ? code.substr(lang.size() + 1) : "";
  std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
  std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return std::toupper(c); });
  if (lang.empty() || lang == "c" || lang == "posix" || lang == "en") return SystemLanguage::English;
  if (lang == "ru") return SystemLanguage::Russian;
  if (lang == "de") return SystemLanguage::German;
  if (lang == "zh") {
    if (rest.empty()) return SystemLanguage::Chinese;
    if (rest == "TW" || rest == "HK" || rest == "MO" || rest.rfind("HANT", 0) == 0) return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  return SystemLanguage::Other;
}

SystemLanguage LanguageFromEnvironment() {
  // The first variable that is set and not empty decides, even if its value maps to Other.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
  return SystemLanguage::English;
}

const char* LanguageName(SystemLanguage lang) {
  switch (lang) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Other: return "Other";
  }
  return "Other";
}

}  // namespace gw
