/*
 * Checks the cloth class, its file format and the cloth manager against numbers worked out by
 * hand: spring counts, strip indices, byte offsets, sub-step times and pixel colours. Plain cloths
 * are built from a small property set or from bytes in memory. The tests that need the pool, the
 * draw queue or time steps run on a fixture that starts the manager on a test rasterizer. Picture
 * tests hang a cloth, step it, queue and draw it, then read the pixel under a node, so the view
 * set while drawing must still stand when the pixel is looked up.
 */
#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Cloth/V_ClothManager.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "sampledata/common/LittleEndianBuffer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The three stiffness values differ, and the origin lies ten units up in z, away from zero.
// Whatever is not set here keeps its default, and several tests count on the default node distance
// giving structural springs a rest length of 1.
V_ClothCreationProperties Grid(uint16_t columns, uint16_t rows)
{
    V_ClothCreationProperties p;
    p.m_ClothColumns = columns;
    p.m_ClothRows = rows;
    p.m_Origin = V_Vector(0.0f, 0.0f, 10.0f);
    p.m_StructuralStiffness = 2.0f;
    p.m_ShearStiffness = 1.5f;
    p.m_BendStiffness = 0.5f;
    return p;
}

// The bytes are copied out before the file is closed, so the result does not depend on the file's
// own buffer. The checks are EXPECT and not ASSERT because a function that returns a value cannot
// use ASSERT.
std::vector<uint8_t> Saved(const V_ClothClass& cloth)
{
    V_File file;
    EXPECT_TRUE(file.OpenMemoryForWrite(u"cloth.clo"));
    EXPECT_TRUE(cloth.Save(file));
    uint32_t size = 0;
    EXPECT_TRUE(file.GetSize(size));
    const uint8_t* data = file.GetMemoryData();
    std::vector<uint8_t> bytes(data, data + size);
    file.Close();
    return bytes;
}

// False covers both a buffer that does not open and a cloth that does not load; the load is tried
// only after the open succeeded.
bool Loaded(V_ClothClass& cloth, const std::vector<uint8_t>& bytes)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"cloth.clo") && cloth.Load(file);
}

// The oldest layout of a cloth of columns x rows, in its storage order, pinned at the node of storage index 2.
std::vector<uint8_t> Version100(uint16_t columns, uint16_t rows, uint32_t storedIndices)
{
    // The header takes 17 bytes: three words, one byte and the node count. The index count is the
    // caller's, and the word after it is two less, as for a triangle strip; a caller passing 0
    // makes that word wrap to 0xFFFFFFFE, and such a file must still load.
    LittleEndianBuffer out;
    out.AppendU32(100);
    out.AppendU32(storedIndices);
    out.AppendU32(storedIndices - 2);
    out.AppendU8(1);
    const uint32_t n = uint32_t{columns} * rows;
    out.AppendU32(n);
    // A vector takes 16 bytes in the file: x, y, z and a fourth float of zero.
    auto vector = [&](float x, float y, float z) { for (float f : {x, y, z, 0.0f}) out.AppendF32(f); };
    for (uint32_t s = 0; s < n; ++s)
    {
        const uint32_t c = s % columns;
        const uint32_t r = s / columns;
        // This old record stores the plain storage index, while a loaded cloth numbers its
        // vertices column by column. In a 9 x 9 cloth the record of storage index 1 says 1, and
        // the loaded node must say 9.
        out.AppendU16(static_cast<uint16_t>(s));
        vector(static_cast<float>(c), static_cast<float>(r), 0.0f);
        vector(0, 0, 0);
        vector(0, 0, 0);
        vector(0, 0, 1);
        // Zero marks the node that the attachment further down pins; the other nodes store 1.
        out.AppendF32(s == 2 ? 0.0f : 1.0f);
        out.AppendU8(1);
        out.AppendU32(0xFFFFFFFFu);
        // The neighbours start 75 bytes into the 83-byte record, in the order s - 1, s + 1, s -
        // columns, s + columns, with 0xFFFF where the grid ends. The test of broken files
        // overwrites the first of them in node 0, at 17 + 75.
        out.AppendU16(c > 0 ? static_cast<uint16_t>(s - 1) : 0xFFFF);
        out.AppendU16(c + 1 < columns ? static_cast<uint16_t>(s + 1) : 0xFFFF);
        out.AppendU16(r > 0 ? static_cast<uint16_t>(s - columns) : 0xFFFF);
        out.AppendU16(r + 1 < rows ? static_cast<uint16_t>(s + columns) : 0xFFFF);
    }
    // One structural spring between storage indices 0 and 1.
    out.AppendU32(1);
    // A spring takes 20 bytes: its kind, two 16-bit node indices and three floats, of which the
    // first is the rest length, 1 for neighbours one unit apart.
    out.AppendU32(0);
    out.AppendU16(0);
    out.AppendU16(1);
    out.AppendF32(1.0f);
    out.AppendF32(2.0f);
    out.AppendF32(0.1f);
    // Properties, the 76-byte form.
    out.AppendU8(0);
    out.AppendU8(1);
    out.AppendU8(1);
    out.AppendU8(0);
    vector(0, 0, 0);
    vector(0, 0, 0);
    out.AppendU8(0);
    out.AppendF32(0.0f);
    vector(0, 0, -0.2f);
    out.AppendF32(0.02f);
    out.AppendU8(1);
    out.AppendF32(1.0f);
    out.AppendF32(1.0f);
    // The grid size comes after the nodes in this layout, so it has to agree with the node count
    // already written in the header.
    out.AppendU16(columns);
    out.AppendU16(rows);
    out.AppendU16(100);
    // One attachment at storage index 2, then the UV animation of stage 0 and an ignored word.
    out.AppendU32(1);
    out.AppendU32(2);
    out.AppendU32(5);
    out.AppendU32(42);
    out.AppendU32(0);
    return out.TakeBytes();
}
} // namespace

TEST(V_ClothClass, SpringCountsFollowTheGrid)
{
    // For c columns and r rows the structural springs number (c-1)r + c(r-1), the shear springs
    // 2(c-1)(r-1) and the bend springs (c-2)r + c(r-2). For 5 x 3 that is 12 + 10 = 22, 2 x 4 x 2
    // = 16 and 9 + 5 = 14. The 3 x 5 case swaps the sides and must give the same counts.
    struct Case
    {
        uint16_t columns, rows;
        uint32_t structural, shear, bend;
    };
    for (const Case c : {Case{2, 2, 4, 2, 0}, Case{9, 9, 144, 128, 126}, Case{5, 3, 22, 16, 14}, Case{3, 5, 22, 16, 14}})
    {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        V_ClothClass cloth;
        ASSERT_TRUE(cloth.Create(Grid(c.columns, c.rows)));
        uint32_t count = 0;
        const V_ClothSpring* springs = cloth.GetSprings(count);
        // One slot for each kind from 0 to 3, as the kind is used directly as the index.
        uint32_t byType[4] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            ++byType[springs[i].m_Type];
            // A new cloth is at rest: the nodes of a spring must stand exactly its rest length
            // apart, or the first step would already pull on them.
            const float length = (springs[i].m_pNode1->m_pPhysics->m_Position -
                                  springs[i].m_pNode2->m_pPhysics->m_Position).Magnitude();
            EXPECT_NEAR(length, springs[i].m_RestLength, 1e-4f) << i;
        }
        EXPECT_EQ(byType[V_SPRING_TYPE_STRUCTURAL], c.structural);
        EXPECT_EQ(byType[V_SPRING_TYPE_SHEAR], c.shear);
        EXPECT_EQ(byType[V_SPRING_TYPE_BEND], c.bend);
        EXPECT_EQ(count, c.structural + c.shear + c.bend);
        // Storage row by row, vertex numbers column by column.
        EXPECT_EQ(cloth.GetNode(1)->m_Index, c.rows);
        EXPECT_EQ(cloth.GetNodeStorageIndex(c.rows), 1u);
    }
    V_ClothClass single;
    // A single node has no neighbour and so no spring, which makes Create assert and fail. The
    // expected assertion has to be announced before the call that raises it.
    VorneTest::ExpectAssertion(u"m_NumSprings > 0");
    EXPECT_FALSE(single.Create(Grid(1, 1)));
    EXPECT_FALSE(single.IsCreated());
}

TEST(V_ClothClass, IndexStripOfTwoByTwo)
{
    V_ClothClass cloth;
    ASSERT_TRUE(cloth.Create(Grid(2, 2)));
    // Two sides of four indices each, with four joining indices between them, make 12. A strip of
    // 12 indices has 10 triangles, the empty ones included, and the 8 vertices are the 4 nodes
    // once for each side.
    ASSERT_EQ(cloth.GetNumIndices(), 12u);
    EXPECT_EQ(cloth.GetPrimitiveCount(), 10u);
    EXPECT_EQ(cloth.GetVertexCount(), 8u);
    std::vector<uint16_t> strip(12);
    ASSERT_TRUE(cloth.FillIndexStrip(strip.data(), 12));
    // The first side runs 0, 2, 1, 3 and the second 4, 5, 6, 7, so the second winds the other way
    // and faces backwards. The repeated 3, 3, 4, 4 give triangles without area. Their even number
    // lets the second side start at an even place in the strip, which keeps its winding as listed.
    EXPECT_EQ(strip, (std::vector<uint16_t>{0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 6, 7}));

    V_ClothClass larger;
    ASSERT_TRUE(larger.Create(Grid(4, 3)));
    std::vector<uint16_t> indices(larger.GetNumIndices());
    ASSERT_TRUE(larger.FillIndexStrip(indices.data(), larger.GetNumIndices()));
    for (uint16_t index : indices)
        EXPECT_LT(index, larger.GetVertexCount());
}

TEST(V_ClothClass, StretchConstraintMovesOnlyFreeNodes)
{
    V_ClothClass cloth;
    ASSERT_TRUE(cloth.Create(Grid(2, 2)));
    // A structural spring of rest length 1 may now reach 1.1 before the constraint pulls its ends
    // together.
    cloth.m_Properties.m_MaxStretch = 1.1f;
    uint32_t count = 0;
    V_ClothNodePhysics* nodes = cloth.GetNodesPhysics(count);
    // Nodes 0 and 1 share a structural spring of rest length 1; pull node 1 out to 1.5 along x.
    const V_Vector start0 = nodes[0].m_Position;
    nodes[1].m_Position = start0 + V_Vector(1.5f, 0.0f, 0.0f);
    // The other row is stretched alike. Once both rows are back at 1.1, a diagonal is about 1.49
    // long, below its own limit of 1.414 x 1.1 = 1.56, so it asks for no further correction.
    nodes[2].m_Position = start0 + V_Vector(0.0f, 1.0f, 0.0f);
    nodes[3].m_Position = start0 + V_Vector(1.5f, 1.0f, 0.0f);
    // The result is the largest excess found, 1.5 - 1.1 = 0.4, and not the sum over the two
    // stretched rows. Two free ends share it, 0.2 each, and each end's velocity changes by the
    // same vector as its position, with no division by time.
    EXPECT_NEAR(cloth.SatisfyStretchConstraints(1), 0.4f, 1e-4f);
    EXPECT_TRUE(nodes[0].m_Position.IsEqual(start0 + V_Vector(0.2f, 0, 0), 1e-4f));
    EXPECT_TRUE(nodes[1].m_Position.IsEqual(start0 + V_Vector(1.3f, 0, 0), 1e-4f));
    EXPECT_TRUE(nodes[1].m_Velocity.IsEqual(V_Vector(-0.2f, 0, 0), 1e-4f));

    // Pinned node 0: only node 1 comes back, and its velocity changes by the same vector.
    cloth.AddAttachment(0, 9);
    // The state of the first pass is put back for nodes 0 and 1, velocities included, so that the
    // numbers below come from the second pass alone. Node 1 must now take the whole 0.4.
    nodes[0].m_Position = start0;
    nodes[0].m_Velocity.Clear();
    nodes[1].m_Position = start0 + V_Vector(1.5f, 0.0f, 0.0f);
    nodes[1].m_Velocity.Clear();
    cloth.SatisfyStretchConstraints(1);
    EXPECT_EQ(nodes[0].m_Position, start0);
    EXPECT_TRUE(nodes[1].m_Position.IsEqual(start0 + V_Vector(1.1f, 0, 0), 1e-4f));
    EXPECT_TRUE(nodes[1].m_Velocity.IsEqual(V_Vector(-0.4f, 0, 0), 1e-4f));
}

TEST(V_ClothManager, IntegrationClampsLargeForcesAndReportsTheStep)
{
    V_ClothNodePhysics states[2];
    states[0].m_Force = V_Vector(1.0f, -0.3f, -2.0f);
    states[1].m_Force = V_Vector(0.1f, 0.0f, 0.0f);
    V_ClothNodePhysics out[2];
    // False reports that some force was cut. Each component is limited to 0.4 either way on its
    // own, and the cut value is written back into the input state: 1.0 becomes 0.4, -2.0 becomes
    // -0.4 and -0.3 stays.
    EXPECT_FALSE(V_ClothManager::Integrate(states, out, 2, 40, 1.0f));
    EXPECT_FLOAT_EQ(states[0].m_Force.x, 0.4f);
    EXPECT_FLOAT_EQ(states[0].m_Force.y, -0.3f);
    EXPECT_FLOAT_EQ(states[0].m_Force.z, -0.4f);
    // From rest: velocity' = h f / (1 + h^2), position' = h velocity'.
    const float h = 0.04f;
    EXPECT_NEAR(out[1].m_Velocity.x, h * 0.1f / (1.0f + h * h), 1e-7f);
    EXPECT_NEAR(out[1].m_Position.x, h * h * 0.1f / (1.0f + h * h), 1e-8f);
    // The second state alone holds no force over the limit, so the same step now reports true.
    EXPECT_TRUE(V_ClothManager::Integrate(&states[1], &out[1], 1, 40, 1.0f));
}

namespace
{
// Handed to the wind callback as its context. The cloth must be set before the first step, since
// the callback reads its clock through this pointer.
struct StepLog
{
    V_ClothClass* cloth = nullptr;
    std::vector<uint32_t> times;
};

// The wind callback serves as a probe: it runs once in each sub-step, before the clock moves on,
// so it records the start time of each one. It writes no wind, leaving the output vector as it was
// passed in.
void LogStep(const V_Vector&, V_Vector&, void* pContext)
{
    auto* log = static_cast<StepLog*>(pContext);
    log->times.push_back(log->cloth->GetClothTime());
}
} // namespace

namespace
{
// The manager on a running rasterizer, as the 3D view starts it.
class V_ClothManagerTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    // The rasterizer comes up first because the manager's cloths get their position buffers and
    // material from it; TearDown goes the opposite way, manager first.
    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        V_ClothManager::Init(V_INVALID_HANDLE, V_INVALID_HANDLE);
    }
    void TearDown() override
    {
        V_ClothManager::Shutdown();
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    // A 9 x 9 cloth pinned along its top edge (row 8, the highest in z), stepped for a second.
    V_ClothClass* HangCloth()
    {
        // Nine nodes half a unit apart span 4 units each way. Orientation 2 stands the cloth
        // upright in x and z, facing a camera that looks along y.
        V_ClothCreationProperties properties = Grid(9, 9);
        properties.m_Origin = V_Vector(0.0f, 0.0f, 0.0f);
        properties.m_Orientation = 2;
        properties.m_DefaultNodeDistance = 0.5f;
        properties.m_StructuralStiffness = 20.0f;
        V_ClothClass* cloth = V_ClothManager::CreateCloth(properties);
        if (cloth == nullptr)
            return nullptr;
        // Attachments take vertex numbers, which run down the columns: row 8 of column c is c x 9
        // + 8, so column 2 is pinned at 26. The loop covers the whole top row.
        for (uint32_t c = 0; c < 9; ++c)
            cloth->AddAttachment(c * 9 + 8, c);
        for (int step = 0; step < 25; ++step)
            V_ClothManager::Update(40, true);
        return cloth;
    }

    // Draws the cloth seen from -y and keeps the frame; lighting as the caller set it.
    void DrawFrame(V_ClothClass* cloth, const char* png)
    {
        V_Rasterizer::SetClearColor(V_Color(0xFF203040u));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
        V_Rasterizer::EnableAlphaTest(false);
        V_Rasterizer::EnableAlphaBlend(false);
        // With culling on, only one winding gets through, so what is seen from the front comes
        // from the side of the strip that faces the camera.
        V_Rasterizer::SetCullMode(D3DCULL_CW);
        V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -8.0f, 0.5f), V_Vector(0.0f, 0.0f, -0.5f), V_Vector(0, 0, 1));
        V_Rasterizer::BeginScene();
        // The queue holds a cloth for one DrawCloths call only, so the cloth is queued again for
        // each frame.
        V_ClothManager::QueueCloth(cloth);
        V_ClothManager::DrawCloths();
        V_Rasterizer::EndScene();
        m_Frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, m_Width, m_Height);
        VorneTest::SaveFramePng(png, m_Width, m_Height, reinterpret_cast<const uint8_t*>(m_Frame.data()),
                                static_cast<size_t>(m_Width) * 4);
    }

    // Projects the point with the view that DrawFrame left set, so it may be called only after a
    // frame was drawn. A point off the screen fails the test, and the clamp then keeps the lookup
    // inside the frame.
    DWORD PixelAt(const V_Vector& at)
    {
        int32_t x = 0;
        int32_t y = 0;
        V_Rasterizer::GetScreenPosition(at, x, y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(m_Width) && y < static_cast<int32_t>(m_Height));
        return m_Frame[static_cast<size_t>(std::clamp<int32_t>(y, 0, m_Height - 1)) * m_Width +
                       static_cast<size_t>(std::clamp<int32_t>(x, 0, m_Width - 1))];
    }

    std::vector<DWORD> m_Frame;
    UINT m_Width = 0;
    UINT m_Height = 0;
};
} // namespace

TEST_F(V_ClothManagerTest, SubStepsSplitTheElapsedTimeEvenly)
{
    V_ClothClass* cloth = V_ClothManager::CreateCloth(Grid(3, 3));
    ASSERT_NE(cloth, nullptr);
    StepLog log{cloth, {}};
    V_ClothManager::SetWindDataCallback(LogStep, &log);
    float largest = 0.0f;
    // The last argument asks for sub-steps. 250 ms needs three here: a third rounded up is 84, and
    // the last one takes what is left, 250 - 168 = 82. With false, further down, the whole 250 ms
    // is a single step.
    V_ClothManager::StepCloth(cloth, 250, largest, true);
    // Sub-steps of 84, 84 and 82 ms.
    EXPECT_EQ(log.times, (std::vector<uint32_t>{0, 84, 168}));
    EXPECT_EQ(cloth->GetClothTime(), 250u);
    log.times.clear();
    V_ClothManager::StepCloth(cloth, 250, largest, false);
    EXPECT_EQ(log.times, (std::vector<uint32_t>{250}));
    EXPECT_EQ(cloth->GetClothTime(), 500u);
    // The callback is taken away before the cloth is stepped again, as it holds the address of a
    // local variable.
    V_ClothManager::SetWindDataCallback(nullptr, nullptr);

    // A pinned node stays put while the rest falls.
    cloth->AddAttachment(0, 0);
    const V_Vector pinned = cloth->GetNode(0)->m_pPhysics->m_Position;
    const float before = cloth->GetNode(8)->m_pPhysics->m_Position.z;
    EXPECT_EQ(V_ClothManager::Update(400, true), 0u);
    EXPECT_EQ(cloth->GetNode(0)->m_pPhysics->m_Position, pinned);
    EXPECT_LT(cloth->GetNode(8)->m_pPhysics->m_Position.z, before);
}

TEST_F(V_ClothManagerTest, PoolHoldsThreeHundredCloths)
{
    std::vector<V_ClothClass*> cloths;
    for (uint32_t i = 0; i < V_CLOTH_POOL_SIZE; ++i)
    {
        cloths.push_back(V_ClothManager::CreateCloth(Grid(2, 2)));
        ASSERT_NE(cloths.back(), nullptr) << i;
    }
    // With every slot taken, creation returns null instead of growing the pool. Destroying one
    // cloth then frees the single slot that the next two calls compete for.
    EXPECT_EQ(V_ClothManager::CreateCloth(Grid(2, 2)), nullptr);
    V_ClothManager::DestroyCloth(cloths.back());
    // A cloth that does not build goes back to the pool.
    VorneTest::ExpectAssertion(u"m_NumSprings > 0");
    EXPECT_EQ(V_ClothManager::CreateCloth(Grid(1, 1)), nullptr);
    // This succeeds only if the failed 1 x 1 cloth gave its slot back. It also fills the pool
    // again.
    EXPECT_NE(V_ClothManager::CreateCloth(Grid(2, 2)), nullptr);
    V_ClothManager::DestroyCloth(cloths[0]);
    VorneTest::ExpectAssertion(u"Cloth node doesn't exist, already deleted?");
    V_ClothManager::DestroyCloth(cloths[0]);
}

TEST_F(V_ClothManagerTest, ClothsAreDrawnOnlyInTheFrameTheyWereQueuedFor)
{
    V_ClothClass* cloth = V_ClothManager::CreateCloth(Grid(3, 3));
    ASSERT_NE(cloth, nullptr);
    EXPECT_NE(cloth->GetPositionBuffer(), nullptr);
    EXPECT_NE(cloth->GetMaterial(), nullptr);
    V_ClothManager::EnableDrawing(false);
    V_ClothManager::QueueCloth(cloth);
    EXPECT_EQ(V_ClothManager::GetQueuedCount(), 0u);
    V_ClothManager::EnableDrawing(true);
    V_ClothManager::QueueCloth(cloth);
    V_ClothManager::QueueCloth(cloth);
    // Queueing does not look for duplicates: the same cloth twice counts as two. Switching drawing
    // off empties the queue as well as refusing new entries.
    EXPECT_EQ(V_ClothManager::GetQueuedCount(), 2u);
    V_ClothManager::EnableDrawing(false);
    EXPECT_EQ(V_ClothManager::GetQueuedCount(), 0u);
    V_ClothManager::EnableDrawing(true);
    V_ClothManager::QueueCloth(cloth);
    V_Rasterizer::BeginScene();
    // The call counters are cleared after BeginScene, so the single draw counted below is the
    // cloth's own: both sides go out in one strip.
    m_pCalls->Reset();
    V_ClothManager::DrawCloths();
    V_Rasterizer::EndScene();
    EXPECT_EQ(V_ClothManager::GetQueuedCount(), 0u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    // A destroyed cloth leaves the queue with it.
    V_ClothManager::QueueCloth(cloth);
    V_ClothManager::DestroyCloth(cloth);
    EXPECT_EQ(V_ClothManager::GetQueuedCount(), 0u);
}

// A cloth pinned along its top edge, fallen for a second under gravity and drawn unlit: both sides of the grid
// show where its nodes hang, and nothing beside it.
TEST_F(V_ClothManagerTest, HangingClothIsDrawnWhereItsNodesAre)
{
    V_ClothClass* cloth = HangCloth();
    ASSERT_NE(cloth, nullptr);
    V_Rasterizer::EnableLighting(false);
    DrawFrame(cloth, "hanging-cloth");

    uint32_t count = 0;
    const V_ClothNodePhysics* nodes = cloth->GetNodesPhysics(count);
    // The middle node fell below the pinned row, and the cloth covers it.
    EXPECT_LT(nodes[4 * 9 + 4].m_Position.z, 0.0f);
    EXPECT_EQ(PixelAt(nodes[4 * 9 + 4].m_Position), 0xFFFFFFFFu);
    // Halfway between two diagonal neighbours lies inside a grid cell, which shows that the
    // triangles are filled and not just the nodes covered.
    EXPECT_EQ(PixelAt((nodes[1 * 9 + 1].m_Position + nodes[2 * 9 + 2].m_Position) * 0.5f), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(V_Vector(4.0f, 0.0f, 0.0f)), 0xFF203040u);
    EXPECT_EQ(PixelAt(V_Vector(0.0f, 0.0f, -4.0f)), 0xFF203040u);
}

// The cloth's white takes the light on the side the camera sees, through normals of a stream of their own.
TEST_F(V_ClothManagerTest, HangingClothIsLitOnTheSideTheLightFalls)
{
    V_ClothClass* cloth = HangCloth();
    ASSERT_NE(cloth, nullptr);
    struct Case
    {
        const char* what;
        float directionY;
        DWORD expected;
        const char* png;
    };
    // The direction is the way the light travels: +1 in y runs from the camera towards the cloth.
    // Facing it squarely, the white cloth shows the light's own colour, 1, 0.5 and 0.25 becoming
    // FF, 80 and 40. Light from behind leaves this side black, as there is no ambient light.
    const Case cases[] = {
        {"light from behind the camera", 1.0f, 0xFFFF8040u, "lit-cloth-front"},
        {"light from behind the cloth, no ambient", -1.0f, 0xFF000000u, "lit-cloth-back"},
    };
    for (const Case& c : cases)
    {
        V_Rasterizer::EnableLighting(true);
        V_Rasterizer::SetAmbientLightColor(V_Color(0xFF000000u));
        const V_LightHandle hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
        V_Light* pSun = V_LightManager::GetLight(hSun);
        ASSERT_NE(pSun, nullptr);
        pSun->SetDirection(V_Vector(0.0f, c.directionY, 0.0f));
        pSun->SetDiffuse(1.0f, 0.5f, 0.25f);
        ASSERT_TRUE(V_LightManager::ActivateLight(hSun));
        DrawFrame(cloth, c.png);
        // The light is removed before the next case, which must see its own light only.
        V_LightManager::DestroyLight(hSun);
        uint32_t count = 0;
        const V_ClothNodePhysics* nodes = cloth->GetNodesPhysics(count);
        const DWORD pixel = PixelAt(nodes[4 * 9 + 4].m_Position);
        // Red, green and blue are compared one by one, with 2 steps of tolerance for rounding;
        // alpha is left out.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << c.what;
    }
}

TEST(V_ClothFile, Version104SavesAndLoadsIdentical)
{
    V_ClothClass cloth;
    ASSERT_TRUE(cloth.Create(Grid(5, 3)));
    cloth.AddAttachment(5, 77);
    cloth.AddAttachment(2, 78);
    cloth.m_Properties.m_SelfCollision = 1;
    cloth.m_Properties.m_MaxStretch = 1.25f;
    const std::vector<uint8_t> bytes = Saved(cloth);
    // 173 + 8A + 79N + 20S.
    ASSERT_EQ(bytes.size(), 173u + 8 * 2 + 79 * 15 + 20 * cloth.GetNumSprings());
    EXPECT_EQ(V_ReadU32(bytes.data()), 104u);
    EXPECT_EQ(V_ReadU32(bytes.data() + 116), 2u);
    // Vertex number 5 of a 5 x 3 cloth is stored as 3 (5 mod 5) + 5 / 5 = 1.
    EXPECT_EQ(V_ReadU32(bytes.data() + 120), 1u);
    EXPECT_EQ(V_ReadU32(bytes.data() + 124), 77u);

    V_ClothClass read;
    ASSERT_TRUE(Loaded(read, bytes));
    EXPECT_EQ(Saved(read), bytes);
    uint32_t value = 0;
    ASSERT_TRUE(read.FindAttachment(5, value));
    EXPECT_EQ(value, 77u);
    V_CopyList<V_ClothAttachmentPair>::Node* hAttachment = nullptr;
    // The walk gives the attachments in the order they were added, 5 before 2, so saving and
    // loading must keep that order and not sort them.
    EXPECT_EQ(read.GetFirstAttachment(hAttachment), read.GetNode(read.GetNodeStorageIndex(5)));
    EXPECT_EQ(read.GetNextAttachment(hAttachment), read.GetNode(read.GetNodeStorageIndex(2)));
    EXPECT_EQ(read.m_Properties.m_MaxStretch, 1.25f);
}

TEST(V_ClothFile, Version100ReadsWithTheDerivedIndexCount)
{
    V_ClothClass cloth;
    ASSERT_TRUE(Loaded(cloth, Version100(9, 9, 12)));
    // The stored count of 12 is not used. 348 is 16 strips of 18 indices, 8 for each side, and 15
    // joins of 4 between them: 288 + 60. The same sum gives 8 + 4 = 12 for a 2 x 2 cloth.
    EXPECT_EQ(cloth.GetNumIndices(), 348u);
    EXPECT_EQ(cloth.m_Properties.m_ConstraintIterations, 0u);
    EXPECT_EQ(cloth.m_Properties.m_MaxStretch, 1.0f);
    EXPECT_EQ(cloth.GetUVAnimationID(0), 42u);
    EXPECT_EQ(cloth.GetUVAnimationID(1), V_CLOTH_NO_UV_ANIMATION);
    // Every node took the vertex number of its place; the spring's ends are the stored storage indices.
    EXPECT_EQ(cloth.GetNode(1)->m_Index, 9u);
    uint32_t count = 0;
    const V_ClothSpring* springs = cloth.GetSprings(count);
    // A full 9 x 9 grid would have 144 + 128 + 126 = 398 springs. Finding one shows that loading
    // takes the springs from the file and does not build them from the grid.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(springs[0].m_pNode2, cloth.GetNode(1));
    EXPECT_EQ(cloth.GetNode(10)->m_pUp, cloth.GetNode(1));
}

TEST(V_ClothClass, NodesThrownToInfinityLeaveNoBox)
{
    V_ClothClass cloth;
    ASSERT_TRUE(cloth.Create(Grid(2, 2)));
    uint32_t count = 0;
    cloth.GetNodesPhysics(count)[3].m_Position.x = std::numeric_limits<float>::infinity();
    cloth.UpdateBoundingBox(true);
    // One coordinate that is not finite gives up the whole box: its half size is zero on all axes.
    EXPECT_EQ(cloth.GetBoundingBox().m_HalfDims, V_Vector());
    // Only the first node is widened by 0.01.
    cloth.GetNodesPhysics(count)[3].m_Position.x = 0.5f;
    cloth.UpdateBoundingBox(true);
    // In x and y the nodes span 1, and the widening adds 0.01 on one side: 1.01 / 2 = 0.505. In z
    // the cloth is flat, so both sides of the first node count: 0.02 / 2 = 0.01.
    EXPECT_TRUE(cloth.GetBoundingBox().m_HalfDims.IsEqual(V_Vector(0.505f, 0.505f, 0.01f), 1e-5f));
}

TEST(V_ClothFile, BrokenFilesAreRefusedAndLeaveNothing)
{
    const std::vector<uint8_t> good = Version100(3, 3, 0);
    V_ClothClass cloth;
    ASSERT_TRUE(Loaded(cloth, good));
    cloth.Destroy();
    const std::vector<uint8_t> saved = [&]
    {
        V_ClothClass made;
        EXPECT_TRUE(made.Create(Grid(3, 3)));
        made.AddAttachment(4, 1);
        return Saved(made);
    }();
    // With one attachment the node records start at 133 + 8, right after the node count. Each
    // takes 79 bytes, and after the nine of them comes the spring count, so the first spring lies
    // 4 bytes beyond springs104.
    const uint32_t nodes104 = 133 + 8;
    const uint32_t springs104 = nodes104 + 79 * 9;
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& base;
        size_t offset;
        uint32_t value;
        int width;
    };
    // Each case changes one field of a file that is otherwise good. 20000 columns by 3 rows make
    // 60000 nodes, but two sides need 120000 vertices, more than 16 bits can number. Index 9 is
    // the first beyond a 3 x 3 grid. 0x7F800000 is infinity and 0x7FC00000 is not a number, as
    // 32-bit floats.
    const Case cases[] = {
        {"version 99", saved, 0, 99, 4},
        {"version 105", saved, 0, 105, 4},
        {"one column", saved, 4 + 96, 1, 2},
        {"no step time", saved, 4 + 108, 0, 2},
        {"grid beyond 16-bit indices", saved, 4 + 96, 20000, 2},
        {"attachment beyond the nodes", saved, 120, 9, 4},
        {"node count not the grid", saved, nodes104 - 4, 8, 4},
        {"record number out of place", saved, nodes104 + 79 + 75, 0, 4},
        {"node in another place", saved, nodes104, 1, 2},
        {"spring of kind 4", saved, springs104 + 4, 4, 4},
        {"spring beyond the nodes", saved, springs104 + 4 + 4, 9, 2},
        {"old neighbour beyond the nodes", good, 17 + 75, 9, 2},
        {"node position of no size", saved, nodes104 + 79 + 2, 0x7F800000u, 4},
        {"spring rest length not a number", saved, springs104 + 4 + 8, 0x7FC00000u, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = c.base;
        if (c.width == 4)
            V_WriteU32(bytes.data() + c.offset, c.value);
        else
            V_WriteU16(bytes.data() + c.offset, static_cast<uint16_t>(c.value));
        // The same cloth object takes every broken file in turn, so a failed load must leave it
        // empty and ready for the next. 0xFFFFFFFF is the node count of a cloth that holds
        // nothing.
        EXPECT_FALSE(Loaded(cloth, bytes)) << c.what;
        EXPECT_FALSE(cloth.IsCreated()) << c.what;
        EXPECT_EQ(cloth.GetNumClothNodes(), 0xFFFFFFFFu) << c.what;
    }
    for (size_t size = 0; size < saved.size(); size += 7)
        EXPECT_FALSE(Loaded(cloth, std::vector<uint8_t>(saved.begin(), saved.begin() + size))) << size;
    // The whole old file has 884 bytes. The last length tried, 880, lacks only the final word,
    // whose value is ignored, and is still refused.
    for (size_t size = 0; size < good.size(); size += 5)
        EXPECT_FALSE(Loaded(cloth, std::vector<uint8_t>(good.begin(), good.begin() + size))) << size;
}
