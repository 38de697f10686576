/*
 * Checks how a placeable keeps its angles, rotation, terrain layer and height offset, how its
 * manager sorts, picks, selects, copies and frees placeables, and how the document hands out names
 * and GUIDs. The plain tests work on a placeable on the stack with no document behind it. The
 * manager tests share a fixture that starts the document, the rasterizer, a frame with an active
 * view and the visibility culler before the manager, and takes them down again afterwards. They
 * fill the manager's list of visible items by hand, because picking and rubber-band selection
 * depend on it and no frame is drawn here.
 */
#include "DocumentView.h"
#include "MedDocTestFixture.h"

#include "editor/placeables/Editor_Placeable.h"
#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace MedTest;

namespace
{
// Absolute tolerance for values that went through trigonometry or other float arithmetic. Values
// that are merely stored and read back are compared exactly instead.
constexpr float kPlaceTolerance = 1e-5f;

void ExpectVectorNear(const V_Vector& actual, const V_Vector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kPlaceTolerance);
    EXPECT_NEAR(actual.y, expected.y, kPlaceTolerance);
    EXPECT_NEAR(actual.z, expected.z, kPlaceTolerance);
}

// RotateVector changes its argument in place, so the vector is taken by value and the caller's
// copy stays as it was.
V_Vector Rotated(const V_Quat& rotation, V_Vector v)
{
    rotation.RotateVector(v);
    return v;
}

// The caller owns the result until it is passed to AddItem; from then on the manager frees it in
// Shutdown. The GUID has to be set before that, because the manager sorts its items by it.
Editor_Placeable* NewPlaceable(uint32_t guid, const V_Vector& position, uint32_t layer = 0)
{
    auto* pItem = V_NewObject<Editor_Placeable>(V_THIS_FILE, __LINE__);
    pItem->SetGUID(guid);
    pItem->SetTerrainLayer(layer);
    pItem->SetPosition(position);
    return pItem;
}

// The base leaves creation and deletion to the kinds.
class TestManager : public Editor_PlaceableManager
{
public:
    // The tests build their items with NewPlaceable and add them themselves, so there is nothing
    // to create here.
    Editor_Placeable* CreateItem(uint32_t, uint32_t) override { return nullptr; }
    void DeleteItem(Editor_Placeable* pItem) override
    {
        // RemoveItem has to come before the delete: it takes the item out of the manager's lists
        // and the culler, which would otherwise keep pointers to freed memory.
        if (pItem != nullptr && RemoveItem(pItem->GetGUID()) == pItem)
            V_DeleteObject(pItem);
    }
};
} // namespace

TEST(Editor_Placeable, AnglesBuildTheRotationAboutXThenYThenZ)
{
    struct Case
    {
        float x, y, z;
        V_Vector in, out;
    };
    // Angles are in degrees. The mixed rows are chosen so that the order of the turns shows: for
    // {90, 0, 90} the z turn takes (1, 0, 0) to (0, 1, 0) and the x turn takes that to (0, 0, 1).
    // With x first, the vector would stay on its axis and end at (0, 1, 0).
    const Case cases[] = {
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        // Products of the engine's quaternions: the z turn acts on the vector first, then y, then x.
        {90, 0, 90, {1, 0, 0}, {0, 0, 1}},
        {0, 90, 90, {1, 0, 0}, {0, 1, 0}},
        {90, 90, 0, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        Editor_Placeable placeable;
        placeable.SetRotationAngles(c.x, c.y, c.z);
        float x = 0, y = 0, z = 0;
        placeable.GetRotationAngles(x, y, z);
        // The comparison is exact because the angles are kept as given, not worked back from the
        // quaternion, which could return a different set of angles for the same turn.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
        ExpectVectorNear(Rotated(placeable.GetRotation(), c.in), c.out);
        EXPECT_NEAR(placeable.GetRotation().Magnitude(), 1.0f, kPlaceTolerance);
    }
}

TEST(Editor_Placeable, AngleRotationEqualsTheAxisAngleQuaternion)
{
    Editor_Placeable placeable;
    placeable.SetRotationAngles(90, 0, 0);
    V_Quat expected;
    // SetAxisAngle takes radians while SetRotationAngles takes degrees; 1.5707963 is 90 degrees.
    expected.SetAxisAngle(V_Vector(1, 0, 0), 1.5707963f);
    EXPECT_TRUE(placeable.GetRotation().IsEqual(expected, kPlaceTolerance));
    placeable.SetRotationAngles(0, 0, 0);
    // Zero angles must give the default quaternion exactly, without rounding left over from sine
    // and cosine.
    EXPECT_EQ(placeable.GetRotation(), V_Quat());
}

// A level file may hold any float as an angle: one of many turns is the same turn within one, and one that is not a
// number or infinite turns nothing; none raises the sine table's assertion. The angles stay as the file had them.
TEST(Editor_Placeable, AnglesOfManyTurnsOrNoNumberFromAFileTurnWithoutAnAssertion)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The turn keeps the sign of the stored angle, as std::fmod does: 725 - 2 * 360 = 5, and -715
    // + 360 = -355, not 5. The large values go through std::fmod because a float can't hold each
    // of them exactly: -1.0e12f is really -999999995904, which leaves -144, while the decimal
    // number would leave -280.
    const struct
    {
        float stored, turn;
    } cases[] = {
        {725.0f, 5.0f},
        {-715.0f, -355.0f},
        {3.6e9f, std::fmod(3.6e9f, 360.0f)},
        {-1.0e12f, std::fmod(-1.0e12f, 360.0f)},
        {kInfinity, 0.0f},
        {-kInfinity, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Editor_Placeable placeable;
        placeable.SetRotationAngles(c.stored, c.stored, c.stored);
        const V_Quat expected = Editor_Placeable::RotationFromAngles(c.turn, c.turn, c.turn);
        EXPECT_TRUE(placeable.GetRotation().IsEqual(expected, kPlaceTolerance));
        float x = 0, y = 0, z = 0;
        placeable.GetRotationAngles(x, y, z);
        // The bits are compared because NaN is unequal to itself, so EXPECT_EQ on the floats would
        // fail for the last case even when the value was kept.
        EXPECT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(c.stored));
    }
}

// The two saved rotations are separate from each other and from the live one. Setting saved angles
// also builds the saved quaternion, by the same rule as RotationFromAngles.
TEST(Editor_Placeable, RotationSnapshotsKeepAnglesAndQuaternionWithoutTurningThePlaceable)
{
    Editor_Placeable placeable;
    placeable.SetRotationAngles(0, 0, 45);
    const V_Quat current = placeable.GetRotation();
    placeable.SetSavedRotationAngles(90, 0, 0);
    placeable.SetSavedRotationAngles2(0, 90, 0);
    EXPECT_EQ(placeable.GetRotation(), current);
    V_Quat saved, saved2;
    placeable.GetSavedRotation(saved);
    placeable.GetSavedRotation2(saved2);
    EXPECT_EQ(saved, Editor_Placeable::RotationFromAngles(90, 0, 0));
    EXPECT_EQ(saved2, Editor_Placeable::RotationFromAngles(0, 90, 0));
    float x = 0, y = 0, z = 0;
    placeable.GetSavedRotationAngles2(x, y, z);
    EXPECT_EQ(y, 90.0f);
    // Setting the quaternion alone leaves the angles.
    placeable.SetRotation(saved);
    placeable.GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 45.0f);
    EXPECT_EQ(placeable.GetRotation(), saved);
}

TEST(Editor_Placeable, GUIDsCompareAsUnsignedNumbers)
{
    Editor_Placeable high, low;
    // As a signed number 0xFFFFFFFE would be -2 and sort below 5, so these comparisons fail if the
    // GUIDs are ever compared as signed.
    high.SetGUID(0xFFFFFFFEu);
    low.SetGUID(5);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(high > low);
    EXPECT_TRUE(low <= high);
    EXPECT_FALSE(high <= low);
    EXPECT_TRUE(high >= low);
    EXPECT_TRUE(high != low);
    low.SetGUID(0xFFFFFFFEu);
    EXPECT_TRUE(high == low);
}

TEST(Editor_Placeable, HeightOffsetDecidesWhetherThePlaceableFollowsTheTerrain)
{
    const struct
    {
        float offset;
        bool follows;
    } cases[] = {{0.0f, true}, {0.5f, false}, {-0.0f, true}, {-2.0f, false}};
    for (const auto& c : cases)
    {
        Editor_Placeable placeable;
        // The flag starts at the opposite of the expected value, so the case passes only if
        // SetHeightOffset itself writes it. Negative zero compares equal to zero and therefore
        // still follows the terrain.
        placeable.SetFollowsTerrain(!c.follows);
        placeable.SetHeightOffset(c.offset);
        EXPECT_EQ(placeable.FollowsTerrain(), c.follows) << c.offset;
        EXPECT_EQ(placeable.GetHeightOffset(), c.offset);
    }
}

TEST(Editor_Placeable, TerrainLayerTakesTopBottomOrNone)
{
    Editor_Placeable placeable;
    EXPECT_EQ(placeable.GetTerrainLayer(), V_TERRAIN_LAYER_INVALID);
    placeable.SetTerrainLayer(1);
    EXPECT_EQ(placeable.GetTerrainLayer(), 1u);
    // The expected assertion has to be announced before the call that raises it. Layer 2 is
    // refused and the earlier layer 1 stays.
    VorneTest::ExpectAssertion(u"terrainLayer < V_TERRAIN_LAYER_TOTAL");
    placeable.SetTerrainLayer(2);
    EXPECT_EQ(placeable.GetTerrainLayer(), 1u);
    // The invalid value is a legal argument although it is no real layer: it takes the placeable
    // off both layers and raises no assertion.
    placeable.SetTerrainLayer(V_TERRAIN_LAYER_INVALID);
    EXPECT_EQ(placeable.GetTerrainLayer(), V_TERRAIN_LAYER_INVALID);
}

TEST(Editor_Placeable, SegmentHitsTheUnitSphereAroundThePosition)
{
    // The sphere has radius 1, so a line at y = 0.9 hits and one at y = 1.1 misses. Start and end
    // give only a start point and a direction: the segment from z = 10 to z = 9 stops 8 units
    // short of the sphere and still counts as a hit.
    const struct
    {
        V_Vector start, end;
        bool hit;
    } cases[] = {
        {{-5, 0.9f, 0}, {5, 0.9f, 0}, true},
        {{-5, 1.1f, 0}, {5, 1.1f, 0}, false},
        {{0, 0, 10}, {0, 0, 9}, true},   // the ray goes on past the segment's end
        {{0, 0, 10}, {0, 0, 11}, false}, // the sphere lies behind the start
        {{0, 0, 0.5f}, {0, 0, 2}, true}, // a start inside the sphere
    };
    Editor_Placeable placeable;
    placeable.SetPosition(V_Vector(0, 0, 0));
    for (const auto& c : cases)
        EXPECT_EQ(placeable.IntersectsSegment(c.start, c.end), c.hit)
            << c.start.x << " " << c.start.y << " " << c.start.z;
}

TEST(Editor_Placeable, ResetGivesTheDefaults)
{
    Editor_Placeable placeable;
    // The fields are first moved off their defaults, so a field that Reset forgets shows up below.
    placeable.SetGUID(7);
    placeable.SetName(V_String(u"Rock"));
    placeable.SetTypeIndex(3);
    placeable.SetPlaceableType(PLACEABLE_OBJECT_TYPE_DECAL);
    placeable.SetSelected(true);
    placeable.SetVisible(false);
    placeable.SetLocked(true);
    placeable.SetHeightOffset(2.0f);
    placeable.SetTerrainLayer(0);
    placeable.SetHasQuaternionRotation(true);
    placeable.SetSavedScale(V_Vector(2, 2, 2));
    placeable.Reset();
    V_String name;
    placeable.GetName(name);
    EXPECT_EQ(name.GetSize(), 0u);
    EXPECT_EQ(placeable.GetGUID(), 0xFFFFFFFFu);
    EXPECT_EQ(placeable.GetTypeIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(placeable.GetPlaceableType(), 0xFFFFFFFFu);
    EXPECT_FALSE(placeable.IsSelected());
    EXPECT_TRUE(placeable.IsVisible());
    EXPECT_FALSE(placeable.IsLocked());
    EXPECT_TRUE(placeable.FollowsTerrain());
    EXPECT_EQ(placeable.GetHeightOffset(), 0.0f);
    EXPECT_EQ(placeable.GetTerrainLayer(), V_TERRAIN_LAYER_INVALID);
    EXPECT_FALSE(placeable.HasQuaternionRotation());
    // The saved scale goes back to zero, not to one, so it can't be applied as a scale straight
    // after a reset.
    EXPECT_TRUE(placeable.GetSavedScale()->IsZero());
    EXPECT_EQ(placeable.GetModelID(), 0xFFFFFFFFu);
    EXPECT_EQ(placeable.GetVariant(), 1u);
}

TEST(Editor_Placeable, DropToTerrainWithoutADocumentAssertsAndKeepsThePosition)
{
    // This is a plain TEST, so no frame and view showing a document have been set up.
    Editor_Placeable placeable;
    placeable.SetTerrainLayer(0);
    placeable.SetPosition(V_Vector(1, 2, 3));
    VorneTest::ExpectAssertion(u"pDoc");
    placeable.DropToTerrain();
    ExpectVectorNear(placeable.GetPosition(), V_Vector(1, 2, 3));
    // Each lookup of the document raises its own assertion, so the expectation is set again for
    // the second call.
    VorneTest::ExpectAssertion(u"pDoc");
    EXPECT_EQ(placeable.GetEditorTerrain(), nullptr);
}

namespace
{
// A document shown by a main frame, as the editor runs it, with the rasterizer started headless for the eye and
// the selection frustum.
class PlaceableManagers : public DocumentFixture
{
protected:
    // The order matters. The base fixture makes the document that the lines below use, the
    // rasterizer must run before LookFrom sets a view matrix, and the culler must be ready before
    // the manager takes items, since AddItem enters them in it.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Both variables must be gone before V_Rasterizer::Init, so that the test doesn't depend
        // on a display of the machine it runs on.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
        m_View.m_pDocument = &Doc();
        // FALSE leaves out the activation notice to the view; only the link from frame to view is
        // needed.
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        Doc().m_VisibilityCuller.Init(256.0f, 256.0f, 3);
        ASSERT_TRUE(m_Manager.Initialize(&Doc()));
        LookFrom(V_Vector(0, -20, 0));
    }

    // Undoes SetUp while what each step needs is still alive. The manager goes first because its
    // items sit in the document's culler. The pointers to the frame, view and document are cleared
    // because the application object outlives this fixture and the view must not keep a document
    // that is about to go.
    void TearDown() override
    {
        m_Manager.Shutdown();
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
        V_Rasterizer::Kill();
        DocumentFixture::TearDown();
    }

    static void LookFrom(const V_Vector& eye)
    {
        // The view looks at the origin with z up. An eye on the z axis would look along the up
        // vector, which leaves the view's sideways direction undefined, so callers keep off that
        // axis.
        V_Rasterizer::SetViewMatrix(eye, V_Vector(0, 0, 0), V_Vector(0, 0, 1));
    }

    // Items added in this order, each also reported in view in this order.
    std::vector<Editor_Placeable*> AddVisible(const std::vector<std::pair<uint32_t, V_Vector>>& items,
                                              uint32_t layer = 0)
    {
        std::vector<Editor_Placeable*> added;
        for (const auto& [guid, position] : items)
        {
            Editor_Placeable* pItem = NewPlaceable(guid, position, layer);
            m_Manager.AddItem(pItem);
            // Stands in for the culling of a drawn frame. The returned pointers are only borrowed:
            // the items belong to the manager and are gone after RemoveAll or Shutdown.
            m_Manager.GetVisibleItems().AddTail(pItem);
            added.push_back(pItem);
        }
        return added;
    }

    // Keeps the list's own order, so comparing the result checks the sorting as well as the
    // contents.
    std::vector<uint32_t> GUIDs(V_PointerList<Editor_Placeable>& list)
    {
        std::vector<uint32_t> guids;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            guids.push_back(node->element->GetGUID());
        return guids;
    }

    CFrameWnd m_Frame;
    DocumentView m_View;
    TestManager m_Manager;
};
} // namespace

TEST_F(PlaceableManagers, ItemsStaySortedByUnsignedGUIDAndAreFoundByIt)
{
    // Added out of order on purpose. Compared as signed numbers, 0x80000000 and 0xFFFFFFFE would
    // be negative and come before 5.
    for (uint32_t guid : {9u, 0xFFFFFFFEu, 5u, 0x80000000u, 7u})
        m_Manager.AddItem(NewPlaceable(guid, V_Vector(0, 0, 0)));
    EXPECT_EQ(GUIDs(m_Manager.GetItems()), (std::vector<uint32_t>{5, 7, 9, 0x80000000u, 0xFFFFFFFEu}));
    for (uint32_t guid : {5u, 7u, 9u, 0x80000000u, 0xFFFFFFFEu})
    {
        Editor_Placeable* pItem = m_Manager.FindItem(guid);
        ASSERT_NE(pItem, nullptr) << guid;
        EXPECT_EQ(pItem->GetGUID(), guid);
        EXPECT_TRUE(pItem->IsInCuller(&Doc().m_VisibilityCuller));
    }
    // 6 falls between the existing 5 and 7, so a search that settles for a neighbour would fail
    // here. A missing GUID gives null without an assertion.
    EXPECT_EQ(m_Manager.FindItem(6), nullptr);
    EXPECT_EQ(m_Manager.RemoveItem(6), nullptr);
}

TEST_F(PlaceableManagers, HoverPickTakesTheNearestUnlockedItemOfTheCurrentLayer)
{
    struct Case
    {
        const char* name;
        V_Vector eye;
        std::vector<std::pair<uint32_t, V_Vector>> items; // reported in view in this order
        uint32_t locked;                                  // GUID, or 0
        uint32_t otherLayer;                              // GUID on layer 1, highlighted beforehand, or 0
        uint32_t hovered;                                 // GUID, or 0 for none
    };
    // The segment runs along x at y = 0, z = 0 from x = -50; the view's eye looks from -y. Nearness is measured from
    // the segment's start, wherever the view's eye stands.
    const Case cases[] = {
        {"nearer wins", {0, -20, 0}, {{1, {5, 0, 0}}, {2, {0, 0, 0}}}, 0, 0, 2},
        {"nearer along the segment wins over nearer the view", {40, -5, 0}, {{1, {30, 0, 0}}, {2, {-10, 0, 0}}}, 0, 0,
         2},
        {"tie keeps the first in view", {0, -20, 0}, {{3, {0, -0.5f, 0}}, {4, {0, 0.5f, 0}}}, 0, 0, 3},
        {"tie keeps the first in view (reversed)", {0, -20, 0}, {{4, {0, 0.5f, 0}}, {3, {0, -0.5f, 0}}}, 0, 0, 4},
        {"locked is never hovered", {0, -20, 0}, {{5, {0, 0, 0}}, {6, {6, 0, 0}}}, 5, 0, 6},
        {"missed items are not hovered", {0, -20, 0}, {{7, {0, 3, 0}}}, 0, 0, 0},
        {"other layer is left alone", {0, -20, 0}, {{8, {0, 0, 0}}, {9, {1, 0, 0}}}, 0, 8, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the items of the previous case, whose GUIDs are used again.
        m_Manager.RemoveAll();
        LookFrom(c.eye);
        std::vector<Editor_Placeable*> items = AddVisible(c.items);
        for (Editor_Placeable* pItem : items)
        {
            // All items start highlighted, so the pick has to switch off those that lose,
            // including locked and missed ones. An item on the other layer must keep its
            // highlight.
            pItem->SetHighlighted(true);
            if (pItem->GetGUID() == c.locked)
                pItem->SetLocked(true);
            if (pItem->GetGUID() == c.otherLayer)
                pItem->SetTerrainLayer(1);
        }
        Editor_Placeable* pHovered = m_Manager.PickClosest(V_Vector(-50, 0, 0), V_Vector(50, 0, 0));
        // 0 stands for no item here, which is why no case uses 0 as a GUID.
        EXPECT_EQ(pHovered != nullptr ? pHovered->GetGUID() : 0u, c.hovered);
        EXPECT_EQ(m_Manager.GetHoveredItem(), pHovered);
        for (Editor_Placeable* pItem : items)
        {
            const bool expected = pItem->GetGUID() == c.hovered || pItem->GetGUID() == c.otherLayer;
            EXPECT_EQ(pItem->IsHighlighted(), expected) << pItem->GetGUID();
        }
    }
}

TEST_F(PlaceableManagers, ClickSelectionFollowsAddToggleAndTheHoveredSelection)
{
    // Items 1 and 2 lie on the clicked segment (1 first by GUID); 3 lies off it.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> selectedBefore;
        uint32_t hovered; // 0 for none
        bool add, toggle, onItems;
        bool result;
        std::vector<uint32_t> selectedAfter;
    };
    // The hovered item only decides whether a plain click clears the selection; what gets selected
    // is the item that was hit. With {3, 2} selected and 2 hovered, hitting 1 gives {1, 2, 3};
    // with 2 hovered but not selected, 3 is cleared and 1 alone remains. The selected list comes
    // out in GUID order, whatever the order of selecting.
    const Case cases[] = {
        {"plain click selects the hit item alone", {3}, 0, false, false, true, true, {1}},
        {"add keeps the selection", {3}, 0, true, false, true, true, {1, 3}},
        {"toggle removes a selected hit item", {1, 3}, 0, false, true, true, true, {3}},
        {"toggle adds an unselected hit item", {3}, 0, false, true, true, true, {1, 3}},
        {"a click on the hovered selected item keeps the selection", {3, 2}, 2, false, false, true, true, {1, 2, 3}},
        {"a click on an unselected hovered item clears the rest", {3}, 2, false, false, true, true, {1}},
        {"a miss clears the selection", {3}, 0, false, false, false, false, {}},
        {"a miss with add keeps it", {3}, 0, true, false, false, false, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager.RemoveAll();
        AddVisible({{2, {3, 0, 0}}, {1, {-3, 0, 0}}, {3, {0, 10, 0}}});
        for (uint32_t guid : c.selectedBefore)
            m_Manager.SelectItem(m_Manager.FindItem(guid));
        // The hover comes from a real pick along y at x = 3, which passes through item 2 and
        // misses item 1 by 6 units and item 3 by 3.
        if (c.hovered != 0)
            m_Manager.PickClosest(V_Vector(3, -50, 0), V_Vector(3, 50, 0));
        // For a case without a hover this also shows that RemoveAll dropped the hovered item of an
        // earlier case, which would otherwise point to a deleted item.
        EXPECT_EQ(m_Manager.GetHoveredItem() != nullptr ? m_Manager.GetHoveredItem()->GetGUID() : 0u, c.hovered);
        // At y = -5 the segment passes 5 units from items 1 and 2 and 15 from item 3, so it misses
        // all three.
        const float y = c.onItems ? 0.0f : -5.0f;
        EXPECT_EQ(m_Manager.SelectAt(V_Vector(-50, y, 0), V_Vector(50, y, 0), c.add, c.toggle), c.result);
        EXPECT_EQ(GUIDs(m_Manager.GetSelectedItems()), c.selectedAfter);
        // The selected list and each item's own flag hold the same fact twice and must agree after
        // every kind of click.
        for (auto* node = m_Manager.GetItems().GetHeadNode(); node; node = node->next)
        {
            const uint32_t guid = node->element->GetGUID();
            const bool listed = std::find(c.selectedAfter.begin(), c.selectedAfter.end(), guid) != c.selectedAfter.end();
            EXPECT_EQ(node->element->IsSelected(), listed) << guid;
        }
    }
}

TEST_F(PlaceableManagers, SelectAndDeselectIgnoreANullItemAndRepeats)
{
    std::vector<Editor_Placeable*> items = AddVisible({{1, {0, 0, 0}}});
    // A null item raises the assertion and is then ignored, so the selection still works normally
    // afterwards.
    VorneTest::ExpectAssertion(u"pItem");
    m_Manager.SelectItem(nullptr);
    VorneTest::ExpectAssertion(u"pItem");
    m_Manager.DeselectItem(nullptr);
    m_Manager.SelectItem(items[0]);
    m_Manager.SelectItem(items[0]);
    EXPECT_EQ(m_Manager.GetSelectedItems().GetSize(), 1u);
    m_Manager.ClearSelection();
    EXPECT_EQ(m_Manager.GetSelectedItems().GetSize(), 0u);
    EXPECT_FALSE(items[0]->IsSelected());
}

TEST_F(PlaceableManagers, RemovedItemLeavesEveryListAndTheCuller)
{
    // Item 2 lies 5 units off the picked segment, so item 1 becomes the hovered one. Selecting and
    // copying both puts item 1 in all four lists, which gives RemoveItem something to clear in
    // each.
    std::vector<Editor_Placeable*> items = AddVisible({{1, {0, 0, 0}}, {2, {5, 5, 0}}});
    m_Manager.SelectItem(items[0]);
    m_Manager.SelectItem(items[1]);
    m_Manager.CopySelection();
    ASSERT_EQ(m_Manager.PickClosest(V_Vector(-50, 0, 0), V_Vector(50, 0, 0)), items[0]);
    Editor_Placeable* pRemoved = m_Manager.RemoveItem(1);
    ASSERT_EQ(pRemoved, items[0]);
    EXPECT_EQ(m_Manager.GetHoveredItem(), nullptr);
    EXPECT_EQ(m_Manager.FindItem(1), nullptr);
    for (V_PointerList<Editor_Placeable>* list : {&m_Manager.GetItems(), &m_Manager.GetSelectedItems(),
                                                  &m_Manager.GetVisibleItems(), &m_Manager.GetCopiedItems()})
    {
        EXPECT_EQ(list->FindPtr(pRemoved), nullptr);
        // Only item 2 is left, so the removal took out one entry and no more.
        EXPECT_EQ(list->GetSize(), 1u);
    }
    EXPECT_EQ(pRemoved->GetCuller(), nullptr);
    // RemoveItem hands the item back instead of freeing it, so the caller has to delete it.
    V_DeleteObject(pRemoved);
}

TEST_F(PlaceableManagers, CopySelectionListsEachSelectedItemOnceAndGivesTheCentre)
{
    V_Vector center(9, 9, 9);
    // With nothing copied yet, the argument is left as it was, so callers should give it a
    // sensible value first.
    m_Manager.GetListCenter(center);
    ExpectVectorNear(center, V_Vector(9, 9, 9));
    std::vector<Editor_Placeable*> items = AddVisible({{1, {3, 4, 5}}, {2, {-1, 10, 7}}, {3, {7, 0, -2}}});
    m_Manager.SelectItem(items[0]);
    m_Manager.CopySelection();
    m_Manager.GetListCenter(center);
    // The centre's z is 0, although the item lies at z = 5.
    ExpectVectorNear(center, V_Vector(3, 4, 0));
    m_Manager.SelectItem(items[2]);
    m_Manager.SelectItem(items[1]);
    // Copying twice must not list items twice. Items 3 and 2 were selected in that order, yet the
    // copied list is in GUID order.
    m_Manager.CopySelection();
    m_Manager.CopySelection();
    EXPECT_EQ(GUIDs(m_Manager.GetCopiedItems()), (std::vector<uint32_t>{1, 2, 3}));
    m_Manager.GetListCenter(center);
    // This is the middle of the bounding box, not the average: y runs from 0 to 10, giving 5,
    // whereas the average of 4, 10 and 0 would be about 4.67. x runs from -1 to 7, giving 3.
    ExpectVectorNear(center, V_Vector(3, 5, 0));
}

TEST_F(PlaceableManagers, RubberBandSelectsInViewItemsOfTheLayerInsideTheRectangle)
{
    LookFrom(V_Vector(0, -40, 0));
    // Item 1 is inside the rectangle, item 2 is far off to the side, and item 3 is inside but is
    // moved to the other layer below, so it must not be selected.
    std::vector<Editor_Placeable*> items = AddVisible({{1, {0, 0, 0}}, {2, {200, 0, 0}}, {3, {1, 0, 1}}});
    items[2]->SetTerrainLayer(1);
    Editor_Placeable* pOutOfView = NewPlaceable(4, V_Vector(300, 0, 0));
    m_Manager.AddItem(pOutOfView);
    // Item 4 isn't in the visible list, so the rubber band leaves its selection alone. Item 2 is
    // in that list but outside the rectangle, so it loses its selection. That leaves 1 and 4.
    m_Manager.SelectItem(pOutOfView);
    m_Manager.SelectItem(items[1]);
    uint32_t width = 0, height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    const RECT all = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    m_Manager.SelectInFrustum(all);
    EXPECT_EQ(GUIDs(m_Manager.GetSelectedItems()), (std::vector<uint32_t>{1, 4}));
}

TEST_F(PlaceableManagers, InitializeTwiceKeepsTheFirstDocumentAndShutdownDeletesTheItems)
{
    CMedDoc* pFirst = m_Manager.GetDocument();
    // A second Initialize reports success without looking at its argument, so even null doesn't
    // replace the document.
    EXPECT_TRUE(m_Manager.Initialize(nullptr));
    EXPECT_EQ(m_Manager.GetDocument(), pFirst);
    AddVisible({{1, {0, 0, 0}}, {2, {1, 0, 0}}});
    EXPECT_TRUE(m_Manager.Shutdown());
    EXPECT_FALSE(m_Manager.IsInitialized());
    EXPECT_EQ(m_Manager.GetNumItems(), 0u);
    // The visible list must be emptied along with the items, as its entries would point to deleted
    // objects.
    EXPECT_EQ(m_Manager.GetVisibleItems().GetSize(), 0u);
    EXPECT_FALSE(m_Manager.Shutdown());
    // A manager that was shut down can be started again.
    EXPECT_TRUE(m_Manager.Initialize(&Doc()));
}

TEST_F(PlaceableManagers, DropToTerrainSeatsOnTheDocumentsGroundPlusTheOffset)
{
    // The placeable belongs to no manager; DropToTerrain reaches the ground through the document.
    // x and y stay, and the old z of 30 has no effect on the result. The offset of 2.5 means the
    // placeable doesn't follow the terrain, but an explicit drop still seats it.
    Editor_Placeable placeable;
    placeable.SetTerrainLayer(1);
    placeable.SetPosition(V_Vector(4, 5, 30));
    placeable.SetHeightOffset(2.5f);
    placeable.DropToTerrain();
    const float ground = Doc().m_TerrainManager.GetHeight(1, 4, 5);
    ExpectVectorNear(placeable.GetPosition(), V_Vector(4, 5, ground + 2.5f));
}

namespace
{
// Adds nothing to the document fixture but a suite name of its own; these tests need no frame,
// view or rasterizer.
class CMedDocNames : public DocumentFixture
{
};
} // namespace

TEST_F(CMedDocNames, NewNamesTakeTheSmallestFreeNumberAndGUIDsCountUp)
{
    CMedDoc& doc = Doc();
    // MakeUniqueName also enters the name it returns in m_UsedNames, so calling it twice with the
    // same base gives two different names.
    auto make = [&](const char16_t* base) { return Text(doc.MakeUniqueName(PathText(base))); };
    EXPECT_EQ(make(u"Rock"), u"Rock 0");
    EXPECT_EQ(make(u"Rock"), u"Rock 1");
    // A freed number is given out again before higher ones, because the search takes the smallest
    // free number and not the one after the last.
    doc.m_UsedNames.Remove(PathText(u"Rock 0"));
    EXPECT_EQ(make(u"Rock"), u"Rock 0");
    doc.m_UsedNames.Add(PathText(u"Gate 0"), false);
    // Leaves a gap at 1: the next two names are Gate 1, which fills it, and Gate 3, which steps
    // over the taken 2.
    doc.m_UsedNames.Add(PathText(u"Gate 2"), false);
    EXPECT_EQ(make(u"Gate"), u"Gate 1");
    EXPECT_EQ(make(u"Gate"), u"Gate 3");
    // A name is taken whatever kind gave it: "Rock 2" given by hand is skipped.
    doc.m_UsedNames.Add(PathText(u"Rock 2"), false);
    EXPECT_EQ(make(u"Rock"), u"Rock 3");
    uint32_t index = 0;
    EXPECT_TRUE(doc.m_UsedNames.Find(PathText(u"Rock 3"), index));

    // m_NextGUID holds the last GUID given out, not the next one: TakeNextGUID counts up first and
    // returns the new value. Starting from 10, it would return 11 and then 12, and leave 12 in the
    // counter.
    const uint32_t counter = doc.m_NextGUID;
    EXPECT_EQ(doc.TakeNextGUID(), counter + 1);
    EXPECT_EQ(doc.TakeNextGUID(), counter + 2);
    EXPECT_EQ(doc.m_NextGUID, counter + 2);
}
