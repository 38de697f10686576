/*
 * Tests the static manager that owns a fixed pool of terrains and spreads intersection queries
 * over them. Init sets the pool size, NewTerrain and DestroyTerrain hand elements out and take
 * them back, and queries then consider the visible terrains. Rays and vertical lines choose the
 * nearest surface, while spheres and segments take the first terrain that answers. Since the
 * manager's state is static, it is shut down after each test.
 */
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_TerrainManager.h"

#include <gtest/gtest.h>

namespace
{
class V_TerrainManagerTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early, so no pool leaks into the next test. The
    // first test has already shut the manager down itself, so a repeated shutdown must work too.
    void TearDown() override { V_TerrainManager::Shutdown(); }
};
} // namespace

TEST_F(V_TerrainManagerTest, HandsOutThePoolLastElementFirst)
{
    V_TerrainArchives archives;
    // A made-up handle that is only stored and compared here.
    archives.hTerrainSetArchive = reinterpret_cast<V_ArkHandle>(0x1234);
    ASSERT_TRUE(V_TerrainManager::Init(2, archives));
    EXPECT_EQ(V_TerrainManager::GetArchives().hTerrainSetArchive, archives.hTerrainSetArchive);
    const HVTERRAIN first = V_TerrainManager::NewTerrain();
    const HVTERRAIN second = V_TerrainManager::NewTerrain();
    ASSERT_NE(first, V_INVALID_HANDLE);
    ASSERT_NE(second, V_INVALID_HANDLE);
    // The second array element comes first.
    EXPECT_EQ(V_TerrainManager::GetTerrainObject(first) - V_TerrainManager::GetTerrainObject(second), 1);
    // Both elements are in use, so the request fails and the count stays at 2.
    EXPECT_EQ(V_TerrainManager::NewTerrain(), V_INVALID_HANDLE);
    EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 2u);

    // A terrain given back is emptied and handed out next.
    ASSERT_TRUE(TerrainTest::MakeGrid(*V_TerrainManager::GetTerrainObject(first), 2, 2));
    // An invalid handle is ignored: only the next call brings the count down to 1.
    V_TerrainManager::DestroyTerrain(V_INVALID_HANDLE);
    V_TerrainManager::DestroyTerrain(first);
    EXPECT_TRUE(V_TerrainManager::GetTerrainObject(first)->IsEmpty());
    EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 1u);
    EXPECT_EQ(V_TerrainManager::NewTerrain(), first);

    // A second start discards every terrain; a start with no terrains keeps the archives and hands out none.
    ASSERT_TRUE(V_TerrainManager::Init(0, archives));
    EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 0u);
    EXPECT_EQ(V_TerrainManager::NewTerrain(), V_INVALID_HANDLE);
    EXPECT_EQ(V_TerrainManager::GetArchives().hTerrainSetArchive, archives.hTerrainSetArchive);
    V_TerrainManager::Shutdown();
    EXPECT_EQ(V_TerrainManager::GetArchives().hTerrainSetArchive, V_INVALID_HANDLE);
}

// Two overlapping terrains at heights 5 and 8: the ray from above meets the higher one; hidden terrains are skipped.
TEST_F(V_TerrainManagerTest, PicksTheNearerOfTwoTerrains)
{
    ASSERT_TRUE(V_TerrainManager::Init(2, V_TerrainArchives()));
    // The creation order matters: high is the newer terrain, which the sphere and segment checks
    // at the end rely on.
    const HVTERRAIN low = V_TerrainManager::NewTerrain(), high = V_TerrainManager::NewTerrain();
    ASSERT_TRUE(TerrainTest::MakeGrid(*V_TerrainManager::GetTerrainObject(low), 8, 8, 1.0f, V_Vector(0, 0, 5)));
    ASSERT_TRUE(TerrainTest::MakeGrid(*V_TerrainManager::GetTerrainObject(high), 4, 4, 1.0f, V_Vector(2, 2, 8)));

    V_Vector hit(-1, -1, -1), normal(-1, -1, -1);
    // Low covers 0 to 8 on both axes and high 2 to 6, so (3, 3) lies over both and (7, 7) over low
    // alone.
    ASSERT_TRUE(V_TerrainManager::IntersectRay(V_Vector(3, 3, 50), V_Vector(0, 0, -1), hit, &normal));
    EXPECT_TRUE(TerrainTest::Near(hit, V_Vector(3, 3, 8)));
    EXPECT_TRUE(TerrainTest::Near(normal, V_Vector(0, 0, 1)));
    // From below the nearer surface is the lower one.
    ASSERT_TRUE(V_TerrainManager::IntersectRay(V_Vector(3, 3, -50), V_Vector(0, 0, 1), hit));
    EXPECT_TRUE(TerrainTest::Near(hit, V_Vector(3, 3, 5)));
    ASSERT_TRUE(V_TerrainManager::IntersectRay(V_Vector(7, 7, 50), V_Vector(0, 0, -1), hit));
    EXPECT_TRUE(TerrainTest::Near(hit, V_Vector(7, 7, 5)));

    V_TerrainManager::SetVisible(high, false);
    ASSERT_TRUE(V_TerrainManager::IntersectRay(V_Vector(3, 3, 50), V_Vector(0, 0, -1), hit));
    EXPECT_TRUE(TerrainTest::Near(hit, V_Vector(3, 3, 5)));
    ASSERT_TRUE(V_TerrainManager::IntersectVerticalLine(V_Segment(V_Vector(3, 3, 50), V_Vector(3, 3, -50)), hit));
    EXPECT_EQ(hit.z, 5.0f);
    V_TerrainManager::SetVisible(low, false);
    // Clears the last hit so the three misses can be seen to leave it unwritten.
    hit.Set(-1, -1, -1);
    EXPECT_FALSE(V_TerrainManager::IntersectRay(V_Vector(3, 3, 50), V_Vector(0, 0, -1), hit, &normal));
    EXPECT_FALSE(V_TerrainManager::IntersectSphere(V_Vector(3, 3, 5), 1.0f, hit));
    EXPECT_FALSE(V_TerrainManager::IntersectLineSegment(V_Segment(V_Vector(3, 3, 50), V_Vector(4, 4, -50)), hit));
    EXPECT_EQ(hit, V_Vector(-1, -1, -1));

    // The first live, visible terrain met answers the other tests: the newest first.
    V_TerrainManager::SetVisible(low, true);
    V_TerrainManager::SetVisible(high, true);
    // The sphere spans z 4.5 to 8.5 and touches both terrains, each 1.5 from its centre.
    ASSERT_TRUE(V_TerrainManager::IntersectSphere(V_Vector(3, 3, 6.5f), 2.0f, hit));
    EXPECT_NEAR(hit.z, 8.0f, 1e-5f);
    // Coming from below, the segment crosses low at 5 first, yet the answer is 8: order of
    // creation decides, not distance.
    ASSERT_TRUE(V_TerrainManager::IntersectLineSegment(V_Segment(V_Vector(3, 3, -50), V_Vector(3.5f, 3.5f, 50)), hit));
    EXPECT_NEAR(hit.z, 8.0f, 1e-4f);
}
