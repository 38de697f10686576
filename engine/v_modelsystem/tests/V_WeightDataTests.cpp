/*
 * Tests how V_WeightData reads skin weights, refuses damaged files and fills a vertex buffer for
 * blending. The file images come from WeightFileWriter: each vertex names a run in a shared table
 * of joint and weight pairs, and each joint used needs a bind position. The reading tests start
 * from the same two-vertex image, which the damage cases then alter one field at a time. The blend
 * test joins weights with a mesh and needs the rasterizer fixture for its buffer.
 */
#include "ModelTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/WeightFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_WeightData.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <bit>

namespace
{
WeightFileWriter TwoVertices(float version)
{
    WeightFileWriter writer;
    writer.version = version;
    // One pair for the first vertex and two for the second, so the pair table has three entries
    // and the second vertex's run starts at offset 1.
    writer.AddVertex({{0, 1.0f}});
    writer.AddVertex({{0, 0.25f}, {1, 0.75f}});
    writer.bindPositions = {{1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 4.0f, 0.5f}};
    return writer;
}
} // namespace

TEST(V_WeightData, ReadsEveryVersionFromOneOnAndNegatesTheBindPositions)
{
    for (float version : {1.0f, 2.5f})
    {
        V_WeightData weights;
        ASSERT_TRUE(ModelTest::Read(weights, TwoVertices(version).Build()));
        ASSERT_EQ(weights.GetVertexCount(), 2u);
        ASSERT_EQ(weights.GetWeightCount(), 3u);
        EXPECT_EQ(weights.GetVertexInfo()[1].weightOffsetIndex, 1u);
        // Pair 2 is the second pair of vertex 1: joint 1 with weight 0.75.
        EXPECT_EQ(weights.GetVertexWeights()[2].jointIndex, 1u);
        EXPECT_EQ(weights.GetVertexWeights()[2].weightValue, 0.75f);
        // x, y and z change sign on reading, while w keeps the file's value of 1.
        const V_Vector& bind = weights.GetBindPoseVectors()[0];
        EXPECT_EQ(bind.x, -1.0f);
        EXPECT_EQ(bind.y, -2.0f);
        EXPECT_EQ(bind.z, -3.0f);
        EXPECT_EQ(bind.w, 1.0f);
    }
    // A file with no vertices is valid and gives empty data, not an error.
    V_WeightData empty;
    EXPECT_TRUE(ModelTest::Read(empty, WeightFileWriter().Build()));
    EXPECT_EQ(empty.GetVertexCount(), 0u);
}

TEST(V_WeightData, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        WeightFileWriter writer;
    };
    std::vector<Case> cases;
    cases.push_back({"version 0.9", TwoVertices(0.9f)});
    cases.push_back({"pairs beyond the pair table", TwoVertices(1.0f)});
    // The run starts at offset 1, so three pairs would end at 4 in a table of 3.
    cases.back().writer.vertices[1].count = 3;
    cases.push_back({"an offset beyond the pair table", TwoVertices(1.0f)});
    // With its count of 1 this offset wraps to 0 in 32 bits, so a check on the plain sum would let
    // it through.
    cases.back().writer.vertices[0].offset = 0xFFFFFFFF;
    cases.push_back({"a joint without a bind pose", TwoVertices(1.0f)});
    // There are two bind positions, which makes 1 the last valid joint.
    cases.back().writer.pairs[0].joint = 2;
    cases.push_back({"a weight of 0", TwoVertices(1.0f)});
    // Weights must be above 0 and at most 1. The valid file holds a weight of exactly 1, so the
    // upper bound is inclusive.
    cases.back().writer.pairs[1].weight = 0.0f;
    cases.push_back({"a weight above 1", TwoVertices(1.0f)});
    cases.back().writer.pairs[1].weight = 1.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        V_WeightData weights;
        EXPECT_FALSE(ModelTest::Read(weights, c.writer.Build()));
    }
    const std::vector<uint8_t> bytes = TwoVertices(1.0f).Build();
    // Cuts the valid file at every length from 0 to one byte short. Each cut must be refused,
    // wherever in the file it falls.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        V_WeightData weights;
        EXPECT_FALSE(ModelTest::Read(weights, ModelTest::Prefix(bytes, size))) << size;
    }
}

namespace
{
// Three vertices sharing position 1 of a two-position mesh: vertex 0 at position 0, vertices 1 to 3 at 1.
MeshFileWriter SharedPositionMesh()
{
    MeshFileWriter mesh;
    mesh.vertexTotal = 4;
    mesh.flags = 0x01;
    mesh.pools.positions = {1, 2, 3, 1, 4, 5, 6, 1};
    // Maps each of the four vertices to a position. Weights are stored per position, so this table
    // decides which weights a vertex gets.
    mesh.vtp[0] = {0, 1, 1, 1};
    mesh.DeriveRuns(0);
    mesh.faces = {0, 1, 2, 1, 3, 2};
    mesh.primitives = {{4, 2, {0, 1, 2, 1, 3, 2}}};
    return mesh;
}

// GoogleTest does not allow TEST and TEST_F in one suite, and V_WeightData is already used with
// TEST, so the blend test needs a suite name of its own.
class V_WeightDataBlendTest : public V_RasterizerTest::RasterizerFixture
{
};
} // namespace

TEST_F(V_WeightDataBlendTest, BlendBufferHoldsPositionsWeightsAndPackedJoints)
{
    V_MeshData mesh;
    ASSERT_TRUE(ModelTest::Read(mesh, SharedPositionMesh().Build()));
    WeightFileWriter writer;
    writer.AddVertex({{0, 1.0f}});
    // Joint 260 does not fit in a byte, which shows what packing does to it.
    writer.AddVertex({{260, 0.25f}, {3, 0.75f}});
    // Joint 260 needs a bind position, so the list must have at least 261 entries for the file to
    // be read.
    writer.bindPositions.resize(261, {0, 0, 0, 1});
    V_WeightData weights;
    ASSERT_TRUE(ModelTest::Read(weights, writer.Build()));

    // Three weight slots with packed indices: position, three floats, one index word, seven words a vertex.
    const V_VertexHelper layout(D3DFVF_XYZB4 | V_FVF_LASTBETA_UBYTE4 | V_FVF_NORMAL);
    // Refilling before a buffer exists must do nothing: the handle stays invalid.
    weights.RefillBlendBuffer();
    EXPECT_EQ(weights.GetPositionBuffer(), V_INVALID_HANDLE);
    weights.CreateBlendBuffer(&mesh, &layout);
    V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(weights.GetPositionBuffer());
    ASSERT_NE(buffer, nullptr);
    // 12 bytes of position, 12 of weights and 4 of packed joints make 28. The normal in the layout
    // adds nothing to this buffer.
    ASSERT_EQ(buffer->GetStride(), 28u);
    const auto* words = static_cast<const uint32_t*>(buffer->Lock(0, 4, 0));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::bit_cast<float>(words[0]), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(words[3]), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(words[4]), 0.0f);
    EXPECT_EQ(words[6], 0u);
    // Vertices 1 to 3 share position 1, so each repeats its coordinates (4, 5, 6) and its two
    // weights. The unused third slot is 0.
    for (uint32_t vertex = 1; vertex < 4; ++vertex)
    {
        const uint32_t* v = words + 7 * vertex;
        EXPECT_EQ(std::bit_cast<float>(v[0]), 4.0f);
        EXPECT_EQ(std::bit_cast<float>(v[2]), 6.0f);
        EXPECT_EQ(std::bit_cast<float>(v[3]), 0.25f);
        EXPECT_EQ(std::bit_cast<float>(v[4]), 0.75f);
        EXPECT_EQ(std::bit_cast<float>(v[5]), 0.0f);
        // Joint 260 keeps its low byte, 4; the unused bytes are 0.
        EXPECT_EQ(v[6], 0x00000304u);
    }
    buffer->Unlock();
}
