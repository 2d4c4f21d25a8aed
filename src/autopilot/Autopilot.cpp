#include "autopilot/Autopilot.h"

#include "combat/AmmoDrop.h"
#include "combat/AmmoPickup.h"
#include "combat/HealthDrop.h"
#include "combat/HealthPickup.h"
#include "combat/PlayerHealth.h"
#include "combat/WaterKillZone.h"
#include "combat/Weapon.h"
#include "enemies/GunnerAI.h"
#include "enemies/MeleeAI.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "vehicle/ControlButtons.h"
#include "vehicle/SharedHoldButtonAxis.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(Autopilot)

void Autopilot::Reflect(TypeBuilder<Autopilot>& t) {
  t.Fields<&Autopilot::waypoints, &Autopilot::waypointRadius, &Autopilot::steerDeadZone,
      &Autopilot::cornerSpeed, &Autopilot::startDelay, &Autopilot::pauseAfter,
      &Autopilot::pauseLength, &Autopilot::stuckTime, &Autopilot::reverseTime,
      &Autopilot::circleTime, &Autopilot::circleRange,
      &Autopilot::fireRange, &Autopilot::fireCone, &Autopilot::ramRange, &Autopilot::lowHealth,
      &Autopilot::lowAmmo, &Autopilot::waterMargin, &Autopilot::lookAhead,
      &Autopilot::playAgainDelay, &Autopilot::scanInterval>()
      .Methods<&Autopilot::Drive>();
}

namespace {
// Pointer ids of the autopilot's fingers: above the mouse and the bindings, like extra touches.
constexpr int kFingerBase = 40;
// Lists of what a search finds: reserved once, so the searches of a steady session reuse them.
constexpr std::size_t kTrackedReserved = 512;

Vec2 CentreOf(Entity& widget) {
  if (auto* rt = widget.GetComponent<RectTransform>()) return rt->screenRect().center();
  return Vec2(0);
}

// What a scene search would find, without searching every frame: the one found before while it
// is still there and active, else a fresh search.
template <class T>
T* Live(Ref<T>& found) {
  T* t = found.get();
  if (!t || !t->entity().activeInHierarchy()) found = t = FindObjectOfType<T>();
  return t;
}

// Ground-plane distance and bearing (degrees, +X of +Z is positive) from p to q.
float Flat(Vec3 p, Vec3 q) { return glm::length(Vec2(q.x - p.x, q.z - p.z)); }
float Bearing(Vec3 p, Vec3 q) { return std::atan2(q.x - p.x, q.z - p.z) * math::kRad2Deg; }

bool Live(const Component* c) { return c && c->entity().activeInHierarchy(); }

template <class AI>
bool Alive(const AI& ai) {
  return ai.aiHealth > 0 && !ai.startDestroy;
}

// Health and dying of an enemy of either kind.
void EnemyState(Component& c, bool melee, int& health, bool& dying) {
  if (melee) {
    auto& ai = static_cast<MeleeAI&>(c);
    health = ai.aiHealth;
    dying = !Alive(ai);
  } else {
    auto& ai = static_cast<GunnerAI&>(c);
    health = ai.aiHealth;
    dying = !Alive(ai);
  }
}

// Whether a supply is already taken: pickups clear `a`, crates set `take`.
bool Taken(Component& c, int kind) {
  switch (kind) {
    case 0: return !static_cast<AmmoPickup&>(c).a;
    case 1: return !static_cast<HealthPickup&>(c).a;
    case 2: return static_cast<AmmoDrop&>(c).take;
    default: return static_cast<HealthDrop&>(c).take;
  }
}
}  // namespace

void Autopilot::Start() {
  // The autopilot outlives the scene reloads of play again and restart.
  DontDestroyOnLoad(&entity());
  enemies_.reserve(kTrackedReserved);
  supplies_.reserve(kTrackedReserved);
  for (auto& f : found_) f.reserve(kTrackedReserved);
  water_.reserve(16);
  StartRoutine(Drive());
}

void Autopilot::Tap(Button* button) {
  if (!button || !button->entity().activeInHierarchy()) return;
  EventSystem::Get().Tap(CentreOf(button->entity()), kFingerBase + 9);
}

void Autopilot::Hold(int finger, Entity* button) {
  if (held_[finger].get() == button) return;
  auto& events = EventSystem::Get();
  if (held_[finger]) events.PointerUp(kFingerBase + finger, CentreOf(*held_[finger]));
  held_[finger] = button;
  if (button) events.PointerDown(kFingerBase + finger, CentreOf(*button));
}

bool Autopilot::GameOverShown() const {
  GuiManager* gui = GuiManager::myGuiManager.get();
  return gui && gui->panelGameOver && gui->panelGameOver->activeInHierarchy();
}

bool Autopilot::Playing() const {
  GuiManager* gui = GuiManager::myGuiManager.get();
  return gui && gui->panelGame && gui->panelGame->activeInHierarchy();
}

Routine Autopilot::Drive() {
  co_await WaitRealtime{startDelay};
  if (GuiManager* gui = GuiManager::myGuiManager.get()) Tap(gui->btnStart.get());
  started = true;
  sessions = 1;
  sessionStart_ = Time::time();
  double pauseAt = Time::time() + pauseAfter;
  for (;;) {
    co_await NextFrame{};
    if (!pausedOnce && Time::time() >= pauseAt && Playing()) {
      if (GuiManager* gui = GuiManager::myGuiManager.get()) Tap(gui->btnPause.get());
      co_await WaitRealtime{pauseLength};
      if (GuiManager* gui = GuiManager::myGuiManager.get()) Tap(gui->btnContinue.get());
      pausedOnce = true;
    }
    if (!GameOverShown()) continue;
    // Game over: the figures of the session, a look at the score, then play again.
    ++deaths;
    if (GameManager* gm = GameManager::myGameManager.get()) bestOver = std::max(bestOver, gm->score);
    if (!diedOnce) survival = static_cast<float>(Time::time() - sessionStart_);
    diedOnce = true;
    for (int finger = 0; finger < 3; ++finger) Hold(finger, nullptr);
    co_await WaitRealtime{playAgainDelay};
    if (GuiManager* gui = GuiManager::myGuiManager.get()) Tap(gui->btnPlayAgain.get());
    // The level loads again (with a full-screen ad over it at times); the session starts by
    // itself once the new level is up.
    while (!Playing()) co_await NextFrame{};
    ++sessions;
    lastBullets_ = -1;
    lastHealth_ = -1;
    enemies_.clear();
    supplies_.clear();
    water_.clear();
    scanLeft_ = 0;
  }
}

// Every enemy, supply and water area of the level; what was tracked before keeps its state.
void Autopilot::Scan() {
  auto keep = [](std::vector<Tracked>& list, Component* c) -> Tracked* {
    for (auto& t : list)
      if (t.c.get() == c) return &t;
    return nullptr;
  };
  auto gone = [](const Tracked& t) { return !Live(t.c.get()); };
  std::erase_if(enemies_, gone);
  auto addEnemy = [&](Component* c, bool melee) {
    if (keep(enemies_, c)) return;
    Tracked t;
    t.c = c;
    t.melee = melee;
    EnemyState(*c, melee, t.health, t.done);
    enemies_.push_back(t);
  };
  // One walk over the level for all seven kinds, taken up kind by kind as seven searches would.
  scene().CollectObjectsOfTypes<MeleeAI, GunnerAI, AmmoPickup, HealthPickup, AmmoDrop, HealthDrop, WaterKillZone>(found_);
  for (Component* c : found_[0]) addEnemy(c, true);
  for (Component* c : found_[1]) addEnemy(c, false);

  std::erase_if(supplies_, gone);
  auto addSupply = [&](Component* c, int kind) {
    if (keep(supplies_, c)) return;
    Tracked t;
    t.c = c;
    t.kind = kind;
    t.done = Taken(*c, kind);
    supplies_.push_back(t);
  };
  for (int kind = 0; kind < 4; ++kind)
    for (Component* c : found_[2 + kind]) addSupply(c, kind);

  water_.clear();
  for (Component* w : found_[6]) water_.push_back({w->transform().position(), w->transform().lossyScale() * 0.5f});
}

bool Autopilot::NearWater(Vec3 p) const {
  for (const Water& w : water_)
    if (std::abs(p.x - w.centre.x) < w.half.x + waterMargin && std::abs(p.z - w.centre.z) < w.half.z + waterMargin)
      return true;
  return false;
}

// Rounds fired (every fall of the weapon's count; pickups raise it, which is no shot), damage
// taken, hits, kills and supplies taken, each counted at the change it shows.
void Autopilot::CountFigures(VehicleController& car) {
  if (Weapon* weapon = Live(weapon_)) {
    if (lastBullets_ > weapon->bullets) shots += lastBullets_ - weapon->bullets;
    lastBullets_ = weapon->bullets;
  } else {
    lastBullets_ = -1;
  }
  if (PlayerHealth* health = Live(health_)) {
    if (lastHealth_ > health->currentHealth) damageTaken += lastHealth_ - health->currentHealth;
    lastHealth_ = health->currentHealth;
  }
  for (auto& t : enemies_) {
    Component* c = t.c.get();
    if (!Live(c)) continue;
    int health = 0;
    bool dying = false;
    EnemyState(*c, t.melee, health, dying);
    if (health < t.health) ++hits;
    if (dying && !t.done) ++kills;
    t.health = health;
    t.done = dying;
  }
  for (auto& t : supplies_) {
    Component* c = t.c.get();
    if (!Live(c)) continue;
    bool taken = Taken(*c, t.kind);
    if (taken && !t.done) ++(t.kind < 2 ? pickups : crates);
    t.done = taken;
  }
  if (GameManager* gm = GameManager::myGameManager.get()) score = std::max(score, gm->score);
  if (!diedOnce) survival = static_cast<float>(Time::time() - sessionStart_);

  Vec3 p = car.transform().position();
  if (havePosition_) distance += Flat(lastPosition_, p);
  lastPosition_ = p;
  havePosition_ = true;
  topSpeed = std::max(topSpeed, car.speed);
}

void Autopilot::Update() {
  if (!started) return;
  VehicleController* car = Live(car_);
  ControlButtons* controls = Live(controls_);
  if (!car || !controls || waypoints.empty()) return;
  scanLeft_ -= Time::deltaTime();
  if (scanLeft_ <= 0) {
    Scan();
    scanLeft_ = scanInterval;
  }
  CountFigures(*car);

  Vec3 p = car->transform().position();
  Vec3 f = car->transform().forward();
  float heading = std::atan2(f.x, f.z) * math::kRad2Deg;

  // The nearest live enemy, and whether one stands in front within range.
  const Tracked* enemy = nullptr;
  float enemyDistance = 1e9f;
  bool inFront = false;
  for (const auto& t : enemies_) {
    if (!Live(t.c.get()) || t.done) continue;
    Vec3 q = t.c->transform().position();
    float d = Flat(p, q);
    if (d < enemyDistance) {
      enemyDistance = d;
      enemy = &t;
    }
    if (d < fireRange && std::abs(math::DeltaAngle(heading, Bearing(p, q))) < fireCone) inFront = true;
  }

  // Low on health or rounds: the nearest supply of the kind wanted comes first.
  Weapon* weapon = weapon_.get();
  PlayerHealth* health = health_.get();
  bool wantHealth = health && health->health > 0 && health->currentHealth < lowHealth * health->health;
  bool wantAmmo = weapon && weapon->startBullets > 0 && weapon->bullets < lowAmmo * weapon->startBullets;
  const Tracked* supply = nullptr;
  float supplyDistance = 1e9f;
  for (const auto& t : supplies_) {
    if (!Live(t.c.get()) || t.done) continue;
    bool healthKind = t.kind == 1 || t.kind == 3;
    if (!(healthKind ? wantHealth : wantAmmo)) continue;
    Vec3 q = t.c->transform().position();
    if (NearWater(q)) continue;
    float d = Flat(p, q);
    if (d < supplyDistance) {
      supplyDistance = d;
      supply = &t;
    }
  }

  Vec3 target;
  if (supply) {
    target = supply->c->transform().position();
  } else if (enemy) {
    target = enemy->c->transform().position();
  } else {
    target = waypoints[static_cast<std::size_t>(waypointIndex)];
    if (Flat(p, target) < waypointRadius) {
      waypointIndex = (waypointIndex + 1) % static_cast<int>(waypoints.size());
      if (waypointIndex == 0) ++laps;
      target = waypoints[static_cast<std::size_t>(waypointIndex)];
    }
  }
  float error = math::DeltaAngle(heading, Bearing(p, target));
  // Water ahead: turn away from it, whatever the target.
  Vec3 ahead = p + f * lookAhead;
  for (const Water& w : water_)
    if (std::abs(ahead.x - w.centre.x) < w.half.x + waterMargin &&
        std::abs(ahead.z - w.centre.z) < w.half.z + waterMargin)
      error = math::DeltaAngle(heading, Bearing(w.centre, p));

  // The gun: held while an enemy stands in front and rounds are left.
  bool haveRounds = weapon && weapon->bullets > 0;
  SharedHoldButtonAxis* fire = Live(fire_);
  if (fire) Hold(kFireFinger, inFront && haveRounds ? &fire->entity() : nullptr);

  // Stuck against a wall or a building: back out with the wheels turned the other way, so
  // the nose swings toward the target, then drive on.
  float dt = Time::deltaTime();
  if (reverseLeft_ > 0) {
    reverseLeft_ -= dt;
    Hold(kSteerFinger, error > 0 ? controls->leftButton.get() : controls->rightButton.get());
    Hold(kThrottleFinger, controls->brakeButton.get());
    return;
  }
  slowFor_ = std::abs(car->speed) < 1.0f ? slowFor_ + dt : 0.0f;
  if (slowFor_ > stuckTime) {
    slowFor_ = 0;
    reverseLeft_ = reverseTime;
  }
  // An enemy that keeps behind the car: the car is faster and turns wider than an enemy on foot,
  // so driving round after it only goes in circles with it at the tail. Backing up the same way
  // brings the nose round onto it.
  bool behind = enemy && !supply && enemyDistance < circleRange && std::abs(error) > 100.0f;
  behindFor_ = behind ? behindFor_ + dt : 0.0f;
  if (behindFor_ > circleTime) {
    behindFor_ = 0;
    reverseLeft_ = reverseTime;
  }

  Entity* steer = nullptr;
  if (error > steerDeadZone) steer = controls->rightButton.get();
  if (error < -steerDeadZone) steer = controls->leftButton.get();
  // Ramming: an enemy under the bumper, or no rounds left, is driven through at full gas.
  bool ram = enemy && !supply && (enemyDistance < ramRange || !haveRounds);
  bool sharp = !ram && std::abs(error) > 50.0f && car->speed > cornerSpeed;
  Hold(kSteerFinger, steer);
  Hold(kThrottleFinger, sharp ? controls->brakeButton.get() : controls->gasButton.get());
}

}  // namespace gw
