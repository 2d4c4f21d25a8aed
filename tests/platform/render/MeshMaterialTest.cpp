/*
 * Tests the meshes built in code, the text form of materials, and how components come by a mesh or
 * material of their own. The tests share one pattern: take a shared asset, ask a component for its
 * own copy, change that copy, then check that the asset and other users did not move. The last
 * tests go through scene text instead, checking the components and settings it produces and the
 * errors that bad values raise. Each test runs in a world supplied by the fixture, and results are
 * compared by pointer where identity matters and by value where content does.
 */
#include "RenderFixture.h"

#include "platform/core/DataNode.h"
#include "platform/core/Log.h"
#include "platform/geometry/MeshSource.h"
#include "platform/render/Light.h"
#include "platform/render/Texture.h"

namespace gw::testing {
namespace {

using MeshTest = RenderTest;

// Every triangle of a closed convex shape must face away from its centre, or back-face culling
// eats it; and its vertex normals must agree with the winding.
void ExpectOutwardFacing(const Mesh& m, const char* what) {
  SCOPED_TRACE(what);
  const auto& v = m.vertices();
  const auto& t = m.triangles();
  ASSERT_EQ(m.normals().size(), v.size());
  ASSERT_EQ(m.uv().size(), v.size());
  int bad = 0;
  // Indices are read three at a time, so the list length must be a multiple of 3.
  for (std::size_t i = 0; i < t.size(); i += 3) {
    Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    // Left unnormalised, since only the sign of the dot products below matters. A triangle with no
    // area gives a zero vector and is counted as bad.
    Vec3 face = glm::cross(b - a, c - a);
    // The offset from the centre of the bounds stands in for "outward". That holds for convex
    // shapes only, so a concave mesh could fail here with correct winding.
    Vec3 centroid = (a + b + c) / 3.0f - m.bounds().center;
    if (glm::dot(face, centroid) <= 0 || glm::dot(face, m.normals()[t[i]]) <= 0) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

TEST_F(MeshTest, ProceduralShapesAreClosedOutwardAndSized) {
  ExpectOutwardFacing(*Mesh::Box({2, 3, 4}), "box");
  ExpectOutwardFacing(*Mesh::Sphere(1.5f), "sphere");
  ExpectOutwardFacing(*Mesh::Cylinder(0.5f, 2), "cylinder");
  ExpectOutwardFacing(*Mesh::Capsule(0.5f, 3), "capsule");
  ExpectVec3Near(Mesh::Box({2, 3, 4})->bounds().size(), {2, 3, 4});
  ExpectVec3Near(Mesh::Sphere(1.5f)->bounds().size(), {3, 3, 3});
  // The height of a capsule includes its round caps: radius 0.5 and height 3 give a box of 1 × 3 ×
  // 1, not 4 high.
  ExpectVec3Near(Mesh::Capsule(0.5f, 3)->bounds().size(), {1, 3, 1});
  ExpectVec3Near(Mesh::Cylinder(0.5f, 2)->bounds().size(), {1, 2, 1});
  ExpectVec3Near(Mesh::Ramp({4, 1, 6})->bounds().size(), {4, 1, 6});
  // The flat ones face their documented way.
  auto plane = Mesh::Plane({10, 20}, 4);
  ExpectVec3Near(plane->bounds().size(), {10, 0, 20});
  // Four cells a side with two triangles each: 4 × 4 × 2 = 32.
  EXPECT_EQ(plane->triangleCount(), 32);
  const auto& pv = plane->vertices();
  const auto& pt = plane->triangles();
  // The cross product of the first triangle's edges shows the side its winding faces: +y for the
  // plane, and -z for the quad below.
  EXPECT_GT(glm::cross(pv[pt[1]] - pv[pt[0]], pv[pt[2]] - pv[pt[0]]).y, 0);
  auto quad = Mesh::Quad();
  ASSERT_EQ(quad->vertexCount(), 4);
  const auto& qv = quad->vertices();
  const auto& qt = quad->triangles();
  EXPECT_LT(glm::cross(qv[qt[1]] - qv[qt[0]], qv[qt[2]] - qv[qt[0]]).z, 0);
  EXPECT_EQ(quad->uv()[1], Vec2(0, 1));  // bottom-left, top-left, bottom-right, top-right
  EXPECT_EQ(quad->uv()[2], Vec2(1, 0));
}

TEST_F(MeshTest, GameCodeCanReshapeItsOwnCopy) {
  MeshRenderer* r = MakeBox("Box", {0, 0, 0});
  auto* f = r->GetComponent<MeshFilter>();
  // Held from before the first mesh() call, so the original can still be inspected after the
  // filter has switched to its own copy.
  auto shared = f->sharedMesh;
  Mesh* own = f->mesh();
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(f->mesh(), own);  // one copy, made once
  // Physics fits its shapes to what the filter offers as a mesh source: the reshaped copy.
  const MeshSource* source = MeshSource::Find(r->entity());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->sourceMesh(), own);
  // The version has to rise with an edit, as the pointer stays the same and cannot show that the
  // contents changed.
  uint64_t v0 = own->version();
  std::vector<Vec3> moved = own->vertices();
  // The box is 1 m a side, so tripling each vertex about the origin must give bounds of 3 on every
  // axis, both on the mesh and through the filter.
  for (Vec3& p : moved) p *= 3.0f;
  own->SetVertices(moved);
  EXPECT_GT(own->version(), v0);
  ExpectVec3Near(own->bounds().size(), {3, 3, 3});
  ExpectVec3Near(f->localBounds().size(), {3, 3, 3});
  ExpectVec3Near(shared->bounds().size(), {1, 1, 1});  // the shared box is untouched
  std::vector<Vec2> uv(own->uv().size(), Vec2(0.25f));
  own->SetUVs(uv);
  EXPECT_EQ(own->uv()[0], Vec2(0.25f));
}

TEST_F(MeshTest, BadTriangleListsAreRefused) {
  world.ExpectErrors({"triangle index 4 out of range", "triangle list length 2 is not a multiple of 3"});
  LogCapture log;
  Log::SetQuiet(true);
  auto m = Mesh::Quad();
  auto before = m->triangles();
  // A quad has 4 vertices, so 3 is the highest valid index and 4 is the first one out of range.
  EXPECT_FALSE(m->SetTriangles({0, 1, 4}));
  EXPECT_FALSE(m->SetTriangles({0, 1}));
  // A refused list leaves the old triangles whole; nothing is written before the check fails.
  EXPECT_EQ(m->triangles(), before);
  EXPECT_EQ(log.ErrorCount(), 2);
  // The quiet flag is set on Log itself, not on this world, so it has to be put back for the tests
  // that follow.
  Log::SetQuiet(false);
}

using MaterialTest = RenderTest;

TEST_F(MaterialTest, DescriptionsNameShaderColourTextureAndTiling) {
  struct Case {
    const char* text;
    const char* shader;  // null: must fail
    Color color;
  } cases[] = {
      {"Mobile/Diffuse", "Mobile/Diffuse", {1, 1, 1, 1}},
      {"Mobile/Diffuse|#ff0000", "Mobile/Diffuse", {1, 0, 0, 1}},
      {"Particles/Additive|#00ff0080|tex=SoftParticle", "Particles/Additive", {0, 1, 0, 128 / 255.0f}},
      {"Mobile/Diffuse Glow|tile=4", "Mobile/Diffuse Glow", {1, 1, 1, 1}},
      {"Mobile/Specular", nullptr, {}},
      {"Mobile/Diffuse|#ff00", nullptr, {}},
      {"Mobile/Diffuse|#gg0000", nullptr, {}},
      {"Mobile/Diffuse|shiny", nullptr, {}},
      {"Mobile/Diffuse|tile=0", nullptr, {}},
  };
  // A description is refused as a whole if one part is bad: an unknown shader, a colour of the
  // wrong length or with non-hex digits, an unknown word, or a tiling of 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto m = Material::FromDescription(c.text, &error);
    if (!c.shader) {
      EXPECT_EQ(m, nullptr);
      // A refusal must also say why, not just return null.
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->shader()->name, c.shader);
    EXPECT_NEAR(m->color().r, c.color.r, 1e-3f);
    EXPECT_NEAR(m->color().g, c.color.g, 1e-3f);
    // The optional fourth pair of digits is alpha: 80 in hex is 128, so 128 / 255 is about 0.502.
    // Without it alpha is 1.
    EXPECT_NEAR(m->color().a, c.color.a, 1e-3f);
  }
  auto tiled = Material::FromDescription("Mobile/Diffuse|tile=4", nullptr);
  // One tile number sets the scale on both axes.
  EXPECT_EQ(tiled->mainTextureScale, Vec2(4));
  EXPECT_NE(Material::FromDescription("Particles/Additive|tex=SoftParticle", nullptr)->mainTexture, nullptr);
}

TEST_F(MaterialTest, TintColourAndShaderSwitchKeepProperties) {
  auto m = Material::FromDescription("Particles/Alpha Blended|#80808040", nullptr);
  // The particle shaders multiply by "_TintColor", which the main colour is.
  EXPECT_TRUE(m->HasProperty("_TintColor"));
  // 40 in hex is 64, so the alpha is 64 / 255, about 0.251.
  EXPECT_NEAR(m->GetColor("_TintColor").a, 64 / 255.0f, 1e-3f);
  m->SetColor("_TintColor", {1, 0, 0, 0.5f});
  EXPECT_EQ(m->color(), Color(1, 0, 0, 0.5f));
  EXPECT_FALSE(m->HasProperty("_Nothing"));
  // Reading a colour the material lacks gives transparent black, so callers that must tell the two
  // apart need HasProperty.
  EXPECT_EQ(m->GetColor("_Nothing"), Color(0, 0, 0, 0));
  // Shaders are found by name and shared within an engine.
  auto plain = Shader::Find("Mobile/Diffuse");
  auto glow = Shader::Find(kGlowShaderName);
  ASSERT_TRUE(plain && glow);
  EXPECT_EQ(Shader::Find("Mobile/Diffuse"), plain);
  EXPECT_EQ(Shader::Find("Nope"), nullptr);
  auto body = Material::FromDescription("Mobile/Diffuse|#3366cc", nullptr);
  body->SetShader(glow);
  EXPECT_EQ(body->shader(), glow);
  // Compared with a fresh material of the same text, to show that the colour came through the
  // shader switch unchanged.
  EXPECT_EQ(body->color(), Material::FromDescription("Mobile/Diffuse|#3366cc", nullptr)->color());
  body->SetShader(plain);
  EXPECT_EQ(body->shader(), plain);
}

TEST_F(MaterialTest, RendererMaterialIsItsOwnCopy) {
  MeshRenderer* a = MakeBox("A", {0, 0, 0}, Vec3(1), "Particles/Alpha Blended");
  MeshRenderer* b = MakeBox("B", {0, 0, 0}, Vec3(1), "Particles/Alpha Blended");
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());  // one asset per name
  // material() gives this renderer its own copy and puts it in place of the shared one, which is
  // why sharedMaterial() of the two boxes differs afterwards.
  a->material()->SetColor("_TintColor", {1, 1, 1, 0.25f});
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(b->sharedMaterial()->color().a, 1.0f);
  // A clone of a renderer that has its own copy shares it until it asks for its own.
  Entity* c = Instantiate(a->entity());
  auto* cr = c->GetComponent<MeshRenderer>();
  // Writing 0.75 through the clone must first split it from the original, which therefore still
  // reads 0.25.
  cr->material()->SetColor("_TintColor", {1, 1, 1, 0.75f});
  EXPECT_EQ(a->material()->color().a, 0.25f);
}

// Own copies drawn from the render system's storage (made ahead for pooled clones, or left by
// destroyed renderers) must be exactly what a new Clone of the source is at first use: nothing
// of a copy's former life, nothing of the source from before.
TEST_F(MaterialTest, OwnCopiesFromKeptStorageAreAsFreshAsNewOnes) {
  // Compares a copy with its source property by property. The fallback of -1 for "_Fade" makes a
  // value present on one side only show up as a difference.
  auto same = [](const Material& copy, const Material& source) {
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.shader(), source.shader());
    EXPECT_EQ(copy.color(), source.color());
    EXPECT_EQ(copy.GetColor("_GlowColor"), source.GetColor("_GlowColor"));
    EXPECT_EQ(copy.HasProperty("_Spent"), source.HasProperty("_Spent"));
    EXPECT_EQ(copy.GetFloat("_Fade", -1), source.GetFloat("_Fade", -1));
    EXPECT_EQ(copy.mainTexture, source.mainTexture);
    EXPECT_EQ(copy.mainTextureScale, source.mainTextureScale);
  };
  auto body = world.engine().assets().Load<Material>("Mobile/Diffuse|#3366cc|tile=2");
  Entity* templ = &MakeBox("Template", {0, 0, 0}, Vec3(1), "Mobile/Diffuse|#3366cc|tile=2")->entity();
  // Makes one copy ahead, before the source is changed below, so a stale copy would be caught by
  // the comparison.
  render().ReserveMaterialCopies(*templ, 1);
  // The source changes after the copies were made ahead: the copy follows it, as a new one would.
  body->SetColor("_GlowColor", {0, 1, 0, 1});
  body->SetFloat("_Fade", 0.5f);
  MeshRenderer* a = MakeBox("A", {0, 0, 0}, Vec3(1), "Mobile/Diffuse|#3366cc|tile=2");
  ASSERT_NE(a->material(), body.get());
  same(*a->material(), *body);

  // A destroyed renderer's copy comes back for another source, with nothing of its old values.
  auto fx = world.engine().assets().Load<Material>("Particles/Alpha Blended|#ff000080|tex=SoftParticle");
  MeshRenderer* spent = MakeBox("Spent", {0, 0, 0}, Vec3(1), "Mobile/Diffuse|#3366cc|tile=2");
  // Kept as a bare pointer on purpose: it owns nothing, so it does not stop the storage from being
  // reused, and after the destroy it serves only as an address to compare.
  Material* old = spent->material();
  old->SetFloat("_Fade", 0.1f);
  // "_Spent" is set on neither source, so finding it on a later copy would mean old values had
  // leaked through.
  old->SetColor("_Spent", {1, 1, 1, 1});
  world.scene().DestroyImmediate(&spent->entity());
  MeshRenderer* b = MakeBox("B", {0, 0, 0}, Vec3(1), "Particles/Alpha Blended|#ff000080|tex=SoftParticle");
  EXPECT_EQ(b->material(), old);  // the same storage
  same(*b->material(), *fx);
  EXPECT_NE(b->material()->color(), body->color());

  // A copy someone still holds is never handed to another renderer.
  MeshRenderer* held = MakeBox("Held", {0, 0, 0}, Vec3(1), "Mobile/Diffuse|#3366cc|tile=2");
  // A second owner that outlives the renderer. This is what must keep the storage from being
  // handed out again, unlike the bare pointer above.
  std::shared_ptr<Material> keep = held->materials().front();
  world.scene().DestroyImmediate(&held->entity());
  MeshRenderer* c = MakeBox("C", {0, 0, 0}, Vec3(1), "Mobile/Diffuse|#3366cc|tile=2");
  EXPECT_NE(c->material(), keep.get());
  same(*c->material(), *body);
  EXPECT_EQ(keep->color(), body->color());  // untouched
}

TEST_F(MaterialTest, SceneDataBuildsRenderComponents) {
  world.LoadSceneText(R"({"render": {"fogStart": 30, "skyTop": [0, 0, 1]},
    "entities": [
      {"name": "Sun", "rotation": [50, 30, 0], "components": [
        {"type": "Light", "lightType": "Directional", "intensity": 1.2, "color": [1, 0.9, 0.8]}]},
      {"name": "Decal", "components": [{"type": "MeshFilter", "mesh": "Quad"},
        {"type": "MeshRenderer", "materials": ["Particles/Alpha Blended|#ffffffc0"]}]},
      {"name": "Fx", "components": [{"type": "ParticleSystem", "startSpeed": 3, "startColor": [0.5, 0.5, 0.5, 0.4],
        "emission": {"rateOverTime": 12, "bursts": [{"time": 0.5, "count": 4}]},
        "shape": {"shape": "Sphere", "radius": 0.3}},
        {"type": "ParticleSystemRenderer", "renderMode": "Mesh", "mesh": "Sphere"}]}]})");
  auto* decal = world.scene().FindActiveEntity("Decal");
  EXPECT_EQ(decal->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 4);
  // c0 in hex is 192, and the alpha is read through the tint property that this shader uses as its
  // main colour.
  EXPECT_NEAR(decal->GetComponent<MeshRenderer>()->sharedMaterial()->GetColor("_TintColor").a, 192 / 255.0f, 1e-3f);
  auto* ps = world.scene().FindActiveEntity("Fx")->GetComponent<ParticleSystem>();
  EXPECT_EQ(ps->emission.rateOverTime, 12);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].count, 4);
  EXPECT_EQ(ps->shape.shape, ParticleShape::Sphere);
  EXPECT_EQ(world.scene().FindActiveEntity("Fx")->GetComponent<ParticleSystemRenderer>()->renderMode,
            ParticleRenderMode::Mesh);
  EXPECT_EQ(render().settings.fogStart, 30);
  // The scene gives three numbers, so alpha is filled in as 1.
  EXPECT_EQ(render().settings.skyTop, Color(0, 0, 1, 1));
  EXPECT_EQ(world.scene().FindActiveEntity("Sun")->GetComponent<Light>()->type, LightType::Directional);
}

TEST_F(MaterialTest, BadRenderDataFailsWithItsPath) {
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {R"({"entities": [{"name": "A", "components": [{"type": "MeshFilter", "mesh": "Teapot"}]}]})", "Teapot"},
      {R"({"entities": [{"name": "A", "components": [{"type": "MeshRenderer", "materials": ["Mobile/Shiny"]}]}]})",
       "unknown shader"},
      {R"({"render": {"fogDensity": 1}, "entities": []})", "fogDensity"},
      {R"({"entities": [{"name": "A", "components": [{"type": "Light", "lightType": "Spot"}]}]})", "Spot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      world.LoadSceneText(c.json, "bad.json");
      // Reached only if the load did not throw. It records the failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      // Looks for a fragment that names the offending value or key, leaving the rest of the
      // message free to change.
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gw::testing
