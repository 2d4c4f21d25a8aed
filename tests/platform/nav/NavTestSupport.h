#pragma once
// Small levels for the navigation tests, as triangle soup (the bake's input).
#include "platform/core/Math.h"
#include "platform/nav/NavMeshBuilder.h"

namespace gw::navtest {

Mat4 Box(Vec3 center, Vec3 size);
// A 40 x 40 m floor whose top is at y = 0, centred on the origin; with `wall`, a 2 m high,
// 1 m thick wall along z from -10 to 10 at x = 0.
NavGeometry Arena(bool wall);

}  // namespace gw::navtest
