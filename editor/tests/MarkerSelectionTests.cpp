// Which marker, town grid or trans-level cylinder the cursor hovers, how clicks and rubber bands change the marker
// selection, and what the Markers mode draws of them.

#include "PlacedItemsFixture.h"
#include "TownGridRows.h"

#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_NexusGrid.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// The eye looks straight down on (8, 8) from this height; picks run straight down from it.
constexpr float kEyeHeight = 30.0f;
const V_Vector kUnderEye(8.0f, 8.0f, 0.0f);

// The channels are read as ARGB: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7. The
// limits are strict and wide, above 192 for a lit channel and below 64 for a dark one, so a shaded
// surface still counts as its colour.
bool IsGreen(DWORD pixel)
{
    return ((pixel >> 8) & 0xFFu) > 0xC0u && ((pixel >> 16) & 0xFFu) < 0x40u && (pixel & 0xFFu) < 0x40u;
}
bool IsYellow(DWORD pixel)
{
    // Yellow needs red and green both high, while the other two tests each need one of them low,
    // so no pixel counts as two colours.
    return ((pixel >> 16) & 0xFFu) > 0xC0u && ((pixel >> 8) & 0xFFu) > 0xC0u && (pixel & 0xFFu) < 0x40u;
}
bool IsRed(DWORD pixel)
{
    return ((pixel >> 16) & 0xFFu) > 0xC0u && ((pixel >> 8) & 0xFFu) < 0x40u && (pixel & 0xFFu) < 0x40u;
}

class MarkerSelection : public PlacedItemsFixture
{
protected:
    // The type rows go in before a test makes a grid, since a grid builds its object from them.
    // Both layers get ground because the band test puts a marker on the lower one.
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        Hub().m_ObjectManager.SetTypeData(TownGridRows());
        GiveFlatGround(V_TERRAIN_LAYER_TOP);
        GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
        Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
        LookDownAt(kUnderEye, kEyeHeight);
    }

    Editor_MarkerManager& Markers() { return Doc().m_MarkerManager; }

    // A marker of the type at the point, in view this frame.
    Editor_Marker* Marker(uint32_t type, const V_Vector& at, uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        // The marker is made straight through the manager, not by a command, so nothing enters the
        // history. It is put on the visible list by hand because no frame is drawn here to gather
        // it.
        Editor_Marker* pMarker = Markers().CreateMarker(type, Doc().TakeNextGUID());
        EXPECT_NE(pMarker, nullptr);
        pMarker->SetTerrainLayer(layer);
        pMarker->SetPosition(at);
        Markers().AddToVisibleList(pMarker);
        return pMarker;
    }

    Editor_NexusGrid* Grid(const V_Vector& at)
    {
        // The order in which the two GUID arguments are evaluated is not fixed by C++, so no test
        // may rely on which of the two is the lower.
        Editor_NexusGrid* pGrid =
            Markers().CreateNexusGrid(Doc().TakeNextGUID(), Doc().TakeNextGUID(), Editor_NexusGrid::GRID_TYPE_NORMAL);
        EXPECT_NE(pGrid, nullptr);
        pGrid->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        pGrid->SetPosition(at);
        Markers().AddToVisibleList(pGrid);
        return pGrid;
    }

    // A cylinder standing at the point, as the Markers mode places it.
    uint32_t Cylinder(const V_Vector& base, float height, float radius = 6.0f)
    {
        auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_Position = base;
        pCylinder->m_Radius = radius;
        pCylinder->m_Height = height;
        pCylinder->m_CylinderID = Doc().TakeNextGUID();
        Markers().AddCylinder(pCylinder);
        // Tests keep the ID and not the pointer, because hovering and the current cylinder are
        // both reported by ID.
        return pCylinder->m_CylinderID;
    }

    // The hover pick straight down from the eye over the point.
    void Hover(float x, float y) { Markers().PickItem(V_Vector(x, y, kEyeHeight), V_Vector(x, y, -100.0f)); }

    // The marker manager's drawing alone, over a dark background, kept as a PNG of the name.
    DrawnFrame DrawMarkers(const char* name)
    {
        // Every channel of this background is below 0x40, so it matches none of the three colour
        // tests and each counted pixel comes from something drawn.
        V_Rasterizer::SetClearColor(V_Color(0xFF202830u));
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        Markers().Draw();
        V_Rasterizer::EndScene();
        DrawnFrame frame;
        // The pixels are read after EndScene, when the scene is complete, and the PNG is written
        // from the same copy that the tests count in.
        frame.pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), frame.width, frame.height);
        VorneTest::SaveFramePng(name, frame.width, frame.height, reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                static_cast<size_t>(frame.width) * 4);
        return frame;
    }

    // Copies the selection from head to tail. The tests compare the vectors directly, so they
    // check the order of selection as well as its members.
    std::vector<Editor_Placeable*> Selected()
    {
        std::vector<Editor_Placeable*> items;
        for (auto* node = Markers().GetSelectedItems().GetHeadNode(); node; node = node->next)
            items.push_back(node->element);
        return items;
    }
};
} // namespace

TEST_F(MarkerSelection, TheNearestThingUnderTheCursorIsHovered)
{
    enum Hovered
    {
        Near,
        TheCylinder,
        TheGrid
    };
    const float eyeZ = kEyeHeight;
    // All distances are measured down from the eye along the one ray through (8, 8), so the items
    // lie exactly behind each other and distance alone, or the tie rule, decides.
    const struct
    {
        const char* name;
        float nearMarker, farMarker; // distances from the eye; 0 for none
        bool sameType;
        float cylinderBase; // distance of the cylinder's base; 0 for none
        float grid;         // distance of a town grid; 0 for none
        Hovered hovered;
    } cases[] = {
        {"the nearer of two markers", 10.0f, 12.0f, false, 0.0f, 0.0f, Near},
        {"a tie keeps the type found first", 10.0f, 10.0f, false, 0.0f, 0.0f, Near},
        {"a tie within a type keeps the first in view", 10.0f, 10.0f, true, 0.0f, 0.0f, Near},
        {"a nearer cylinder", 12.0f, 0.0f, false, 8.0f, 0.0f, TheCylinder},
        {"a farther cylinder", 12.0f, 0.0f, false, 14.0f, 0.0f, Near},
        {"a marker before a grid at one distance", 12.0f, 0.0f, false, 0.0f, 12.0f, Near},
        {"a nearer grid", 12.0f, 0.0f, false, 0.0f, 11.0f, TheGrid},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts without items and with empty visible lists, so a marker of the case
        // before cannot win the pick.
        Markers().Clear();
        Markers().ClearVisibleLists();
        // A distance turns into a height by subtracting it from the eye's 30: 10 gives z = 20 and
        // 12 gives z = 18. This marker is made first, which is what makes it the winner of a tie
        // within its type.
        Editor_Marker* pNear = Marker(1, V_Vector(8.0f, 8.0f, eyeZ - c.nearMarker));
        Editor_Marker* pFar =
            c.farMarker > 0.0f ? Marker(c.sameType ? 1 : 3, V_Vector(8.0f, 8.0f, eyeZ - c.farMarker)) : nullptr;
        // With a height of 1 the cylinder's top is one unit nearer than its base: distances 7 to 8
        // in one case and 13 to 14 in the other. Both are clear of the marker at 12, so it does
        // not matter which end the pick measures to. V_MAX_ULONG stands for no cylinder.
        const uint32_t cylinder =
            c.cylinderBase > 0.0f ? Cylinder(V_Vector(8.0f, 8.0f, eyeZ - c.cylinderBase), 1.0f) : V_MAX_ULONG;
        Editor_NexusGrid* pGrid = c.grid > 0.0f ? Grid(V_Vector(8.0f, 8.0f, eyeZ - c.grid)) : nullptr;
        Hover(8.0f, 8.0f);
        // Stays null when the cylinder wins: a hovered cylinder leaves no hovered item, and the
        // marker behind it must not be highlighted either.
        Editor_Placeable* pExpected = nullptr;
        if (c.hovered == Near)
            pExpected = pNear;
        else if (c.hovered == TheGrid)
            pExpected = pGrid;
        EXPECT_EQ(Markers().GetHoveredItem(), pExpected);
        EXPECT_EQ(Markers().GetHoveredCylinderID(), c.hovered == TheCylinder ? cylinder : V_MAX_ULONG);
        // Only the hovered item shows its hover.
        EXPECT_EQ(pNear->IsHighlighted(), pExpected == pNear);
        if (pFar != nullptr)
            EXPECT_EQ(pFar->IsHighlighted(), pExpected == pFar);
        if (pGrid != nullptr)
            EXPECT_EQ(pGrid->IsHighlighted(), pExpected == pGrid);
    }
}

// The steps run as one sequence, and each expected selection builds on the one the step before
// left. Moving or removing a step changes what the later ones must expect.
TEST_F(MarkerSelection, ClicksFollowTheModifiersAndTheKindOfWhatIsHovered)
{
    Editor_Marker* pA = Marker(1, V_Vector(4.0f, 4.0f, kMarkupGround));
    Editor_Marker* pB = Marker(3, V_Vector(12.0f, 4.0f, kMarkupGround));
    Editor_NexusGrid* pGrid = Grid(V_Vector(8.0f, 12.0f, kMarkupGround));
    // The radius is kept at 1.5 because the default of 6 would reach over the grid, which stands
    // only about 5.1 units away.
    const uint32_t cylinder = Cylinder(V_Vector(13.0f, 13.0f, kMarkupGround), 5.0f, 1.5f);
    ASSERT_NE(pGrid, nullptr);

    struct Point
    {
        float x, y;
    };
    const Point overA{4.0f, 4.0f}, overB{12.0f, 4.0f}, overGrid{8.0f, 12.0f}, overCylinder{13.0f, 13.0f},
        overNothing{2.0f, 15.0f};
    // The result tells whether the click acted on something hovered: a plain click on nothing
    // returns false although it clears the selection. The kind is 9 after the plain click on the
    // grid and -1 in the other steps.
    const struct
    {
        const char* name;
        Point at;
        bool shift, ctrl;
        bool result;
        std::vector<Editor_Placeable*> selected;
        int32_t kind;
        bool cylinderCurrent;
    } steps[] = {
        {"a plain click selects the marker", overA, false, false, true, {pA}, -1, false},
        {"Shift adds", overB, true, false, true, {pA, pB}, -1, false},
        {"a plain click on a grid makes it the selection", overGrid, false, false, true, {pGrid}, 9, false},
        {"Shift on a marker drops the grids", overA, true, false, true, {pA}, -1, false},
        {"Ctrl adds an unselected marker", overB, false, true, true, {pA, pB}, -1, false},
        {"Ctrl takes a selected one away", overA, false, true, true, {pB}, -1, false},
        {"Shift and Ctrl change nothing", overA, true, true, false, {pB}, -1, false},
        {"Shift on nothing keeps the selection", overNothing, true, false, false, {pB}, -1, false},
        {"a click on a cylinder makes it current", overCylinder, false, false, true, {}, -1, true},
        {"a marker's click leaves the cylinder", overA, true, false, true, {pA}, -1, false},
        {"a plain click on nothing clears", overNothing, false, false, false, {}, -1, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        // ClickSelect takes no point; it acts on what the last pick found, so the hover has to
        // come first.
        Hover(step.at.x, step.at.y);
        EXPECT_EQ(Markers().ClickSelect(step.shift, step.ctrl), step.result);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(Markers().GetSelectionKind(), step.kind);
        EXPECT_EQ(Markers().GetCurrentCylinderID(), step.cylinderCurrent ? cylinder : V_MAX_ULONG);
        // The item's own selected flag is checked against the list in both directions, so a flag
        // left set on a dropped item fails too. The casts give the braced list one element type.
        for (Editor_Placeable* pItem : {static_cast<Editor_Placeable*>(pA), static_cast<Editor_Placeable*>(pB),
                                        static_cast<Editor_Placeable*>(pGrid)})
            EXPECT_EQ(pItem->IsSelected(),
                      std::find(step.selected.begin(), step.selected.end(), pItem) != step.selected.end());
    }
}

TEST_F(MarkerSelection, ABandTakesMarkersOfBothLayersAndShiftKeepsTheOthers)
{
    Editor_Marker* pTop = Marker(1, V_Vector(6.0f, 8.0f, kMarkupGround));
    Editor_Marker* pBelow = Marker(3, V_Vector(7.0f, 9.0f, kMarkupGround), V_TERRAIN_LAYER_BOTTOM);
    Editor_Marker* pOutside = Marker(1, V_Vector(14.0f, 3.0f, kMarkupGround));
    Editor_NexusGrid* pGrid = Grid(V_Vector(13.0f, 13.0f, kMarkupGround));
    // The grid is selected directly and lies outside the band. It has to survive both cases, since
    // a band without Shift drops markers but not grids.
    Markers().SelectItem(pGrid);
    // The band spans x from 5 to 8 and y from 7 to 10 on the ground, which holds (6, 8) and (7, 9)
    // but not (14, 3). It is in screen pixels, so it depends on the camera set in SetUp.
    const RECT band = ScreenRect(V_Vector(5.0f, 10.0f, kMarkupGround), V_Vector(8.0f, 7.0f, kMarkupGround));
    const struct
    {
        bool additive;
        std::vector<Editor_Placeable*> selected;
    } cases[] = {
        {true, {pGrid, pOutside, pTop, pBelow}},
        {false, {pGrid, pTop, pBelow}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.additive);
        // These three calls bring both cases to the same start, the grid followed by the outside
        // marker. In the second case that marker is already selected and must not get a second
        // entry.
        Markers().SelectItem(pOutside);
        Markers().DeselectItem(pTop);
        Markers().DeselectItem(pBelow);
        Markers().SelectInFrustum(band, c.additive);
        std::vector<Editor_Placeable*> selected = Selected();
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(pOutside->IsSelected(), c.additive);
        EXPECT_TRUE(pGrid->IsSelected());
        // The kind stays -1 although a grid is among the selected items.
        EXPECT_EQ(Markers().GetSelectionKind(), -1);
    }
    // One entry per item however often it is selected.
    Markers().SelectItem(pTop);
    EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(MarkerSelection, TheHoveredMarkerAndCylinderAreDrawnGreenAndThePreviewToo)
{
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_MARKERS;
    doc.m_ShowTransLevelCylinders = true;
    // The waypoints' radius spheres are red too.
    doc.m_ShowMarkerRadii = false;
    Editor_Marker* pHovered = Marker(1, V_Vector(5.0f, 8.0f, kMarkupGround));
    Editor_Marker* pOther = Marker(1, V_Vector(11.0f, 8.0f, kMarkupGround));
    const uint32_t current = Cylinder(V_Vector(5.0f, 13.0f, kMarkupGround), 4.0f, 2.0f);
    Cylinder(V_Vector(11.0f, 2.0f, kMarkupGround), 4.0f, 2.0f);
    Markers().SetCurrentCylinderID(current);
    // Projects the world point to the screen and counts matching pixels in a square of 2 * reach +
    // 1 a side: a reach of 12 looks at 25 x 25 pixels. Holds skips those outside the frame, so a
    // point near the border is allowed.
    const auto countAround = [](const DrawnFrame& frame, const V_Vector& at, int32_t reach, bool (*is)(DWORD))
    {
        const CPoint centre = [&at]
        {
            int32_t x = 0, y = 0;
            V_Rasterizer::GetScreenPosition(at, x, y);
            return CPoint(x, y);
        }();
        int32_t count = 0;
        for (int32_t y = centre.y - reach; y <= centre.y + reach; ++y)
            for (int32_t x = centre.x - reach; x <= centre.x + reach; ++x)
                if (frame.Holds(x, y) && is(frame.At(x, y)))
                    ++count;
        return count;
    };

    doc.m_PlaceSelectMode = 2;
    Hover(5.0f, 8.0f);
    ASSERT_EQ(Markers().GetHoveredItem(), pHovered);
    const DrawnFrame hovered = DrawMarkers("markers-hovered-green");
    // The limit of 20 pixels asks for a clearly visible patch without fixing the exact shape
    // drawn. The other marker has the same type, so its zero shows that the green belongs to the
    // hovered item and not to the type.
    EXPECT_GT(countAround(hovered, pHovered->GetPosition(), 12, IsGreen), 20);
    EXPECT_EQ(countAround(hovered, pOther->GetPosition(), 12, IsGreen), 0);
    // The current cylinder yellow, the other red.
    EXPECT_GT(countAround(hovered, V_Vector(5.0f, 13.0f, kMarkupGround), 40, IsYellow), 20);
    EXPECT_GT(countAround(hovered, V_Vector(11.0f, 2.0f, kMarkupGround), 40, IsRed), 20);

    // Hovered, the current cylinder is green; with the option off no cylinder is drawn but it is still hovered.
    Hover(5.0f, 13.5f);
    // The pick at (5, 13.5) is half a unit off the axis, well inside the radius of 2.
    EXPECT_EQ(Markers().GetHoveredCylinderID(), current);
    const DrawnFrame cylinderHovered = DrawMarkers("markers-cylinder-hovered");
    // Green replaces yellow rather than being added to it, so being hovered wins over being
    // current.
    EXPECT_EQ(countAround(cylinderHovered, V_Vector(5.0f, 13.0f, kMarkupGround), 40, IsYellow), 0);
    EXPECT_GT(countAround(cylinderHovered, V_Vector(5.0f, 13.0f, kMarkupGround), 40, IsGreen), 20);
    doc.m_ShowTransLevelCylinders = false;
    const DrawnFrame hidden = DrawMarkers("markers-cylinders-hidden");
    EXPECT_EQ(countAround(hidden, V_Vector(11.0f, 2.0f, kMarkupGround), 40, IsRed), 0);

    // The place sub-mode draws the preview: a green sphere where the marker would go.
    doc.m_PlaceSelectMode = 1;
    Markers().m_CurrentMarkerType = 1;
    // The direction fits the cursor: falling 30 units at a slope of 0.13 to 0.99 moves the ray
    // about 4 units along -y, from the eye's (8, 8) to (8, 4).
    Markers().UpdatePlacementPreview(V_Vector(8.0f, 4.0f, kMarkupGround), V_Vector(8.0f, 8.0f, kEyeHeight),
                                     V_Vector(0.0f, -0.13f, -0.99f));
    ASSERT_TRUE(Markers().IsPreviewValid());
    const DrawnFrame preview = DrawMarkers("markers-placement-preview");
    EXPECT_GT(countAround(preview, V_Vector(8.0f, 4.0f, kMarkupGround), 12, IsGreen), 20);
    // Outside the Markers mode there is no preview.
    doc.m_EditMode = EDITMODE_OBJECTS;
    const DrawnFrame elsewhere = DrawMarkers("markers-no-preview");
    EXPECT_EQ(countAround(elsewhere, V_Vector(8.0f, 4.0f, kMarkupGround), 12, IsGreen), 0);
}
