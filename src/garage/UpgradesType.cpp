/*
 * Lists the record's one field for reflection, the models by level.
 */
#include "garage/UpgradesType.h"

#include "platform/core/Entity.h"

namespace gw {

void UpgradesType::Reflect(RecordInfo<UpgradesType>& r) { r.Fields<&UpgradesType::upgLevel>(); }

}  // namespace gw
