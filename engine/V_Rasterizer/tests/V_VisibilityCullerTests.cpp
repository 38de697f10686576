/*
 * Checks a quadtree culler laid over a ground grid and the objects registered with it. Objects
 * carry position, scale and bounds; UpdateDirtyNodes brings the tree up to date with their
 * changes, and FindVisibleObjects then calls AddToVisibleList on those the camera sees, so the two
 * run in that order. The camera is global state of V_Rasterizer and has to be set before a query.
 * Results are compared with a frustum test of each object, and other tests cover the grid's
 * arithmetic, the debug drawing, building the tree again and the saved bounds record.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/scene/V_CullableObject.h"
#include "V_Rasterizer/scene/V_VisibilityCuller.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <vector>

using V_RasterizerTest::RasterizerFixture;

namespace
{
// A placed object that writes itself down when the culler reports it.
class Placed : public V_CullableObject
{
public:
    // Without a list the object reports to nobody, which suits the tests that look only at bounds
    // or registration.
    explicit Placed(std::vector<const Placed*>* pSeen = nullptr) : m_pSeen(pSeen) {}
    void AddToVisibleList() override
    {
        if (m_pSeen != nullptr)
            m_pSeen->push_back(this);
    }

private:
    // Not owned. The list has to outlive every query that can report this object.
    std::vector<const Placed*>* m_pSeen;
};

// Five levels make 32 cells a side, so a cell is 512 / 32 = 16 units wide; positions in the tests
// below are chosen against that width.
constexpr float kMapSize = 512.0f;

// Sets a culler over a square map on top of the rasterizer device and gives all placed objects one
// shared list, which records what a query reports and in what order.
class CullerFixture : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        m_Culler.Init(kMapSize, kMapSize, 5);
    }

    void TearDown() override
    {
        // The objects leave while the culler still stands, so it keeps no link to an object about
        // to be freed. Some tests have already taken objects out, so removing one twice has to be
        // harmless.
        for (auto& object : m_Objects)
            object->RemoveFromCuller();
        RasterizerFixture::TearDown();
    }

    // Position and bounds are set before the object joins, so it enters the tree at its real
    // place. The fixture keeps ownership; each object has its own allocation, so the returned
    // pointer stays valid as the vector grows.
    Placed* Place(const V_Vector& position, const V_Vector& halfDims)
    {
        m_Objects.push_back(std::make_unique<Placed>(&m_Seen));
        Placed* pObject = m_Objects.back().get();
        pObject->SetPosition(position);
        pObject->SetBoundsHalfDims(halfDims);
        pObject->AddToCuller(&m_Culler);
        return pObject;
    }

    // Runs one complete query. The list is cleared first because objects only append to it, and
    // the result is a copy, so a later query does not alter it.
    std::vector<const Placed*> Query()
    {
        m_Seen.clear();
        m_Culler.UpdateDirtyNodes(false);
        m_Culler.FindVisibleObjects();
        return m_Seen;
    }

    V_VisibilityCuller m_Culler;
    std::vector<std::unique_ptr<Placed>> m_Objects;
    std::vector<const Placed*> m_Seen;
};
} // namespace

TEST(V_VisibilityCuller, FiveLevelsMakeATreeOverA32By32Grid)
{
    V_VisibilityCuller culler;
    culler.Init(1000.0f, 500.0f, 5);
    // The bottom level has 32 x 32 = 1024 leaves. The levels above hold 4 + 16 + 64 + 256 = 340
    // nodes, which are numbered first, and 340 + 1024 = 1364. The tree starts with four nodes, not
    // with a single root.
    EXPECT_EQ(culler.GetNumGridNodes(), 1024u);
    EXPECT_EQ(culler.GetNumTreeNodes(), 1364u);
    EXPECT_EQ(culler.GetFirstLeafNode(), 340u);
    // The four cells of every 2 by 2 block hang under one parent, and every leaf is a different node.
    std::set<uint32_t> leaves;
    for (uint32_t y = 0; y < 32; ++y)
    {
        for (uint32_t x = 0; x < 32; ++x)
        {
            const uint32_t leaf = culler.GetLeafOfGridNode(x + 32 * y);
            EXPECT_GE(leaf, 340u);
            leaves.insert(leaf);
            // Flipping the lowest bit of both coordinates gives the diagonal neighbour in the same
            // block, such as (4, 6) and (5, 7). Siblings are numbered in runs of four from a
            // multiple of four, so equal quotients mean one parent.
            const uint32_t sibling = culler.GetLeafOfGridNode((x ^ 1) + 32 * (y ^ 1));
            EXPECT_EQ(leaf / 4, sibling / 4);
        }
    }
    EXPECT_EQ(leaves.size(), 1024u);

    struct Case
    {
        V_Vector point;
        uint32_t cell;
    };
    // Cells are 1000 / 32 = 31.25 wide and 500 / 32 = 15.625 deep, so (40, 20) lies in column 1 of
    // row 1. Points off the map go to the nearest edge cell, even where the value is far too large
    // for an integer, and a NaN x counts as column 0.
    const Case cases[] = {
        {V_Vector(0.0f, 0.0f, 0.0f), 0},
        {V_Vector(-50.0f, -1.0f, 0.0f), 0},
        {V_Vector(40.0f, 20.0f, 0.0f), 1 + 32 * 1},
        {V_Vector(1e9f, 499.0f, 0.0f), 31 + 32 * 31},
        {V_Vector(999.9f, 1e30f, 0.0f), 31 + 32 * 31},
        {V_Vector(std::numeric_limits<float>::quiet_NaN(), 10.0f, 0.0f), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(culler.GetGridIndex(c.point), c.cell) << c.point.x << ", " << c.point.y;
}

TEST(V_VisibilityCuller, TreesTooShallowOrTooDeepAreRefused)
{
    V_VisibilityCuller culler;
    VorneTest::ExpectAssertion(u"numQuadTreeLevels > 1");
    culler.Init(100.0f, 100.0f, 0);
    EXPECT_FALSE(culler.IsInitialised());
    // Node numbers must fit 16 bits. Eight levels would need 87,380 nodes, past 65,535, while
    // seven need 21,844.
    VorneTest::ExpectAssertion(u"treeIndex <= V_MAX_USHORT");
    culler.Init(100.0f, 100.0f, 8);
    EXPECT_FALSE(culler.IsInitialised());
    // The same object is built after two refusals, so a failed Init must leave it fit for another
    // try.
    culler.Init(100.0f, 100.0f, 7);
    EXPECT_TRUE(culler.IsInitialised());
    EXPECT_EQ(culler.GetNumTreeNodes(), 21844u);
    // A killed culler has no tree: it takes no object until it is built again (a document that closed a level and
    // opened one without ground added its items to the tree it no longer had).
    culler.Kill();
    EXPECT_FALSE(culler.IsInitialised());
}

TEST_F(CullerFixture, RandomScenesMatchTheFrustumTestOfEveryObject)
{
    // The fixed seed repeats the same scene on each run with a given standard library, so a
    // failing frame can be found again.
    std::mt19937 random(1234);
    // The range goes 20 units past each edge, so some objects land in edge cells although they lie
    // outside the map.
    std::uniform_real_distribution<float> onMap(-20.0f, kMapSize + 20.0f);
    std::uniform_real_distribution<float> size(0.0f, 6.0f);
    std::uniform_real_distribution<float> height(0.0f, 40.0f);
    for (int i = 0; i < 600; ++i)
    {
        // A few objects have no size at all: they are still seen.
        const V_Vector half = i % 10 == 0 ? V_Vector() : V_Vector(size(random), size(random), size(random));
        Place(V_Vector(onMap(random), onMap(random), height(random)), half);
    }
    V_ProjectionParameters projection;
    // Shorter than the 512 units of the map, so the far plane rejects objects too, not just the
    // sides of the view.
    projection.m_Far = 300.0f;
    V_Rasterizer::SetProjectionMatrix(projection);

    for (int frame = 0; frame < 40; ++frame)
    {
        SCOPED_TRACE(frame);
        // Some objects move (across cells or within one), some leave and come back.
        for (int move = 0; move < 30; ++move)
        {
            Placed* pObject = m_Objects[random() % m_Objects.size()].get();
            // Every seventh move takes an object out, and about half of those join again at once.
            // The others stay out until such a move picks them again, and may be moved meanwhile
            // without belonging to a culler.
            if (move % 7 == 0)
            {
                pObject->RemoveFromCuller();
                if (random() % 2 == 0)
                    pObject->AddToCuller(&m_Culler);
                continue;
            }
            V_Vector position = pObject->GetPosition();
            // Even moves shift by half a unit and mostly stay in their 16-unit cell; odd ones add
            // the difference to a random x and so jump there.
            position.x += move % 2 == 0 ? 0.5f : onMap(random) - position.x;
            pObject->SetPosition(position);
            pObject->SetScale(V_Vector(1.0f + size(random) * 0.1f, 1.0f, 1.0f));
        }
        const V_Vector eye(onMap(random), onMap(random), 20.0f + height(random));
        const V_Vector target(onMap(random), onMap(random), 0.0f);
        V_Rasterizer::SetViewMatrix(eye, target, V_Vector(0.0f, 0.0f, 1.0f));
        // The argument alternates, which holds both ways of updating to the same visible set.
        m_Culler.UpdateDirtyNodes(frame % 2 == 0);
        m_Seen.clear();
        m_Culler.FindVisibleObjects();

        // Multisets ignore the order but keep duplicates, so an object reported twice fails where
        // a plain set would hide it.
        std::multiset<const Placed*> seen(m_Seen.begin(), m_Seen.end());
        std::multiset<const Placed*> expected;
        for (const auto& object : m_Objects)
        {
            // An object outside the culler is not expected even when it is in view.
            if (object->GetCuller() == &m_Culler && object->IsVisible())
                expected.insert(object.get());
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(CullerFixture, WholeMapInViewIsAcceptedWithoutTestingObjects)
{
    for (float x : {10.0f, 200.0f, 500.0f})
        Place(V_Vector(x, x, 0.0f), V_Vector(1.0f, 1.0f, 1.0f));
    Place(V_Vector(300.0f, 20.0f, 0.0f), V_Vector());
    V_ProjectionParameters projection;
    projection.m_Far = 5000.0f;
    V_Rasterizer::SetProjectionMatrix(projection);
    // The target is a hundredth off in y because the up vector is the z axis: looking exactly
    // along it would leave the camera's sideways axis undefined.
    V_Rasterizer::SetViewMatrix(V_Vector(256.0f, 256.0f, 2000.0f), V_Vector(256.0f, 256.01f, 0.0f),
                                V_Vector(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Query().size(), 4u);
    // Once a node lies wholly inside the view, its objects are accepted without a test of their
    // own.
    EXPECT_EQ(m_Culler.GetStatistics().m_ObjectsTested, 0u);
    EXPECT_GT(m_Culler.GetStatistics().m_NodesInside, 0u);

    // Looking away, nothing is seen and no object is tested either.
    V_Rasterizer::SetViewMatrix(V_Vector(256.0f, 256.0f, 2000.0f), V_Vector(256.0f, 256.0f, 3000.0f),
                                V_Vector(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Query().empty());
    EXPECT_EQ(m_Culler.GetStatistics().m_ObjectsTested, 0u);
}

TEST_F(CullerFixture, ObjectsOfACellComeMostRecentFirstAndMovesChangeCells)
{
    V_Rasterizer::SetViewMatrix(V_Vector(8.0f, -30.0f, 5.0f), V_Vector(8.0f, 8.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    const Placed* pFirst = Place(V_Vector(4.0f, 4.0f, 0.0f), V_Vector(0.5f, 0.5f, 0.5f));
    Placed* pSecond = Place(V_Vector(6.0f, 6.0f, 0.0f), V_Vector(0.5f, 0.5f, 0.5f));
    // Both objects lie in the first cell, which covers 0 to 16 on each axis, and the one added
    // last comes first.
    EXPECT_EQ(Query(), (std::vector<const Placed*>{pSecond, pFirst}));

    // Bounds are placed by their centre: moving the centre by an offset moves the object to another cell.
    pSecond->SetBoundsCentre(V_Vector(20.0f, 0.0f, 0.0f));
    // The bounds centre is now at 6 + 20 = 26, and 26 / 16 falls in column 1, although the
    // position itself is still in column 0.
    EXPECT_EQ(m_Culler.GetGridIndex(V_Vector(26.0f, 6.0f, 0.0f)), 1u);
    const std::vector<const Placed*> seen = Query();
    EXPECT_EQ(seen.size(), 2u);
    pSecond->RemoveFromCuller();
    EXPECT_EQ(Query(), std::vector<const Placed*>{pFirst});
}

TEST_F(CullerFixture, DrawTreeDrawsTheVisibleNodesAsWireSpheres)
{
    ASSERT_TRUE(V_RUT::CreateBuffers());
    V_RUT::ResetCaches();
    V_Rasterizer::SetViewMatrix(V_Vector(40.0f, -60.0f, 40.0f), V_Vector(40.0f, 40.0f, 0.0f),
                                V_Vector(0.0f, 0.0f, 1.0f));
    m_Culler.UpdateDirtyNodes(false);
    // Counting starts here so that creating the buffers and setting up are not taken for drawing.
    m_pCalls->Reset();
    V_Rasterizer::BeginScene();
    m_Culler.DrawTree();
    V_Rasterizer::EndScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_DrawPrimitive), 0u) << "an empty tree draws nothing";

    Place(V_Vector(20.0f, 20.0f, 0.0f), V_Vector(4.0f, 4.0f, 4.0f));
    Place(V_Vector(60.0f, 30.0f, 0.0f), V_Vector(6.0f, 6.0f, 6.0f));
    m_Culler.UpdateDirtyNodes(false);
    // Close enough that the node holding both objects is only partly in view.
    V_Rasterizer::SetViewMatrix(V_Vector(30.0f, -5.0f, 12.0f), V_Vector(30.0f, 30.0f, 0.0f),
                                V_Vector(0.0f, 0.0f, 1.0f));
    // With no lighting, no depth test and a black background the spheres keep their plain colours,
    // which the exact pixel comparison below depends on.
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableZBuffer(false);
    V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    V_Rasterizer::BeginScene();
    m_Culler.DrawTree();
    V_Rasterizer::EndScene();
    // Either kind of draw call counts, so the test does not depend on how a sphere is drawn.
    EXPECT_GT(m_pCalls->Calls(D3D9CALL_DrawPrimitive) + m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("visibility-culler-tree", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    size_t white = 0;
    size_t red = 0;
    for (DWORD pixel : frame)
    {
        // The top byte is masked off because it holds no colour. Only exact white and exact red
        // count, not shades in between.
        white += (pixel & 0x00FFFFFFu) == 0x00FFFFFFu ? 1 : 0;
        red += (pixel & 0x00FFFFFFu) == 0x00FF0000u ? 1 : 0;
    }
    EXPECT_GT(white, 100u) << "nodes wholly in view";
    EXPECT_GT(red, 100u) << "nodes partly in view";
}

TEST_F(CullerFixture, ReinitialisingForgetsEveryRegistration)
{
    Placed* pObject = Place(V_Vector(100.0f, 100.0f, 0.0f), V_Vector(1.0f, 1.0f, 1.0f));
    // Init has to detach the objects itself: a registration left over would make a later
    // RemoveFromCuller unlink from lists that are gone. Joining the new tree is then up to the
    // caller.
    m_Culler.Init(kMapSize, kMapSize, 4);
    EXPECT_EQ(pObject->GetCuller(), nullptr) << "no registration points into the old lists";
    pObject->AddToCuller(&m_Culler);
    EXPECT_EQ(pObject->GetCuller(), &m_Culler);
    pObject->RemoveFromCuller();
    EXPECT_EQ(pObject->GetCuller(), nullptr);
}

TEST(V_CullableObject, WorldBoundsFollowScaleButNotRotation)
{
    Placed object;
    object.SetPosition(V_Vector(10.0f, 20.0f, 30.0f));
    object.SetBoundsHalfDims(V_Vector(1.0f, 2.0f, 3.0f));
    object.SetBoundsCentre(V_Vector(1.0f, 0.0f, 0.0f));
    object.SetScale(V_Vector(2.0f, 2.0f, 2.0f));
    object.SetSecondScale(V_Vector(1.0f, 0.5f, 1.0f));
    V_AABBox plain;
    object.GetWorldBounds(plain);
    // Both scales apply to the offset and to the half sizes: the centre is 10 + 1 x 2 x 1 = 12 in
    // x, and the half sizes are 1 x 2 x 1, 2 x 2 x 0.5 and 3 x 2 x 1.
    EXPECT_TRUE(plain.m_Centre == V_Vector(12.0f, 20.0f, 30.0f));
    EXPECT_TRUE(plain.m_HalfDims == V_Vector(2.0f, 2.0f, 6.0f));
    // Bounds leave rotation out, so this quaternion need not even be of unit length.
    object.SetRotation(V_Quat(0.0f, 0.0f, 1.0f, 0.7f));
    V_AABBox turned;
    object.GetWorldBounds(turned);
    EXPECT_TRUE(turned.m_Centre == plain.m_Centre && turned.m_HalfDims == plain.m_HalfDims);

    // Only x, y and z count as a change.
    object.SetPosition(V_Vector(10.0f, 20.0f, 30.0f, 7.0f));
    // The call with w = 7 was dropped whole, so the stored w is still 0.
    EXPECT_EQ(object.GetPosition().w, 0.0f);
}

TEST(V_CullableObject, RecordRoundTripsAndReadingLeavesTheCuller)
{
    Win32TestFolder folder;
    Placed object;
    // The fourth component is set to check that the record keeps all four floats.
    object.SetBoundsHalfDims(V_Vector(1.0f, 2.0f, 3.0f, 4.0f));
    object.SetBoundsCentre(V_Vector(-1.0f, 0.5f, 0.0f));
    {
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(folder.Path(u"bounds.bin").c_str()));
        // Three version words go in front of the record: the accepted one, then 0 and 2 as plain
        // little-endian bytes. Each failed read must still consume its four bytes, or the record
        // after them would be read out of step.
        for (uint32_t version : {1u, 0u, 2u})
        {
            const uint8_t bytes[4] = {static_cast<uint8_t>(version), 0, 0, 0};
            ASSERT_TRUE(version == 1 ? V_CullableObject::WriteVersion(file) : file.Write(bytes, 1, 4));
        }
        ASSERT_TRUE(object.WriteToFile(file));
        ASSERT_TRUE(file.Close());
    }
    V_VisibilityCuller culler;
    culler.Init(100.0f, 100.0f, 3);
    Placed read;
    read.AddToCuller(&culler);
    V_File file;
    ASSERT_TRUE(file.OpenForRead(folder.Path(u"bounds.bin").c_str()));
    EXPECT_TRUE(V_CullableObject::ReadVersion(file));
    EXPECT_FALSE(V_CullableObject::ReadVersion(file));
    EXPECT_FALSE(V_CullableObject::ReadVersion(file));
    ASSERT_TRUE(read.ReadFromFile(file));
    // Reading replaces the bounds by which the object was placed in the tree, so it leaves the
    // culler and has to be added again by its user.
    EXPECT_EQ(read.GetCuller(), nullptr);
    EXPECT_TRUE(read.GetBoundsHalfDims() == object.GetBoundsHalfDims());
    EXPECT_EQ(read.GetBoundsHalfDims().w, 4.0f);
    EXPECT_TRUE(read.GetBoundsCentre() == object.GetBoundsCentre());
    EXPECT_FALSE(read.ReadFromFile(file)) << "nothing left to read";
}
