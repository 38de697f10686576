// The Markers mode through the 3D view's input polling, with scripted mouse and key samples: placing markers up to
// their type's maximum, town grids and trans-level cylinders; bands; dragging markers onto water, up with Z and
// town grids round with Ctrl; the Delete key as one history step; the double click that selects a group of camera
// points; and the save warning about start points under
// water.

#include "BareGround.h"
#include "HistorySteps.h"
#include "MarkupFixture.h"
#include "RasterViewLevelFixture.h"
#include "TownGridRows.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_NexusGrid.h"
#include "editor/markup/RV_Markers.h"
#include "editor/objects/Editor_Object.h"
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// The marker type that the tests place and whose limits and name they change through Type().
constexpr uint32_t kWaypointType = 1;
// The lakes stand this deep over the new level's flat ground.
constexpr float kLakeDepth = 3.0f;

// Tests choose sub-mode 1 to place with clicks or 2 to select and drag. Markers from PutMarker
// record no history step, which lets the tests compare the history with plain counts such as 1.
class RasterViewMarkerInput : public RasterViewLevelFixture
{
protected:
    void StartMarkers(uint32_t subMode)
    {
        // This creates the level and the document, so it has to run before the marker manager is
        // touched.
        StartLevelInMode(EDITMODE_MARKERS, subMode);
        Markers().m_CurrentMarkerType = kWaypointType;
        Frame();
    }

    void TearDown() override
    {
        // The lakes are freed while the document that holds them still exists, so this comes
        // before the base class's TearDown. Without a document there is nothing to free.
        if (m_Doc)
            m_Doc->m_WaterManager.FreeAllLakes();
        RasterViewLevelFixture::TearDown();
    }

    Editor_MarkerManager& Markers() { return Doc().m_MarkerManager; }
    EditorMarkerTypeData& Type(uint32_t type)
    {
        // The manager hands its type data out as const, and the tests write limits into it
        // directly. The type must exist, since the pointer is dereferenced at once.
        return const_cast<EditorMarkerTypeData&>(*Markers().GetMarkerTypeData(type));
    }
    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }

    // A marker of the type standing on the ground, in view from the next frame.
    Editor_Marker* PutMarker(uint32_t type, float x, float y)
    {
        // Made through the manager and not by a click, so no history step is recorded. A test that
        // wants to grab the marker with the mouse has to draw a frame first.
        Editor_Marker* pMarker = Markers().CreateMarker(type, Doc().TakeNextGUID());
        EXPECT_NE(pMarker, nullptr);
        pMarker->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        pMarker->SetPosition(OnGround(x, y));
        return pMarker;
    }

    // A lake whose surface stands at kLakeDepth above the ground over every vertex within the square.
    void Lake(uint32_t from, uint32_t to)
    {
        V_Terrain& ground = *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        Editor_Water* pLake = Doc().m_WaterManager.CreateLake();
        ASSERT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        // Measured at (30, 30), which serves for the whole lake as the new level's ground is flat.
        // The tests compare marker heights with this value.
        m_LakeSurface = Ground(30.0f, 30.0f) + kLakeDepth;
        // The water level counts from the terrain's origin while m_LakeSurface is a world height.
        // With the ground at 5 and the origin at 2, the surface is at 8 and the level is 6.
        pLake->m_WaterLevel = m_LakeSurface - ground.GetOrigin().z;
        const uint32_t across = ground.GetNumVertsAcross();
        // Both ends are included: from 20 to 40 marks 21 rows of 21 vertices.
        for (uint32_t row = from; row <= to; ++row)
            for (uint32_t column = from; column <= to; ++column)
            {
                // A vertex belongs to a lake through its flags. The low 16 bits are kept as they
                // are, and the bits above them are replaced by the lake's ID shifted into place.
                V_TerrainVertex* pVertex = ground.GetVertex(row * across + column);
                pVertex->m_ApplicationFlags =
                    (pVertex->m_ApplicationFlags & 0xFFFFu) | (pLake->GetLakeID() << LAKE_ID_SHIFT);
            }
    }

    // The cursor onto the item and the left button down on it with the keys.
    CPoint Grab(const V_Vector& at, const InputKeys& keys = {})
    {
        const CPoint grab = ScreenOf(at);
        // Two ticks without the button bring the cursor onto the item before the press. The keys
        // are given with the press alone, so a caller that needs them for the drag passes them
        // again on its next ticks.
        Tick(CPoint(grab.x + 1, grab.y), false);
        Tick(grab, false);
        Tick(grab, true, keys);
        return grab;
    }

    std::vector<Editor_Placeable*> Selected()
    {
        std::vector<Editor_Placeable*> items;
        for (auto* node = Markers().GetSelectedItems().GetHeadNode(); node; node = node->next)
            items.push_back(node->element);
        return items;
    }

    // World height of the water, set by Lake() and meaningless before it is called.
    float m_LakeSurface = 0.0f;
};
} // namespace

TEST_F(RasterViewMarkerInput, ClicksPlaceMarkersUpToTheTypesMaximum)
{
    StartMarkers(1);
    // Lowered to 3 so that the fourth click is the one refused.
    Type(kWaypointType).m_MaxMarkers = 3;
    for (float x : {28.0f, 32.0f, 36.0f})
        Click(OnGround(x, 32.0f));
    ASSERT_EQ(Markers().GetNumMarkersOfType(kWaypointType), 3u);
    const Editor_Marker* pFirst = Markers().GetCurrentMarker();
    ASSERT_NE(pFirst, nullptr);
    // The current marker is the one placed last, at x = 36, not the first of the three.
    EXPECT_NEAR(pFirst->GetPosition().x, 36.0f, 0.2f);
    EXPECT_NEAR(pFirst->GetPosition().z, Ground(36.0f, 32.0f), 0.05f);
    const size_t steps = HistorySteps(Doc()).size();
    EXPECT_EQ(steps, 3u);
    // The box quotes the type's maximum, so its text depends on the 3 set above. It has to be
    // expected before the click.
    VorneTest::ExpectBox(u"Error", u"Maximum number of markers (3) for this type reached.", IDOK, MB_OK);
    Click(OnGround(30.0f, 28.0f));
    EXPECT_EQ(Markers().GetNumMarkersOfType(kWaypointType), 3u);
    // A refused placement leaves neither a marker nor a step to undo.
    EXPECT_EQ(HistorySteps(Doc()).size(), steps);
    DrawFrame("editor-view-markers-placed");
}

TEST_F(RasterViewMarkerInput, ABandStartsOffMarkersOrWithShiftAndCtrlAndStaysAClickUpToFivePixels)
{
    StartMarkers(2);
    Editor_Marker* pMarker = PutMarker(kWaypointType, 32.0f, 32.0f);
    Frame();
    // Shift and Ctrl together band even over a marker.
    const CPoint over = Grab(pMarker->GetPosition(), {true, true, false});
    EXPECT_TRUE(m_View.m_IsBoxSelecting[MARKERS_BOX_SELECT]);
    // With both keys held the press belongs to the band, so the marker under the cursor is not
    // picked.
    EXPECT_FALSE(pMarker->IsSelected());
    // Released one pixel from the press, which ends this band before the next checks begin.
    Tick(CPoint(over.x + 1, over.y), false);
    EXPECT_FALSE(m_View.m_IsBoxSelecting[MARKERS_BOX_SELECT]);

    // The flag goes in by reference, so the helper reads its value after each of its ticks and not
    // the one it has now.
    ExpectShortBandsAreClicks(MARKERS_BOX_SELECT, m_View.m_MarkerClick);
    // A band round the marker selects it.
    const CPoint at = ScreenOf(pMarker->GetPosition());
    Tick(CPoint(at.x - 20, at.y - 20), false);
    Tick(CPoint(at.x - 21, at.y - 20), false);
    Tick(CPoint(at.x - 21, at.y - 20), true);
    // The band runs from 21 pixels left of the marker to 20 right of it, well past the 5 pixels
    // that still count as a click.
    Tick(CPoint(at.x + 20, at.y + 20), true);
    // Checked with the button still down: the band selects as it grows.
    EXPECT_TRUE(pMarker->IsSelected());
    Tick(CPoint(at.x + 20, at.y + 20), false);
}

TEST_F(RasterViewMarkerInput, AWaterMarkerIsDraggedOntoTheSurfaceAndOffTheLakeOntoTheGround)
{
    StartMarkers(2);
    Lake(20, 40);
    // Limited to water of a depth from 0 to 100, the type accepts the lake's depth of 3, so the
    // drop on the lake is allowed and the one on dry ground is refused.
    Type(kWaypointType).m_LimitToWater = true;
    Type(kWaypointType).m_MinWaterDepth = 0.0f;
    Type(kWaypointType).m_MaxWaterDepth = 100.0f;
    Editor_Marker* pMarker = PutMarker(kWaypointType, 30.0f, 30.0f);
    Frame();
    Grab(pMarker->GetPosition());
    ASSERT_TRUE(pMarker->IsSelected());
    const CPoint onLake = ScreenOf(OnGround(33.0f, 34.0f));
    Tick(onLake, true);
    EXPECT_NEAR(pMarker->GetPosition().x, 33.0f, 0.3f);
    // The cursor points at the lake's bed, yet the marker takes its height from the water's
    // surface 3 above it.
    EXPECT_NEAR(pMarker->GetPosition().z, m_LakeSurface, 1e-3f);
    Tick(onLake, false);
    EXPECT_EQ(HistorySteps(Doc()).size(), 1u);
    // Off the lake it follows the ground, and dropped there it goes back onto the water.
    const V_Vector onWater = pMarker->GetPosition();
    Grab(onWater);
    const CPoint dry = ScreenOf(OnGround(46.0f, 30.0f));
    Tick(dry, true);
    // The lake's last marked column is 40, so an x above 41 is clear of the water.
    EXPECT_GT(pMarker->GetPosition().x, 41.0f);
    EXPECT_NEAR(pMarker->GetPosition().z, Ground(pMarker->GetPosition().x, pMarker->GetPosition().y), 1e-3f);
    Tick(dry, false);
    // Exactly equal, as a refused drop puts back the position saved when this drag began and does
    // not work out a new one.
    EXPECT_EQ(pMarker->GetPosition(), onWater);
    // Still the one step of the first drag: a drag that ends where it started is not recorded.
    EXPECT_EQ(HistorySteps(Doc()).size(), 1u);
}

TEST_F(RasterViewMarkerInput, ZRaisesAMarkerSixtyByTheViewsHeightAndItStopsFollowingTheGround)
{
    StartMarkers(2);
    Editor_Marker* pMarker = PutMarker(kWaypointType, 32.0f, 32.0f);
    // Switched on so that the check further down can show the raise switching it off.
    pMarker->SetFollowsTerrain(true);
    Frame();
    const float startZ = pMarker->GetPosition().z;
    const CPoint at = Grab(pMarker->GetPosition());
    ASSERT_EQ(Selected(), std::vector<Editor_Placeable*>{pMarker});
    // Half the view's height by the polling, the other half as one record: the cursor a view's height above the
    // marker points past the ground, where the polling picks nothing.
    Tick(CPoint(at.x, at.y - static_cast<int32_t>(kViewHeight) / 2), true, {false, false, true});
    // The raise is 60 times the part of the view's height that the cursor climbed: 60 * 1/2 = 30.
    EXPECT_NEAR(pMarker->GetPosition().z, startZ + 30.0f, 1e-3f);
    // A copy of the state the last tick left, so the button and the Z key stay held. The pick
    // delta is cleared to leave the climb as the sole cause of movement.
    RV_InputState input = m_View.m_InputState;
    input.m_PickDelta = V_Vector();
    // Screen y grows downwards, so a negative delta is a move up. It adds the second 30.
    input.m_MouseDeltaY = -static_cast<int32_t>(kViewHeight) / 2;
    RV_Markers::OnMarkersDrag(Doc(), m_View, input);
    EXPECT_NEAR(pMarker->GetPosition().z, startZ + 60.0f, 1e-3f);
    EXPECT_FALSE(pMarker->FollowsTerrain());
    EXPECT_NEAR(pMarker->GetHeightOffset(), 60.0f, 1e-3f);
    // The cursor is where the last polled tick had it, so the release adds no further height.
    Tick(CPoint(at.x, at.y - static_cast<int32_t>(kViewHeight) / 2), false);
    // One step; its undo takes the marker back down.
    ASSERT_EQ(HistorySteps(Doc()).size(), 1u);
    // The undo drops everything onto the ground again: the marker stays down there, and the redo takes it up.
    Doc().Undo();
    EXPECT_NEAR(pMarker->GetPosition().z, startZ, 1e-3f);
    Doc().Redo();
    // The redo also has to bring back the height offset, or the marker would end on the ground
    // again.
    EXPECT_NEAR(pMarker->GetPosition().z, startZ + 60.0f, 1e-3f);
}

TEST_F(RasterViewMarkerInput, TownGridsArePlacedForPlayerNineAndTurnedWithCtrl)
{
    StartMarkers(1);
    // The rows must be in place before the placement grid is refreshed, because the grid's object
    // is made from them.
    Doc().m_EditorObjectManager.m_ObjectManager.SetTypeData(TownGridRows());
    Markers().m_PlaceGrid = true;
    // Setting the flag does not build the object that follows the cursor; this call does, and the
    // click then places a grid and not a marker.
    Markers().RefreshPlacementGrid();
    ASSERT_NE(Markers().GetPlacementGridObject(), nullptr);
    Click(OnGround(32.0f, 32.0f));
    ASSERT_EQ(Markers().GetNexusGrids().GetSize(), 1u);
    Editor_NexusGrid* pGrid = Markers().GetNexusGrids().GetHeadNode()->element;
    ASSERT_NE(pGrid->GetGridObject(), nullptr);
    EXPECT_EQ(pGrid->GetGridObject()->GetPlayer(), 9);
    EXPECT_NEAR(pGrid->GetPosition().x, 32.0f, 0.2f);

    // Placing is switched off and the select sub-mode chosen, so the next press grabs the grid and
    // does not put down another one.
    Markers().m_PlaceGrid = false;
    Doc().m_PlaceSelectMode = 2;
    // The turn is the speed times the part of the view's width that the cursor crossed: 200 * 1/2
    // = 100, the difference expected below.
    Doc().m_RotateSpeed = 200.0f;
    Frame();
    const CPoint at = Grab(pGrid->GetPosition(), {false, true, false});
    ASSERT_EQ(Selected(), std::vector<Editor_Placeable*>{pGrid});
    EXPECT_EQ(Markers().GetSelectionKind(), 9);
    // Just the angle about z is compared. x and y are there because the call fills in three
    // angles.
    float x = 0.0f, y = 0.0f, startZ = 0.0f;
    pGrid->GetRotationAngles(x, y, startZ);
    Tick(CPoint(at.x + static_cast<int32_t>(kViewWidth) / 2, at.y), true, {false, true, false});
    float z = 0.0f;
    pGrid->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z - startZ, 100.0f, 1e-3f);
    Tick(CPoint(at.x + static_cast<int32_t>(kViewWidth) / 2, at.y), false, {false, true, false});
    // One step for the placing and one for the turn.
    EXPECT_EQ(HistorySteps(Doc()).size(), 2u);
}

TEST_F(RasterViewMarkerInput, DeletingThreeMarkersIsOneStepThatOneUndoRestores)
{
    StartMarkers(2);
    // GUIDs are kept and not pointers, because the deleted markers' pointers are of no use
    // afterwards, while an undo brings the markers back under their old GUIDs.
    std::vector<uint32_t> guids;
    for (float x : {28.0f, 32.0f, 36.0f})
    {
        Editor_Marker* pMarker = PutMarker(kWaypointType, x, 32.0f);
        guids.push_back(pMarker->GetGUID());
        Markers().SelectItem(pMarker);
    }
    // Never selected, so it shows that the key removes the selection and not every marker of the
    // type.
    Editor_Marker* pKept = PutMarker(kWaypointType, 40.0f, 32.0f);
    // The key goes straight to the key handler as a held key, without a polled tick.
    m_View.RunKeys(Doc(), RasterViewKeyEvent::Held, VK_DELETE);
    for (uint32_t guid : guids)
        EXPECT_EQ(Markers().FindMarker(guid), nullptr);
    EXPECT_EQ(Markers().FindMarker(pKept->GetGUID()), pKept);
    EXPECT_EQ(HistorySteps(Doc()).size(), 1u);
    Doc().Undo();
    for (uint32_t guid : guids)
        EXPECT_NE(Markers().FindMarker(guid), nullptr);
    // The three restored markers and the kept one.
    EXPECT_EQ(Markers().GetNumMarkersOfType(kWaypointType), 4u);
}

TEST_F(RasterViewMarkerInput, ADoubleClickOnACameraPointSelectsItsGroupAndOnlyInTheMarkersMode)
{
    StartMarkers(2);
    // Two points of the waypoints' group far apart, and one the test puts in a group of its own.
    std::vector<Editor_CameraPoint*> points;
    for (float x : {26.0f, 32.0f, 38.0f})
    {
        auto* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
        pPoint->SetPosition(OnGround(x, 34.0f));
        pPoint->SetVector(OnGround(x, 20.0f) + V_Vector(0.0f, 0.0f, 10.0f));
        Doc().m_CameraWaypoints.AddTail(pPoint);
        points.push_back(pPoint);
    }
    // The other two keep the group they were made with and so share one.
    points[2]->m_Group = 3;
    // Gives the flags in the order of the points, so a failing case shows which point was wrong.
    auto selected = [&]
    {
        std::vector<bool> flags;
        for (const Editor_CameraPoint* pPoint : points)
            flags.push_back(pPoint->IsSelected());
        return flags;
    };
    // Empty ground selects nothing, and neither does a point in the Objects mode. The first point
    // brings its partner along, and the third, alone in group 3, comes by itself.
    const struct
    {
        EditMode mode;
        V_Vector at;
        std::vector<bool> selected;
    } cases[] = {
        {EDITMODE_MARKERS, OnGround(32.0f, 44.0f), {false, false, false}},
        {EDITMODE_OBJECTS, points[0]->GetPosition(), {false, false, false}},
        {EDITMODE_MARKERS, points[0]->GetPosition(), {true, true, false}},
        {EDITMODE_MARKERS, points[2]->GetPosition(), {false, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.at.x);
        // Cleared before each double click, so that a selection left by the case before cannot
        // pass for this one's result.
        for (Editor_CameraPoint* pPoint : points)
            pPoint->SetSelected(false);
        Doc().m_EditMode = c.mode;
        m_View.OnLButtonDblClk(0, ScreenOf(c.at));
        EXPECT_EQ(selected(), c.selected);
    }
}

TEST_F(RasterViewMarkerInput, SavingWarnsOnceAboutStartPointsUnderWaterAndDropsTheGameTypes)
{
    StartMarkers(2);
    Lake(20, 40);
    CMedDoc& doc = Doc();
    doc.m_LevelSystem.m_MapName = u"Start points";
    // Every player without a start point of its own is not what this looks at.
    for (PlayerData& player : doc.m_Players)
        player.m_IsActive = false;
    // With this name the type's markers are the start points of this test.
    Type(kWaypointType).m_Name = V_String(u"Start Point");
    // (10, 10) lies outside the lake, which covers 20 to 40, so the first save shows no box.
    PutMarker(kWaypointType, 10.0f, 10.0f);
    // Any value but 0 would do: the dry save must leave it alone and the wet one must clear it.
    doc.m_LevelSystem.m_GameTypes = 5;
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"dry.hvm").c_str()));
    EXPECT_EQ(doc.m_LevelSystem.m_GameTypes, 5u);
    PutMarker(kWaypointType, 30.0f, 30.0f);
    PutMarker(kWaypointType, 32.0f, 30.0f);
    // Two start points are under water by now and one box is expected, so the warning is for the
    // whole map and not for each marker.
    VorneTest::ExpectBox(u"ZYNEditor", u"Warning! There are one or more start points underwater!", IDOK, MB_OK);
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"wet.hvm").c_str()));
    // The save itself still succeeds; what the warning costs is the game types.
    EXPECT_EQ(doc.m_LevelSystem.m_GameTypes, 0u);
}

namespace
{
// Cylinders between the layers: the surface at 20 and the underground at -10.
class MarkerCylinders : public MarkupFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the view is added to what it sets up.
        MarkupFixture::SetUp();
        GiveRasterView();
    }
    void Ground(uint32_t layer, float height)
    {
        GiveGround(layer, 16.0f, [height](float, float) { return height; });
    }
};
} // namespace

TEST_F(MarkerCylinders, ACylinderReachesFromTheUndergroundToFiveAboveTheSurface)
{
    // The top is 5 above the surface, 20 + 5 = 25, and the height is measured from the
    // underground: 25 - (-10) = 35. The base is lifted by 0.05, from -10 to -9.95. Without an
    // underground the base is 20 + 0.05 = 20.05 and the height 0.
    const struct
    {
        const char* name;
        bool underground;
        uint32_t current;
        float pickZ;
        float baseZ, height;
    } cases[] = {
        {"on the surface over the underground", true, V_TERRAIN_LAYER_TOP, 20.0f, -9.95f, 35.0f},
        {"on the underground", true, V_TERRAIN_LAYER_BOTTOM, -10.0f, -9.95f, 35.0f},
        {"without an underground", false, V_TERRAIN_LAYER_TOP, 20.0f, 20.05f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ground(V_TERRAIN_LAYER_TOP, 20.0f);
        if (c.underground)
            Ground(V_TERRAIN_LAYER_BOTTOM, -10.0f);
        CMedDoc& doc = Doc();
        doc.m_CurrentTerrainLayer = c.current;
        RV_InputState input;
        input.m_PickPoint = V_Vector(6.0f, 7.0f, c.pickZ);
        // Placing takes no input of its own: it uses the position that the cursor cylinder was
        // given here, so this call has to come first.
        RV_Markers::OnMarkersMoveCylinderCursor(doc, input);
        RV_Markers::OnMarkersPlaceCylinder(doc, m_RasterView);
        ASSERT_EQ(doc.m_MarkerManager.GetCylinders().GetSize(), 1u);
        // A reference into the manager's list, good until DeleteSelection removes the cylinder at
        // the end of the case.
        TransLevelCylinderStruct& placed = *doc.m_MarkerManager.GetCylinders().GetHeadNode()->element;
        EXPECT_NEAR(placed.m_Position.z, c.baseZ, 1e-4f);
        EXPECT_NEAR(placed.m_Height, c.height, 1e-4f);
        EXPECT_EQ(placed.m_Radius, 6.0f);
        EXPECT_TRUE(doc.IsModified());
        // Dragged as the current cylinder, the same rule holds.
        doc.m_MarkerManager.SetCurrentCylinderID(placed.m_CylinderID);
        // The drag moves the cylinder that is current, and with the button held it goes to the new
        // pick point while base and height are worked out afresh.
        input.m_LeftButton = true;
        input.m_PickPoint = V_Vector(9.0f, 9.0f, c.pickZ);
        RV_Markers::DragCylinder(doc, input);
        EXPECT_EQ(placed.m_Position.x, 9.0f);
        EXPECT_NEAR(placed.m_Position.z, c.baseZ, 1e-4f);
        EXPECT_NEAR(placed.m_Height, c.height, 1e-4f);
        // The Delete key's cylinder removal cannot be undone.
        RV_Markers::DeleteSelection(doc);
        EXPECT_EQ(doc.m_MarkerManager.GetCylinders().GetSize(), 0u);
        // V_MAX_ULONG stands for no current cylinder, so the deleted ID is not left behind.
        EXPECT_EQ(doc.m_MarkerManager.GetCurrentCylinderID(), V_MAX_ULONG);
        // Takes both layers away, so that the last case really has no underground.
        ReleaseGround();
    }
}
