/*
 * Searches the recorded lines and gives Probe its update step, a two-stage coroutine, and the
 * field and method names that scene data and messages reach it by.
 */
#include "Probe.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace gw::testing {

ProbeLog* Probe::log = nullptr;
GW_REGISTER(Probe)

bool ProbeLog::Has(const std::string& l) const { return IndexOf(l) >= 0; }
int ProbeLog::IndexOf(const std::string& l) const {
  auto it = std::find(lines.begin(), lines.end(), l);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}
int ProbeLog::Count(const std::string& l) const { return static_cast<int>(std::count(lines.begin(), lines.end(), l)); }

void Probe::Update() {
  Rec("update");
  if (onUpdate) onUpdate(*this);
}

Routine Probe::Wait() {
  Rec("routine-begin");
  co_await WaitSeconds{0.5f};
  Rec("routine-end");
}

void Probe::Reflect(TypeBuilder<Probe>& t) {
  // Scene JSON can set just the fields named here; messages and lastArg are left out, so they stay
  // test-side counters.
  t.Field("id", &Probe::id)
      .Field("other", &Probe::other)
      .Field("others", &Probe::others)
      .Method<&Probe::Hit>("Hit")
      .Method<&Probe::Ping>("Ping")
      .Method<&Probe::Wait>("Wait");
}

}  // namespace gw::testing
