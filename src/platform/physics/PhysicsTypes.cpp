/*
 * Makes the physics components and the scene's "physics" block known to the loader. The block's
 * reader gathers gravity and a 32-row layer matrix in locals, checking each member as it is
 * visited, and writes them to PhysicsWorld only after the last one.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/DataNode.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

namespace gw {

// The scene's "physics" block, read into the world before the scene's entities are built.
struct PhysicsSettingsAccess {
  static void Read(Engine& engine, const DataNode& node) {
    if (!node.isObject()) node.Fail("expected an object");
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    // These defaults stand for omitted members, so a block with gravity alone still sets every
    // layer pair to collide.
    Vec3 gravity(0, -9.81f, 0);
    std::array<uint32_t, 32> matrix;
    matrix.fill(0xffffffffu);
    node.ForEachMember([&](const std::string& key, const DataNode& v) {
      if (key == "gravity") {
        if (!v.isArray() || v.size() != 3) v.Fail("expected [x, y, z]");
        gravity = Vec3(v[0].AsFloat(), v[1].AsFloat(), v[2].AsFloat());
      } else if (key == "collisionMatrix") {
        if (!v.isArray() || v.size() != 32) v.Fail("expected 32 rows of layer bits");
        for (std::size_t i = 0; i < 32; ++i) {
          double row = v[i].AsDouble();
          // The range tests come first because converting an out-of-range double to uint32_t is
          // undefined; the round trip then rejects fractions, as 2.5 comes back as 2.
          if (row < 0 || row > 4294967295.0 || row != static_cast<double>(static_cast<uint32_t>(row)))
            v[i].Fail("expected a whole number from 0 to 4294967295");
          matrix[i] = static_cast<uint32_t>(row);
        }
        // Bit 15 of row 8 must equal bit 8 of row 15, since the final loop reads just one of the
        // two.
        for (int a = 0; a < 32; ++a)
          for (int b = 0; b < 32; ++b)
            if (((matrix[a] >> b) & 1u) != ((matrix[b] >> a) & 1u))
              v.Fail("rows " + std::to_string(a) + " and " + std::to_string(b) + " disagree");
      } else if (key == "ignoreLayerCollisions") {
        if (!v.isArray()) v.Fail("expected a list of [layer, layer] pairs");
        for (std::size_t i = 0; i < v.size(); ++i) {
          DataNode p = v[i];
          if (!p.isArray() || p.size() != 2) p.Fail("expected [layer, layer]");
          int a = p[0].AsInt(), b = p[1].AsInt();
          if (a < 0 || a > 31 || b < 0 || b > 31) p.Fail("layers are 0 to 31");
          // Clearing both bits keeps the matrix symmetric; a pair such as [2, 2] clears the same
          // bit twice.
          matrix[a] &= ~(1u << b);
          matrix[b] &= ~(1u << a);
        }
      } else {
        v.Fail("unknown physics setting \"" + key + "\"");
      }
    });
    world.SetGravity(gravity);
    // Starting b at a visits each unordered pair once, including a layer with itself.
    for (int a = 0; a < 32; ++a)
      for (int b = a; b < 32; ++b) world.SetLayersCollide(a, b, (matrix[a] >> b) & 1u);
    world.settingsFromScene_ = true;
  }
};

void RegisterPlatformPhysicsTypes() {
  RegisterTypes<Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody, WheelCollider,
                Joint>();
  // Read looks up PhysicsWorld when called, so registering it needs no engine.
  SceneLoader::RegisterSettings("physics", &PhysicsSettingsAccess::Read);
}

}  // namespace gw
