#pragma once
// A component that records every lifecycle step it receives, for frame-order tests.
#include <string>
#include <vector>

#include "platform/core/Entity.h"

namespace gw::testing {

struct ProbeLog {
  std::vector<std::string> lines;
  void Add(const std::string& who, const char* what) { lines.push_back(who + ":" + what); }
  bool Has(const std::string& line) const;
  int IndexOf(const std::string& line) const;  // -1 if absent
  int Count(const std::string& line) const;
};

class Probe : public Component {
  GW_COMPONENT(Probe, Component)
  static ProbeLog* log;  // set by the test
  std::string id = "p";
  int messages = 0;
  int lastArg = 0;
  Ref<Entity> other;
  std::vector<Ref<Entity>> others;

  void Awake() override { Rec("awake"); }
  void OnEnable() override { Rec("enable"); }
  void Start() override { Rec("start"); }
  void FixedUpdate() override { Rec("fixed"); }
  void Update() override;
  void LateUpdate() override { Rec("late"); }
  void OnDisable() override { Rec("disable"); }
  void OnDestroy() override {
    Rec("destroy");
    if (onDestroy) onDestroy(*this);
  }
  void Hit(int damage) {
    ++messages;
    lastArg = damage;
    Rec("hit");
    if (onHit) onHit(*this);
  }
  void Ping() { Rec("ping"); }
  Routine Wait();
  static void Reflect(TypeBuilder<Probe>& t);

  // Optional behaviour injected by a test, run in Update.
  std::function<void(Probe&)> onUpdate;
  // Optional behaviour injected by a test, run when the "Hit" message arrives.
  std::function<void(Probe&)> onHit;
  // Optional behaviour injected by a test, run in the destroy step.
  std::function<void(Probe&)> onDestroy;

 private:
  void Rec(const char* what) {
    if (log) log->Add(id, what);
  }
};

}  // namespace gw::testing
