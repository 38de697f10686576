#include "ShadowTestMeshes.h"

#include "V_Shadow/V_Shadow.h"
#include "V_Shadow/V_ShadowDataManager.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using ShadowTest::Load;

namespace
{
using EdgeSet = std::set<std::set<uint16_t>>;

EdgeSet Silhouette(const V_Shadow& shadow)
{
    EdgeSet edges;
    for (uint32_t e = 0; e < shadow.GetSilhouetteEdgeCount(); ++e)
        edges.insert({shadow.GetSilhouetteIndices()[2 * e], shadow.GetSilhouetteIndices()[2 * e + 1]});
    return edges;
}

V_Vector VolumeVertex(const V_Shadow& shadow, uint32_t i)
{
    const float* p = shadow.GetVolumeVertices() + size_t{i} * 3;
    return V_Vector(p[0], p[1], p[2]);
}

// A closed cube's shadow data and a shadow cast by it through the stand-in model and mesh.
class V_ShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        V_ShadowDataManager::Init();
        ASSERT_TRUE(Load(m_Cube, ShadowTest::SplitCube()));
        m_hData = V_ShadowDataManager::AllocateMeshData();
        ASSERT_TRUE(static_cast<V_ShadowMeshData*>(V_ShadowDataManager::GetShadowData(m_hData))->Build(m_Cube));
        ASSERT_TRUE(m_Shadow.Create(m_hData, &m_Model, &m_Mesh));
    }
    void TearDown() override
    {
        m_Shadow.Release();
        V_ShadowDataManager::Shutdown();
    }

    V_MeshData m_Cube;
    ShadowTest::FakeModel m_Model;
    ShadowTest::FakeMesh m_Mesh{m_Cube};
    HVSHADOWDATA m_hData = nullptr;
    V_Shadow m_Shadow;
};
} // namespace

TEST_F(V_ShadowTest, OverheadLightGivesTheEdgesBetweenUpAndDownFaces)
{
    m_Shadow.Update(V_Vector(0.0f, 0.0f, -1.0f), true);
    ASSERT_TRUE(m_Shadow.IsVolumeCurrent());
    // The sides count as lit (they face the light by less than the threshold), so the outline is the bottom square.
    EXPECT_EQ(Silhouette(m_Shadow), (EdgeSet{{0, 1}, {1, 3}, {3, 2}, {2, 0}}));
    EXPECT_EQ(m_Shadow.GetVolumeIndexCount(), 6u * 4 + 3u * 12);
    EXPECT_EQ(m_Shadow.GetVolumeVertexCount(), 16u);
    EXPECT_TRUE(VolumeVertex(m_Shadow, 7).IsEqual(V_Vector(1.0f, 1.0f, 0.9f), 1e-6f));
    EXPECT_TRUE(VolumeVertex(m_Shadow, 8 + 7).IsEqual(V_Vector(1.0f, 1.0f, -9.1f), 1e-5f));
    // Every index names a volume vertex; sides come first, then one cap per face.
    for (uint32_t i = 0; i < m_Shadow.GetVolumeIndexCount(); ++i)
        ASSERT_LT(m_Shadow.GetVolumeIndices()[i], 16u);
}

TEST_F(V_ShadowTest, PointLightAboveOutlinesTheTopAndExtrudesAwayFromIt)
{
    const V_Vector light(0.0f, 0.0f, 5.0f);
    m_Shadow.Update(light, false);
    EXPECT_EQ(Silhouette(m_Shadow), (EdgeSet{{4, 5}, {5, 7}, {7, 6}, {6, 4}}));
    EXPECT_EQ(m_Shadow.GetVolumeIndexCount(), 60u);
    // Corner 4 at (-1, -1, 1): out along the unit ray from the light.
    V_Vector ray = V_Vector(-1.0f, -1.0f, 1.0f) - light;
    ray.Normalize();
    const V_Vector near = VolumeVertex(m_Shadow, 4);
    const V_Vector far = VolumeVertex(m_Shadow, 12);
    EXPECT_TRUE(near.IsEqual(V_Vector(-1.0f, -1.0f, 1.0f) + ray * 0.1f, 1e-3f));
    EXPECT_TRUE(far.IsEqual(near + ray * 10.0f, 1e-2f));
}

TEST_F(V_ShadowTest, LightIsTakenIntoTheShadowsFrame)
{
    // Turned a quarter about z and moved: a light along +x in the world falls along -y in the mesh.
    m_Shadow.SetPosition(V_Vector(10.0f, 0.0f, 0.0f));
    m_Shadow.SetOrientation(V_Quat(0.0f, 0.0f, 1.0f, V_PI * 0.5f));
    m_Shadow.Update(V_Vector(1.0f, 0.0f, 0.0f), true);
    // Lit: every face but the -y one, which faces away from a light coming from +y.
    EXPECT_EQ(Silhouette(m_Shadow), (EdgeSet{{0, 1}, {1, 5}, {5, 4}, {4, 0}}));
}

TEST_F(V_ShadowTest, VolumesAreRebuiltOnlyWhenSomethingChanged)
{
    const V_Vector down(0.0f, 0.0f, -1.0f);
    m_Shadow.Update(down, true);
    EXPECT_EQ(m_Mesh.m_Reads, 1u);
    m_Shadow.Update(down, true);
    EXPECT_EQ(m_Mesh.m_Reads, 1u);

    m_Shadow.SetPosition(V_Vector());
    m_Shadow.SetScale(V_Vector(1.0f, 1.0f, 1.0f));
    m_Shadow.SetOrientation(V_Quat());
    EXPECT_TRUE(m_Shadow.IsVolumeCurrent());
    m_Shadow.SetScale(V_Vector(1.0f, 1.0f, 2.0f));
    EXPECT_FALSE(m_Shadow.IsVolumeCurrent());
    m_Shadow.Update(down, true);
    EXPECT_TRUE(m_Shadow.IsVolumeCurrent());

    // A new pose is read, and the volume follows it.
    m_Model.m_Time = 0.5f;
    m_Mesh.m_Offset = V_Vector(0.0f, 0.0f, 3.0f);
    m_Shadow.Update(down, true);
    EXPECT_EQ(m_Mesh.m_Reads, 2u);
    EXPECT_TRUE(VolumeVertex(m_Shadow, 7).IsEqual(V_Vector(1.0f, 1.0f, 3.9f), 1e-5f));
    m_Model.m_IsPoseChanged = true;
    m_Shadow.Update(down, true);
    EXPECT_EQ(m_Mesh.m_Reads, 3u);
}

TEST(V_ShadowOpen, QuadVolumeCapsBothEndsWithTheSameWinding)
{
    V_ShadowDataManager::Init();
    V_MeshData quad;
    ASSERT_TRUE(Load(quad, ShadowTest::Quad()));
    const HVSHADOWDATA hData = V_ShadowDataManager::AllocateStencilData();
    ASSERT_TRUE(static_cast<V_ShadowStencilData*>(V_ShadowDataManager::GetShadowData(hData))->Build(quad));
    V_Shadow shadow;
    // Static open data needs no caster: it draws from its own copy of the positions.
    ASSERT_TRUE(shadow.Create(hData, nullptr, nullptr));
    shadow.Update(V_Vector(0.0f, 0.0f, -1.0f), true);
    ASSERT_EQ(shadow.GetVolumeIndexCount(), 6u * 4 + 6u * 2);
    const uint16_t* caps = shadow.GetVolumeIndices() + 24;
    EXPECT_EQ(std::vector<uint16_t>(caps, caps + 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_TRUE(VolumeVertex(shadow, 6).IsEqual(V_Vector(1.0f, 1.0f, -10.1f), 1e-5f));
    shadow.Release();
    V_ShadowDataManager::Shutdown();
}
