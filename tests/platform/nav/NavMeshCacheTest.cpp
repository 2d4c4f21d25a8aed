#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "NavTestSupport.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavTypes.h"
#include "support/World.h"

namespace gw {
namespace {

std::string CacheFile(testing::World& world, uint64_t hash) {
  char hex[17];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
  return world.engine().assets().buildDir() + "/navcache/" + hex + ".bin";
}

// Levels only these tests bake, so that other tests' caches never answer for them. Each test
// uses its own x: CTest runs the tests in parallel processes that share the cache folder.
NavGeometry CacheLevel(float x) {
  NavGeometry g = navtest::Arena(false);
  g.AddBox(navtest::Box({x, 0.5f, -3.125f}, {2, 1, 3}));
  return g;
}

using Source = NavMeshSystem::Source;

TEST(NavMeshCacheTest, SecondLoadUsesTheCacheInMemoryAndOnDisk) {
  RegisterPlatformNavTypes();
  const NavGeometry level = CacheLevel(7.25f), other = CacheLevel(-6.5f);
  const uint64_t hash = HashNavInput(level, NavBuildSettings{});
  std::string file;
  {
    testing::World world;
    file = CacheFile(world, hash);
    std::filesystem::remove(file);
    std::filesystem::remove(CacheFile(world, HashNavInput(other, NavBuildSettings{})));
    auto& nav = world.engine().GetSystem<NavMeshSystem>();
    LogCapture log;
    nav.AddExtraGeometry(level);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(nav.lastSource(), Source::Baked);
    EXPECT_EQ(nav.lastHash(), hash);
    EXPECT_TRUE(log.Contains("Navigation mesh baked in"));
    EXPECT_TRUE(std::filesystem::exists(file));

    // Another level, then the first again: this engine remembers it.
    nav.ClearExtraGeometry();
    nav.AddExtraGeometry(other);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(nav.lastSource(), Source::Baked);
    nav.ClearExtraGeometry();
    nav.AddExtraGeometry(level);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(nav.lastSource(), Source::MemoryCache);
    EXPECT_EQ(nav.bakeCount(), 2);
  }
  {
    // A new engine (a new run of the game) reads the file instead of baking.
    testing::World world;
    auto& nav = world.engine().GetSystem<NavMeshSystem>();
    nav.AddExtraGeometry(level);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(nav.lastSource(), Source::DiskCache);
    EXPECT_EQ(nav.bakeCount(), 0);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 5}, hit, 1, NavMesh::WalkableMask));
  }
}

TEST(NavMeshCacheTest, DamagedOrForeignCacheFilesAreRebaked) {
  RegisterPlatformNavTypes();
  const NavGeometry level = CacheLevel(4.75f);
  const uint64_t hash = HashNavInput(level, NavBuildSettings{});
  NavMeshData data;
  {
    NavBakeResult r = BakeNavMesh(level, NavBuildSettings{});
    ASSERT_TRUE(r.ok) << r.error;
    data = r.data;
  }
  std::vector<uint8_t> good = SerializeNavMesh(data, hash);
  NavMeshData back;
  ASSERT_TRUE(DeserializeNavMesh(good, hash, back));
  EXPECT_EQ(back.tiles, data.tiles);
  EXPECT_FALSE(DeserializeNavMesh(good, hash + 1, back)) << "a file of other geometry";

  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3));
  for (const auto* bad : {&flipped, &truncated}) {
    EXPECT_FALSE(DeserializeNavMesh(*bad, hash, back));
    testing::World world;
    std::string file = CacheFile(world, hash);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bad->data()), static_cast<std::streamsize>(bad->size()));
    auto& nav = world.engine().GetSystem<NavMeshSystem>();
    nav.AddExtraGeometry(level);
    ASSERT_TRUE(NavMesh::HasMesh());
    EXPECT_EQ(nav.lastSource(), Source::Baked);
  }
}

// Every process that runs the game or its tests shares the cache folder. A name another writer
// holds (here the old shared temporary name, made unwritable) must not stop this one's write:
// with one temporary name for all, two bakes at once renamed each other's file away.
TEST(NavMeshCacheTest, WritersSharingTheFolderDoNotStopEachOther) {
  RegisterPlatformNavTypes();
  const NavGeometry level = CacheLevel(-8.75f);
  const uint64_t hash = HashNavInput(level, NavBuildSettings{});
  testing::World world;
  std::string file = CacheFile(world, hash);
  std::filesystem::remove(file);
  std::filesystem::create_directories(file + ".tmp");
  auto& nav = world.engine().GetSystem<NavMeshSystem>();
  nav.AddExtraGeometry(level);
  ASSERT_TRUE(NavMesh::HasMesh());
  EXPECT_EQ(nav.lastSource(), Source::Baked);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(world.UnexpectedErrors().empty());
  std::filesystem::remove(file + ".tmp");
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    EXPECT_FALSE(entry.path().string().starts_with(file + ".")) << "left behind: " << entry.path();
}

TEST(NavMeshCacheTest, SettingsArePartOfTheKey) {
  const NavGeometry level = CacheLevel(-3.25f);
  NavBuildSettings coarse;
  coarse.cellSize = 0.5f;
  EXPECT_NE(HashNavInput(level, NavBuildSettings{}), HashNavInput(level, coarse));
  NavGeometry moved = level;
  moved.verts[0] += 0.01f;
  EXPECT_NE(HashNavInput(level, NavBuildSettings{}), HashNavInput(moved, NavBuildSettings{}));
}

}  // namespace
}  // namespace gw
