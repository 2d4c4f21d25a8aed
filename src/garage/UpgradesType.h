#pragma once
// The models of one upgrade kind on the garage's car: index = level.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {

class Entity;

struct UpgradesType {
  std::vector<Ref<Entity>> upgLevel;

  static void Reflect(RecordInfo<UpgradesType>& r);
};

}  // namespace gw
