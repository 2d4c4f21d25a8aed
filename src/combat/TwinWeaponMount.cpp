/*
 * Decides once, at Start, whether a weapon model gets a mirrored twin. The names above the mount
 * give the car and weapon numbers, these look up the stored upgrade, and Set2W builds the copy and
 * removes this component.
 */
#include "combat/TwinWeaponMount.h"

#include <cstdlib>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(TwinWeaponMount)

void TwinWeaponMount::Reflect(TypeBuilder<TwinWeaponMount>& t) { t.Methods<&TwinWeaponMount::Set2W>(); }

namespace {
std::string Without(std::string text, const std::string& part) {
  // Removes each occurrence, searching from the beginning again after an erase: "car3" without
  // "car" leaves "3".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
  return text;
}
// The whole name as a plain integer; anything else is a scene error.
bool PlainInt(const std::string& text, int& out) {
  // Needed because strtol stops at once on empty text, which would otherwise pass the end check
  // below as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

void TwinWeaponMount::Start() {
  Transform* parent = transform().parent();
  Transform* grand = parent ? parent->parent() : nullptr;
  Transform* car = grand ? grand->parent() : nullptr;
  if (!car || car->entity().name.find("car") == std::string::npos) return;
  int carNumber = 0, weaponNumber = 0;
  if (!PlainInt(Without(car->entity().name, "car"), carNumber) ||
      !PlainInt(Without(parent->entity().name, "W"), weaponNumber)) {
    Log::Error("TwinWeaponMount: \"" + car->entity().name + "\" and \"" + parent->entity().name +
                   "\" must name a car and a weapon by number",
               &entity());
    return;
  }
  // Names count from 1 and the stored data from 0: "car3" with "W2" asks for car 2, weapon 1.
  if (PlayerData::LoadWeaponUpgrade(carNumber - 1, weaponNumber - 1) > 1) Set2W();
}

void TwinWeaponMount::Set2W() {
  Transform& self = transform();
  Transform* p = self.parent();
  Transform* g = p ? p->parent() : nullptr;
  if (!g) return;
  // Put P at G's origin without moving the mount in the world.
  self.SetParent(g, true);
  p->SetLocalPosition(Vec3(0));
  p->SetLocalRotation(math::Identity());
  p->SetLocalScale(Vec3(1));
  self.SetParent(p, true);
  // Off before the copy, so that the copy's mount does not double again.
  SetEnabled(false);
  Entity* clone = Instantiate(p->entity(), p->position(), p->rotation(), g);
  // The flip in Y and the half turn about Z add up to a mirror in X: (1, 2, 3) becomes (1, -2, 3),
  // then (-1, 2, 3).
  clone->transform().SetLocalRotation(math::Euler(0, 0, 180));
  clone->transform().SetLocalScale(Vec3(1, -1, 1));
  // Joined to the mount only after its pose under G is set, and kept where it is in the world.
  clone->transform().SetParent(&self, true);
  gw::Destroy(this);
}

}  // namespace gw
