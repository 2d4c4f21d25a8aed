/*
 * Checks LanguageFromLocale against a table of locale codes, with and without region and encoding
 * suffixes.
 */
#include <gtest/gtest.h>

#include "platform/device/DeviceLanguage.h"

namespace gw {
namespace {

TEST(DeviceLanguage, LocaleCodesMapAsTheSystemWould) {
  // Region or script decides the kind of Chinese: CN and SG give Simplified, TW, HK and Hant give
  // Traditional, bare zh stays plain Chinese. C and the empty code fall back to English, fr_FR to
  // Other.
  struct {
    const char* code;
    SystemLanguage lang;
  } cases[] = {
      {"en", SystemLanguage::English},          {"en_US.UTF-8", SystemLanguage::English},
      {"C", SystemLanguage::English},           {"", SystemLanguage::English},
      {"ru", SystemLanguage::Russian},          {"ru_RU.UTF-8", SystemLanguage::Russian},
      {"de_AT", SystemLanguage::German},        {"zh", SystemLanguage::Chinese},
      {"zh_CN", SystemLanguage::ChineseSimplified}, {"zh-SG", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional}, {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh_Hant", SystemLanguage::ChineseTraditional}, {"fr_FR", SystemLanguage::Other},
  };
  for (auto& c : cases) EXPECT_EQ(LanguageFromLocale(c.code), c.lang) << c.code;
}

}  // namespace
}  // namespace gw
