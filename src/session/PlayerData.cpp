/*
 * Maps the player's progress and settings onto flat entries in Prefs. Per-car values build their
 * keys through the Key helpers, so a save and its load must pass the same prefix, numbers and
 * suffix to meet at the same entry. Reading the language is the one read that can also write,
 * because GetLocalization stores its first choice. NewGame depends on reading the settings it
 * keeps before it clears the store.
 */
#include "session/PlayerData.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/Prefs.h"
#include "session/LanguageIdHolder.h"

namespace gw {

namespace {
// Joins the parts with no separator: ("car", 2, "ws") gives "car2ws".
std::string Key(std::string_view prefix, int n, std::string_view suffix = {}) {
  std::string k(prefix);
  k += std::to_string(n);
  k += suffix;
  return k;
}
// The two numbers also run together: ("wu", 1, 2) gives "wu12". Keys stay distinct while n is a
// single digit; (1, 12) and (11, 2) would share "wu112".
std::string Key(std::string_view prefix, int n, int m) { return Key(prefix, n) + std::to_string(m); }

// Letters of the five upgrade entries, in the order of CarInfo::cu.
constexpr const char* kSlots[5] = {"w", "a", "e", "b", "s"};
// The same entries of the car as last selected.
constexpr const char* kSelectedSlots[5] = {"ws", "as", "es", "bs", "ss"};

// Folds only A to Z, so the result does not depend on the locale. GetCar needs it because SaveCar
// writes "True" while the comparison is with "true".
bool EqualsIgnoreCase(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

int PlayerData::PlayerMoney() { return Prefs::GetInt("playerMoney", -1); }
void PlayerData::SetPlayerMoney(int v) { Prefs::SetInt("playerMoney", v); }
int PlayerData::PlayerCCar() { return Prefs::GetInt("playerCCar", 0); }
void PlayerData::SetPlayerCCar(int v) { Prefs::SetInt("playerCCar", v); }
int PlayerData::CLanguage() { return GetLocalization(); }
// Changes the live language and the stored one together, so the two agree after the call.
void PlayerData::SetCLanguage(int v) {
  LanguageIdHolder::cgl = v;
  Prefs::SetInt("cLanguage", v);
}
int PlayerData::CControls() { return Prefs::GetInt("cControls", 0); }
void PlayerData::SetCControls(int v) { Prefs::SetInt("cControls", v); }
int PlayerData::CDifficulty() { return Prefs::GetInt("cDifficulty", 1); }
void PlayerData::SetCDifficulty(int v) { Prefs::SetInt("cDifficulty", v); }
int PlayerData::CMusic() { return Prefs::GetInt("cMusic", 10); }
void PlayerData::SetCMusic(int v) { Prefs::SetInt("cMusic", v); }
int PlayerData::CMission() { return Prefs::GetInt("cMission", 1); }
void PlayerData::SetCMission(int v) { Prefs::SetInt("cMission", v); }
int PlayerData::ComixShow() { return Prefs::GetInt("cShow", -1); }
void PlayerData::SetComixShow(int v) { Prefs::SetInt("cShow", v); }

// -1 stands for a language not yet chosen. The first call stores its choice, so a later change of
// the device language has no effect while the entry exists.
int PlayerData::GetLocalization() {
  int stored = Prefs::GetInt("cLanguage", -1);
  if (stored != -1) return stored;
  int language = Device::language() == SystemLanguage::Russian ? 1 : 0;
  SetCLanguage(language);
  return language;
}

// The four values are read before DeleteAll because they would be gone after it. A setting that
// was missing comes back as a stored default, for example 10 for "cMusic".
void PlayerData::NewGame() {
  int language = CLanguage();
  int controls = CControls();
  int difficulty = CDifficulty();
  int music = CMusic();
  Prefs::DeleteAll();
  Prefs::SetInt("cLanguage", language);
  Prefs::SetInt("cControls", controls);
  Prefs::SetInt("cDifficulty", difficulty);
  Prefs::SetInt("cMusic", music);
}

// A car that was never saved comes back with hasCar false and -1 in all five entries.
CarInfo PlayerData::GetCar(int car) {
  CarInfo info;
  // Only "True"/"False" are ever written; any other text reads as not owned.
  info.hasCar = EqualsIgnoreCase(Prefs::GetString(Key("car", car), "false"), "true");
  for (int i = 0; i < 5; ++i) info.cu[static_cast<std::size_t>(i)] = Prefs::GetInt(Key("car", car, kSlots[i]), -1);
  return info;
}

// Reads "car1ws", "car1as" and so on for car 1, apart from GetCar's "car1w" and "car1a", so the
// two sets can differ.
CarInfo PlayerData::GetSelectedCar(int car) {
  CarInfo info;
  for (int i = 0; i < 5; ++i)
    info.cu[static_cast<std::size_t>(i)] = Prefs::GetInt(Key("car", car, kSelectedSlots[i]), -1);
  return info;
}

void PlayerData::SaveCar(int car, const CarInfo& carInfo) {
  Prefs::SetString(Key("car", car), carInfo.hasCar ? "True" : "False");
  for (int i = 0; i < 5; ++i) Prefs::SetInt(Key("car", car, kSlots[i]), carInfo.cu[static_cast<std::size_t>(i)]);
}

// hasCar is not stored here; ownership is written by SaveCar alone.
void PlayerData::SaveSelectedCar(int car, const CarInfo& carInfo) {
  Log::Info(std::to_string(carInfo.cu[0]));
  for (int i = 0; i < 5; ++i)
    Prefs::SetInt(Key("car", car, kSelectedSlots[i]), carInfo.cu[static_cast<std::size_t>(i)]);
}

// The default of -2 tells a missing entry from a stored -1.
int PlayerData::LoadWeaponUpgrade(int car, int weapon) { return Prefs::GetInt(Key("wu", car, weapon), -2); }
void PlayerData::SaveWeaponUpgrade(int car, int weapon, int upgrLevel) { Prefs::SetInt(Key("wu", car, weapon), upgrLevel); }
int PlayerData::GetMissionAdditive(int a) { return Prefs::GetInt(Key("aMission", a), -1); }
void PlayerData::SaveMissionAdditive(int a) { Prefs::SetInt(Key("aMission", a), 1); }

void PlayerData::SaveCurrentState(int cMoney, int cBullets, int cHealth) {
  Prefs::SetInt("c_Money", cMoney);
  Prefs::SetInt("c_Bullets", cBullets);
  Prefs::SetInt("c_Health", cHealth);
}

// The order matches the parameters of SaveCurrentState. After NewGame all three read as -1.
std::array<int, 3> PlayerData::LoadCurrentState() {
  return {Prefs::GetInt("c_Money", -1), Prefs::GetInt("c_Bullets", -1), Prefs::GetInt("c_Health", -1)};
}

// These entries are kept per car, apart from the single "c_Health" and "c_Bullets" of
// SaveCurrentState.
void PlayerData::SaveCHealth(int car, int h) { Prefs::SetInt(Key("CH", car), h); }
int PlayerData::LoadCHealth(int car) { return Prefs::GetInt(Key("CH", car), -1); }
void PlayerData::SaveCBullets(int car, int w, int bullets) { Prefs::SetInt(Key("CB", car, w), bullets); }
int PlayerData::LoadCBullets(int car, int w) { return Prefs::GetInt(Key("CB", car, w), -1); }

}  // namespace gw
