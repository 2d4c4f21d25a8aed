#pragma once
// The steps that every pickup and supply crate shares once its own gift is given.
namespace gw {
class Entity;
namespace combat {
// A pickup's first child (its effect) is let go to scene level and shown for 3 s; the pickup
// itself goes at once.
void ReleasePickup(Entity& pickup);
// A crate the car took: its sound plays, its model hides, its effect shows, the spawner counts
// one crate less, and it goes 2 s later.
void TakeCrate(Entity& crate, Entity* pickupEffect);
// A crate touching anything but an enemy lands: landing effect on, parachute and rigid body gone.
void LandCrate(Entity& crate, Entity* landingEffect, Entity* parachute);
}  // namespace combat
}  // namespace gw
