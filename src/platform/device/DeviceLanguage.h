#pragma once
// The device language from a locale code ("zh_CN.UTF-8", "de", "pt-BR") or the environment.
#include <string>

#include "platform/core/SystemLanguage.h"

namespace gw {

// Maps a locale code as the system would: the language part decides, with Chinese split by
// region or script (zh_TW, zh_HK, zh_Hant -> Traditional; zh_CN, zh_SG, zh_Hans -> Simplified;
// plain zh -> Chinese). Anything unknown is Other; an empty code, "C" or "POSIX" is English.
SystemLanguage LanguageFromLocale(const std::string& code);
// From LC_ALL, LC_MESSAGES, LANG (in that order), as the C library reads them.
SystemLanguage LanguageFromEnvironment();
const char* LanguageName(SystemLanguage lang);

}  // namespace gw
