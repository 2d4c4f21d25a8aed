/*
 * Runs a door through two timed halves with two flags and one shared clock. DoorAnim raises the
 * opening flag; Update then counts y up to yTime while Step moves the door, and hands over to the
 * closing flag, which runs Step with the sign reversed.
 */
#include "scenery/DoorAnimator.h"

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(DoorAnimator)

void DoorAnimator::Reflect(TypeBuilder<DoorAnimator>& t) {
  t.Fields<&DoorAnimator::doorAnim, &DoorAnimator::_doorAnim, &DoorAnimator::yTime, &DoorAnimator::xRSpeed,
      &DoorAnimator::yRSpeed, &DoorAnimator::zRSpeed, &DoorAnimator::xMSpeed, &DoorAnimator::yMSpeed,
      &DoorAnimator::zMSpeed, &DoorAnimator::y, &DoorAnimator::doorTransform>()
      .Methods<&DoorAnimator::DoorAnim>();
}

void DoorAnimator::DoorAnim() { doorAnim = true; }

void DoorAnimator::Step(float sign, float dt) {
  Transform* door = doorTransform.get();
  if (!door) return;
  door->Rotate(Vec3(xRSpeed, yRSpeed, zRSpeed) * (sign * dt), Space::Self);
  door->Translate(Vec3(xMSpeed, yMSpeed, zMSpeed) * (sign * dt), Space::Self);
}

void DoorAnimator::Update() {
  float dt = Time::deltaTime();
  if (doorAnim) {
    // With yTime 1 and frames of 0.25 s, four frames step the door and the fifth ends the half.
    if (y < yTime) {
      y += dt;
      Step(1, dt);
    } else {
      doorAnim = false;
      _doorAnim = true;
      // Closing counts on the same clock, so without this reset it would end at once.
      y = 0;
    }
  }
  // Closing may start in the very frame the opening ended.
  if (_doorAnim) {
    if (y < yTime) {
      y += dt;
      Step(-1, dt);
    } else {
      y = 0;
      _doorAnim = false;
    }
  }
}

}  // namespace gw
