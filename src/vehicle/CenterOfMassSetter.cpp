/*
 * Hands com to the Rigidbody on the same entity at start; without one it does nothing, and later
 * changes to com are not applied.
 */
#include "vehicle/CenterOfMassSetter.h"

#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(CenterOfMassSetter)

void CenterOfMassSetter::Start() {
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetCenterOfMass(com);
}

void CenterOfMassSetter::Reflect(TypeBuilder<CenterOfMassSetter>& t) { t.Fields<&CenterOfMassSetter::com>(); }

}  // namespace gw
