#pragma once
// The languages a device can report (platform/device reads it from the locale).

namespace gw {

enum class SystemLanguage { English, Russian, German, Chinese, ChineseSimplified, ChineseTraditional, Other };

}  // namespace gw
