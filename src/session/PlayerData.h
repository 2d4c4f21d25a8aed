#pragma once
// Every persistent value of the player, by its key in the stored settings. No state of its own:
// each read goes to the store, each write goes to the store at once, and a missing key reads as
// its default. Nothing is range-checked here.
#include <array>
#include <string>

#include "session/CarInfo.h"

namespace gw {

class PlayerData {
 public:
  // Properties: read returns the stored value or the default; Set stores it.
  static int PlayerMoney();  // "playerMoney", -1
  static void SetPlayerMoney(int v);
  static int PlayerCCar();  // "playerCCar", 0: the selected car, 0 to 3
  static void SetPlayerCCar(int v);
  static int CLanguage();  // "cLanguage": GetLocalization()
  static void SetCLanguage(int v);  // also sets LanguageIdHolder::cgl
  static int CControls();  // "cControls", 0
  static void SetCControls(int v);
  static int CDifficulty();  // "cDifficulty", 1
  static void SetCDifficulty(int v);
  static int CMusic();  // "cMusic", 10 (tenths of full volume)
  static void SetCMusic(int v);
  static int CMission();  // "cMission", 1
  static void SetCMission(int v);
  static int ComixShow();  // "cShow", -1
  static void SetComixShow(int v);

  // The career language: stored, or chosen from the device (Russian 1, else 0) and stored.
  static int GetLocalization();
  // Wipes the store but for the language, controls, difficulty and music settings.
  static void NewGame();

  static CarInfo GetCar(int car);
  static CarInfo GetSelectedCar(int car);  // hasCar stays false
  static void SaveCar(int car, const CarInfo& carInfo);
  static void SaveSelectedCar(int car, const CarInfo& carInfo);

  static int LoadWeaponUpgrade(int car, int weapon);  // "wu" N W, -2
  static void SaveWeaponUpgrade(int car, int weapon, int upgrLevel);
  static int GetMissionAdditive(int a);  // "aMission" M, -1
  static void SaveMissionAdditive(int a);  // stores 1
  static void SaveCurrentState(int cMoney, int cBullets, int cHealth);
  static std::array<int, 3> LoadCurrentState();  // money, bullets, health; -1 each
  static void SaveCHealth(int car, int h);
  static int LoadCHealth(int car);  // "CH" N, -1
  static void SaveCBullets(int car, int w, int bullets);
  static int LoadCBullets(int car, int w);  // "CB" N W, -1
};

}  // namespace gw
