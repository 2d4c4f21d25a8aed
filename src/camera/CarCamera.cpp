#include "camera/CarCamera.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(CarCamera)

void CarCamera::Reflect(TypeBuilder<CarCamera>& t) {
  t.Field("playerCar", &CarCamera::playerCar)
      .Field("f", &CarCamera::f)
      .Field("distance", &CarCamera::distance)
      .Field("height", &CarCamera::height)
      .Field("heightOffset", &CarCamera::heightOffset)
      .Field("heightDamping", &CarCamera::heightDamping)
      .Field("rotationDamping", &CarCamera::rotationDamping)
      .Field("minimumFOV", &CarCamera::minimumFOV)
      .Field("maximumFOV", &CarCamera::maximumFOV)
      .Field("cDistance", &CarCamera::cDistance)
      .Field("cHeight", &CarCamera::cHeight)
      .Field("cHeightOffset", &CarCamera::cHeightOffset)
      .Field("pDistance", &CarCamera::pDistance)
      .Field("pHeight", &CarCamera::pHeight)
      .Field("pHeightOffset", &CarCamera::pHeightOffset)
      .Method<&CarCamera::CCamera>("CCamera")
      .Method<&CarCamera::PCamera>("PCamera");
}

void CarCamera::CCamera() {
  distance = cDistance;
  height = cHeight;
  heightOffset = cHeightOffset;
}

void CarCamera::PCamera() {
  distance = pDistance;
  height = pHeight;
  heightOffset = pHeightOffset;
}

// Following needs the car's rigid body and the player's health component; until those land the
// camera stands still.
void CarCamera::Start() {}
void CarCamera::Update() {}
void CarCamera::LateUpdate() {}

}  // namespace gw
