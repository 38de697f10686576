/*
 * Checks the two kinds of shadow data and the manager that hands them out. Mesh data is built from
 * closed meshes and records the neighbour of each face; stencil data is built from open ones and
 * records boundary edges and caps. The manager tests cover pool limits, reference counts, shutdown
 * and the reference table. Meshes come from the helpers in the shared test header, and expected
 * assertions are announced before the call that raises them.
 */
#include "ShadowTestMeshes.h"

#include "ScriptedMessageBoxes.h"
#include "V_Shadow/V_ShadowDataManager.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

using ShadowTest::Load;

// The cube has 12 triangles with a vertex for each corner, 12 * 3 = 36, but just 8 positions.
// Neighbours can be found only if edges are matched by position, as no two faces share a vertex.
TEST(V_ShadowMeshData, SplitVertexCubeBuildsClosedThroughThePositionPool)
{
    V_MeshData mesh;
    ASSERT_TRUE(Load(mesh, ShadowTest::SplitCube()));
    ASSERT_EQ(mesh.GetVertexTotal(), 36u);
    V_ShadowMeshData data;
    ASSERT_TRUE(data.Build(mesh));
    EXPECT_EQ(data.GetVertexTotal(), 8u);
    ASSERT_EQ(data.GetFaceCount(), 12u);
    // Every neighbour is another face that shares the edge's two positions, and the relation is mutual.
    for (uint32_t i = 0; i < 12; ++i)
    {
        const V_ShadowMeshFaceData& face = data.GetFaces()[i];
        for (int j = 0; j < 3; ++j)
        {
            const int32_t k = face.m_Neighbours[j];
            ASSERT_TRUE(k >= 0 && k < 12 && k != static_cast<int32_t>(i)) << i << " " << j;
            // Neighbour j lies across the edge from corner j to corner (j + 1) % 3, so j = 2 means
            // corners 2 and 0. A set ignores direction, which matters because two faces wound
            // alike run along their common edge in opposite directions.
            const std::set<uint16_t> edge = {face.m_Indices[j], face.m_Indices[(j + 1) % 3]};
            bool shared = false;
            bool mutual = false;
            const V_ShadowMeshFaceData& other = data.GetFaces()[k];
            for (int m = 0; m < 3; ++m)
            {
                shared = shared || std::set<uint16_t>{other.m_Indices[m], other.m_Indices[(m + 1) % 3]} == edge;
                mutual = mutual || other.m_Neighbours[m] == static_cast<int32_t>(i);
            }
            EXPECT_TRUE(shared && mutual) << i << " " << j;
        }
    }
}

// A quad has edges with one face. The second mesh has the same triangle wound both ways, so each
// edge does have two faces and a different report is due.
TEST(V_ShadowMeshData, OpenAndDoubleSidedMeshesAreRefusedWithTheirReports)
{
    V_MeshData quad;
    ASSERT_TRUE(Load(quad, ShadowTest::Quad()));
    V_ShadowMeshData data;
    VorneTest::ExpectAssertion(u"The source mesh for a shadow is not closed.");
    EXPECT_FALSE(data.Build(quad));

    V_MeshData pair;
    const std::vector<V_Vector> positions = {V_Vector(0, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 1, 0)};
    ASSERT_TRUE(Load(pair, ShadowTest::Mesh(positions, {0, 1, 2, 0, 2, 1}, false)));
    VorneTest::ExpectAssertion(u"The source mesh contains double sided polygons.");
    EXPECT_FALSE(data.Build(pair));
}

TEST(V_ShadowStencilData, QuadBuildsOpenWithFourBoundaryEdgesAndTwoCaps)
{
    V_MeshData quad;
    ASSERT_TRUE(Load(quad, ShadowTest::Quad()));
    V_ShadowStencilData data;
    ASSERT_TRUE(data.Build(quad));
    EXPECT_TRUE(data.IsStatic());
    ASSERT_EQ(data.GetSilhouetteEdgeCount(), 4u);
    ASSERT_EQ(data.GetCapTriangleCount(), 2u);
    std::set<std::pair<uint16_t, uint16_t>> edges;
    for (uint32_t e = 0; e < 4; ++e)
        edges.insert({data.GetSilhouetteIndices()[2 * e], data.GetSilhouetteIndices()[2 * e + 1]});
    // The triangles 0 1 2 and 0 2 3 share the diagonal, which runs 2 to 0 in the first and 0 to 2
    // in the second, so it drops out. The first leaves 0-1 and 1-2, the second 2-3 and 3-0, each
    // kept in its triangle's direction.
    EXPECT_EQ(edges, (std::set<std::pair<uint16_t, uint16_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
    EXPECT_EQ(std::vector<uint16_t>(data.GetCapIndices(), data.GetCapIndices() + 6),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_NE(data.GetShadowVolumeVertices(), nullptr);
    EXPECT_EQ(data.GetShadowVolumeVertices()[2], V_Vector(1, 1, 0, 1));

    V_MeshData cube;
    ASSERT_TRUE(Load(cube, ShadowTest::SplitCube()));
    // The same object is built again on purpose: a closed cube has no boundary edge, so the build
    // fails, and the quad's four edges must not survive it.
    EXPECT_FALSE(data.Build(cube));
    EXPECT_EQ(data.GetSilhouetteEdgeCount(), 0u);
}

TEST(V_ShadowDataManager, PoolsHandOutDataByReference)
{
    V_ShadowDataManager::Init();
    std::vector<HVSHADOWDATA> handles;
    for (uint32_t i = 0; i < V_SHADOW_MESH_DATA_POOL_SIZE; ++i)
    {
        handles.push_back(V_ShadowDataManager::AllocateMeshData());
        ASSERT_NE(handles.back(), nullptr) << i;
    }
    // With the whole pool handed out, the next request gives null.
    EXPECT_EQ(V_ShadowDataManager::AllocateMeshData(), nullptr);
    // The other kind has its own pool.
    const HVSHADOWDATA hStencil = V_ShadowDataManager::AllocateStencilData();
    ASSERT_NE(hStencil, nullptr);
    EXPECT_FALSE(V_ShadowDataManager::GetShadowData(hStencil)->IsMeshData());
    EXPECT_TRUE(V_ShadowDataManager::GetShadowData(handles[0])->IsMeshData());

    // Releasing one handle makes room for exactly one more, which leaves the pool full again for
    // the reference checks.
    V_ShadowDataManager::Release(handles.back());
    handles.pop_back();
    const HVSHADOWDATA hAgain = V_ShadowDataManager::AllocateMeshData();
    ASSERT_NE(hAgain, nullptr);

    // A second reference keeps the data until its own release.
    EXPECT_EQ(V_ShadowDataManager::AddReference(hAgain), hAgain);
    V_ShadowDataManager::Release(hAgain);
    // Still null, as one of the two references remains; the second release is what frees the
    // entry.
    EXPECT_EQ(V_ShadowDataManager::AllocateMeshData(), nullptr);
    V_ShadowDataManager::Release(hAgain);
    const HVSHADOWDATA hLast = V_ShadowDataManager::AllocateMeshData();
    EXPECT_NE(hLast, nullptr);

    V_MeshData cube;
    ASSERT_TRUE(Load(cube, ShadowTest::SplitCube()));
    auto* pData = static_cast<V_ShadowMeshData*>(V_ShadowDataManager::GetShadowData(hLast));
    ASSERT_TRUE(pData->Build(cube));
    V_ShadowDataManager::Shutdown();
    // The pointer is read after shutdown to see that the built faces were dropped, even though the
    // handle was never released.
    EXPECT_EQ(pData->GetFaceCount(), 0u);
    V_ShadowDataManager::Init();
    V_ShadowDataManager::Shutdown();
}

TEST(V_ShadowDataManager, ReferenceTableAnswersOnlyFilledEnabledEntries)
{
    V_ShadowDataManager::Init();
    V_ShadowDataManager::InitReferences(4, true);
    // Index 0 is in range but has not been filled, and index 4 is one past the end of a table of
    // four.
    EXPECT_EQ(V_ShadowDataManager::FindReference(0), nullptr);
    EXPECT_EQ(V_ShadowDataManager::FindReference(4), nullptr);
    V_ShadowDataManager::InitReferences(4, false);
    EXPECT_EQ(V_ShadowDataManager::FindReference(1), nullptr);
    V_ShadowDataManager::FreeReferences();
    V_ShadowDataManager::Shutdown();
}
