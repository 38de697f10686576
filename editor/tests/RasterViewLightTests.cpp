// The Lights mode through the 3D view's input polling, with scripted mouse and key samples: placing lights (on the
// ground, on a bridge, at the map's limit), dragging and raising them as one history step, the rubber band, and
// the map's edges.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "LightLevelFixture.h"
#include "PlacedItemsFixture.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// Tests of existing lights share one order: place them, SelectOnly, Grab, ticks with the button
// still down, then a tick with the button up. The history is compared after that last tick, since
// the release is what turns the drag into a step.
class RasterViewLights : public LightLevelFixture
{
protected:
    // The select sub-mode with the lights selected, drawn once so that they are in view.
    void SelectOnly(std::initializer_list<Editor_Light*> lights)
    {
        // A click in the sub-mode that StartLights leaves places a light, so this has to change
        // before a press can select or drag one.
        Doc().m_PlaceSelectMode = 2;
        Lights().ClearSelection();
        // With an empty list the loop does nothing, and the call just clears the selection,
        // switches the sub-mode and draws.
        for (Editor_Light* pLight : lights)
            Lights().SelectItem(pLight);
        // Picks go by the items listed when a frame is drawn. Lights made since the last frame
        // could not be hovered by Grab without this.
        Frame();
    }

    // The cursor onto the light, then the left button down on it.
    CPoint Grab(const Editor_Light& light, const InputKeys& keys = {})
    {
        // The projection uses the camera as it stands, so a test that moves the camera must do it
        // before grabbing.
        const CPoint grab = ScreenOf(light.GetPosition());
        // Starting one pixel to the side makes the next tick a real cursor movement onto the
        // light, and the hover is settled before the button goes down. The keys join in with the
        // press.
        Tick(CPoint(grab.x + 1, grab.y), false);
        Tick(grab, false);
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value
        // and cannot stand in a method that returns a CPoint.
        EXPECT_EQ(Lights().GetHoveredItem(), &light);
        Tick(grab, true, keys);
        // The button is still down here. The caller moves relative to this pixel and must send the
        // release itself.
        return grab;
    }
};
} // namespace

TEST_F(RasterViewLights, AClickPlacesASelectedLightTwoAboveTheGround)
{
    StartLights();
    Click(OnGround(30, 30));
    ASSERT_EQ(Lights().GetNumItems(), 1u);
    Editor_Light* pLight = Newest();
    EXPECT_TRUE(pLight->IsSelected());
    EXPECT_NEAR(pLight->GetPosition().x, 30.0f, 0.1f);
    EXPECT_NEAR(pLight->GetPosition().y, 30.0f, 0.1f);
    // The ground is read under the light's own x and y, not at (30, 30): the click goes through a
    // whole pixel, so the light may land up to 0.1 away.
    EXPECT_NEAR(pLight->GetPosition().z, Ground(pLight->GetPosition().x, pLight->GetPosition().y) + 2.0f, 1e-3f);
    // The whole history is compared, so this also shows that starting the level recorded nothing
    // and that press and release together made one step.
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Place Light"}));
    Doc().m_ShowLightRanges = true;
    DrawFrame("editor-view-light-placed");
    Doc().m_ShowLightRanges = false;
    // The next click takes the selection to its own light.
    Click(OnGround(36, 30));
    EXPECT_FALSE(pLight->IsSelected());
    EXPECT_TRUE(Newest()->IsSelected());
    // One selected light after two placements: the new light replaces the selection and does not
    // join it.
    EXPECT_EQ(Lights().GetSelectedItems().GetSize(), 1u);
}

TEST_F(RasterViewLights, AtTheMapsLimitAClickShowsTheMessageAndAddsNothing)
{
    StartLights();
    // Even numbers go to the top layer and odd ones to the bottom, so the limit is met by both
    // layers counted together, with neither of them holding that many alone.
    for (uint32_t i = 0; i < MAX_LIGHTS_PER_MAP; ++i)
        ASSERT_NE(
            Lights().CreatePointLight(Doc().TakeNextGUID(), i % 2 == 0 ? V_TERRAIN_LAYER_TOP : V_TERRAIN_LAYER_BOTTOM),
            nullptr);
    // Counted after the filling, so that the comparison below sees just what the refused click
    // does.
    const size_t stepsBefore = HistorySteps(Doc()).size();
    // The expected box is announced before the click that raises it, together with the IDOK it is
    // answered with.
    VorneTest::ExpectBox(u"Error", u"You have reached the maximum number of lights allowed on a map.", IDOK, MB_OK);
    Click(OnGround(32, 30));
    EXPECT_EQ(Lights().GetNumItems(), MAX_LIGHTS_PER_MAP);
    EXPECT_EQ(HistorySteps(Doc()).size(), stepsBefore);
}

TEST_F(RasterViewLights, AClickOnABridgePlacesTheLightOverItsDeck)
{
    StartLights();
    // A steeper look than StartLevel's, from 8 south and 40 up. It comes before the click, whose
    // pixel is worked out from this camera.
    LookAt(V_Vector(32.0f, 24.0f, 40.0f), V_Vector(32.0f, 32.0f, 0.0f));
    GivePlacedItemsTypeRows(Doc().m_EditorObjectManager);
    // The deck is 3 above the ground, so a light over it stands at ground + 5 and one that missed
    // it at ground + 2. The tolerance of 0.05 tells the two apart.
    const float deckHeight = Ground(32, 32) + 3.0f;
    Editor_Object* pDeck = PlacePlacedItemsObject(Doc(), PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, Doc().TakeNextGUID(),
                                                  V_Vector(32, 32, deckHeight));
    ASSERT_NE(pDeck->GetWalkableMesh(), nullptr);
    // Draws the new deck into the list of items in view before the click has to find it.
    Frame();
    Click(V_Vector(32, 32, deckHeight));
    ASSERT_EQ(Lights().GetNumItems(), 1u);
    EXPECT_NEAR(Newest()->GetPosition().z, deckHeight + 2.0f, 0.05f);
    // A step of the ground elsewhere leaves it over the deck.
    Doc().DropAllPlaceablesToTerrain();
    EXPECT_NEAR(Newest()->GetPosition().z, deckHeight + 2.0f, 0.05f);
    // Beside the deck, the ground.
    Click(OnGround(40, 32));
    EXPECT_NEAR(Newest()->GetPosition().z, Ground(40, 32) + 2.0f, 0.05f);
}

TEST_F(RasterViewLights, DraggingThreeLightsIsOneStepOfThreeMoves)
{
    StartLights();
    Editor_Light* pLights[] = {PlaceDirectly(28, 32), PlaceDirectly(32, 34), PlaceDirectly(36, 32)};
    for (Editor_Light* pLight : pLights)
        ASSERT_NE(pLight, nullptr);
    std::vector<V_Vector> from;
    for (Editor_Light* pLight : pLights)
        from.push_back(pLight->GetPosition());
    // Taken after the three lights are placed, so that the test counts the drag's step alone.
    const size_t stepsBefore = HistorySteps(Doc()).size();
    SelectOnly({pLights[0], pLights[1], pLights[2]});

    const CPoint grab = Grab(*pLights[0]);
    EXPECT_TRUE(Doc().m_LightDragStarted);
    // Two moves with the button held, then a release on the same pixel as the second move, so the
    // release adds no movement of its own.
    Tick(CPoint(grab.x + 20, grab.y), true);
    Tick(CPoint(grab.x + 40, grab.y + 10), true);
    Tick(CPoint(grab.x + 40, grab.y + 10), false);
    EXPECT_FALSE(Doc().m_LightDragStarted);
    const V_Vector moved = pLights[0]->GetPosition() - from[0];
    // Without this the comparisons below would also pass if none of the lights had moved.
    EXPECT_GT(moved.x, 1.0f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(pLights[i]->GetPosition().x - from[i].x, moved.x, 1e-3f) << i;
        EXPECT_NEAR(pLights[i]->GetPosition().y - from[i].y, moved.y, 1e-3f) << i;
    }
    std::vector<std::u16string> steps = HistorySteps(Doc());
    ASSERT_EQ(steps.size(), stepsBefore + 1);
    // Steps joined into one show the first name plain and the further ones in brackets, so three
    // moves read as one name and two bracketed ones.
    EXPECT_EQ(steps.back(), u"Move Light [Move Light] [Move Light]");
    Doc().Undo();
    for (size_t i = 0; i < 3; ++i)
        ExpectVector(pLights[i]->GetPosition(), from[i], 1e-3f);
    Doc().Redo();
    EXPECT_NEAR(pLights[2]->GetPosition().x - from[2].x, moved.x, 1e-3f);
}

TEST_F(RasterViewLights, AReleaseAfterARubberBandRecordsNothing)
{
    StartLights();
    Editor_Light* pA = PlaceDirectly(30, 32);
    Editor_Light* pB = PlaceDirectly(34, 32);
    ASSERT_TRUE(pA != nullptr && pB != nullptr);
    SelectOnly({pA});
    // A drag of A leaves its saved position where that drag began.
    const CPoint grab = Grab(*pA);
    Tick(CPoint(grab.x + 30, grab.y), true);
    Tick(CPoint(grab.x + 30, grab.y), false);
    // The baseline includes the drag's own step. Whatever the band added would show as a larger
    // count.
    const size_t stepsAfterDrag = HistorySteps(Doc()).size();
    const V_Vector draggedA = pA->GetPosition();

    // A band from empty ground round both lights: a press, a drag with the button down, a release.
    const CPoint corner = ScreenOf(OnGround(24, 26));
    const CPoint farCorner = ScreenOf(OnGround(40, 38));
    Tick(CPoint(corner.x + 1, corner.y), false);
    Tick(corner, false);
    Tick(corner, true);
    EXPECT_TRUE(m_View.m_IsBoxSelecting[LIGHTS_BOX_SELECT]);
    Tick(farCorner, true);
    // The band selects while the button is still down: both lights are in the selection before the
    // release.
    EXPECT_EQ(Lights().GetSelectedItems().GetSize(), 2u);
    Tick(farCorner, false);
    EXPECT_FALSE(m_View.m_IsBoxSelecting[LIGHTS_BOX_SELECT]);
    EXPECT_EQ(HistorySteps(Doc()).size(), stepsAfterDrag);
    ExpectVector(pA->GetPosition(), draggedA, 1e-5f);
    // So an undo takes back the drag, not the band.
    Doc().Undo();
    // The view looks north, so the drag of 30 pixels to the right took A to a larger x, and
    // undoing it gives a smaller one.
    EXPECT_LT(pA->GetPosition().x, draggedA.x);

    // An empty click records nothing either.
    const size_t stepsNow = HistorySteps(Doc()).size();
    Click(OnGround(20, 40));
    EXPECT_EQ(HistorySteps(Doc()).size(), stepsNow);
}

TEST_F(RasterViewLights, ZOverTheWholeViewHeightRaisesTheSelectedLightsBySixty)
{
    StartLights();
    Editor_Light* pA = PlaceDirectly(32, 30);
    Editor_Light* pB = PlaceDirectly(36, 30);
    ASSERT_TRUE(pA != nullptr && pB != nullptr);
    SelectOnly({pA, pB});
    const V_Vector fromA = pA->GetPosition();
    const V_Vector fromB = pB->GetPosition();
    const CPoint grab = Grab(*pA, {.z = true});
    const LONG bottom = static_cast<LONG>(kViewHeight);
    // The cursor first goes to the bottom edge, so that the measured climb covers the full height
    // of the view: 30 for the half up to the middle and 30 more to the top, 60 together.
    Tick(CPoint(grab.x, bottom), true, {.z = true});
    const float atBottom = pA->GetPosition().z;
    Tick(CPoint(grab.x, bottom / 2), true, {.z = true});
    Tick(CPoint(grab.x, 0), true, {.z = true});
    EXPECT_NEAR(pA->GetPosition().z - atBottom, 60.0f, 1e-3f);
    EXPECT_NEAR(pA->GetPosition().x, fromA.x, 1e-5f);
    // The lights rise by the same amount from wherever they stood, so the grabbed light's change
    // is the measure for the other.
    EXPECT_NEAR(pB->GetPosition().z - fromB.z, pA->GetPosition().z - fromA.z, 1e-3f);
    // The height above the ground is kept, so that the ground's next edit leaves the lights up there.
    EXPECT_NEAR(pA->GetHeightOffset(), pA->GetPosition().z - Ground(fromA.x, fromA.y), 1e-3f);
    Tick(CPoint(grab.x, 0), false, {.z = true});
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Move Light [Move Light]");
    Doc().Undo();
    ExpectVector(pA->GetPosition(), fromA, 1e-3f);
    // Undo has to restore the offset along with the position. Were the raised offset left behind,
    // the next drop to the terrain would lift the light again.
    EXPECT_NEAR(pA->GetHeightOffset(), 2.0f, 1e-3f);
}

TEST_F(RasterViewLights, ADragStopsAtTheMapsEdges)
{
    StartLights();
    // The highest coordinate a light may reach. The map is square, so the same value serves for x
    // and y. A light at last - 1 pushed by 10 would get to last + 9 and stops at last; one at 2
    // pushed by -10 would get to -8 and stops at 0.
    const float last = Doc().m_LevelSystem.GetTopLayerWidth() - 1.0f;
    const struct
    {
        float x, y;
        V_Vector delta;
        float expectX, expectY;
    } cases[] = {
        {2, 32, V_Vector(-10, 0, 0), 0, 32},
        {last - 1, 32, V_Vector(10, 0, 0), last, 32},
        {32, 2, V_Vector(0, -10, 0), 32, 0},
        {32, last - 1, V_Vector(0, 10, 0), 32, last},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Editor_Light* pLight = PlaceDirectly(c.x, c.y);
        ASSERT_NE(pLight, nullptr);
        SelectOnly({pLight});
        const float height = pLight->GetPosition().z;
        // The drag handler is called directly with a made-up input record, so the flag that a
        // press through the polling would raise is set by hand and lowered again before the next
        // case.
        Doc().m_LightDragStarted = true;
        RV_InputState input;
        input.m_LeftButton = true;
        // Down on this tick and the last one reads as a button being held, not as a fresh press.
        input.m_LeftButtonLastTick = true;
        input.m_PickDelta = c.delta;
        input.m_MouseDeltaX = 5;
        RV_Lights::OnLightsDrag(Doc(), m_View, input);
        Doc().m_LightDragStarted = false;
        // Compared exactly, as a stopped light sits on the edge value itself. Lights of earlier
        // cases stay on the map, but SelectOnly has dropped them from the selection.
        EXPECT_EQ(pLight->GetPosition().x, c.expectX);
        EXPECT_EQ(pLight->GetPosition().y, c.expectY);
        EXPECT_EQ(pLight->GetPosition().z, height);
    }
}

TEST_F(RasterViewLights, TheChosenObjectMarksItsLightsAndTheSelectedLightsMarkTheirObjects)
{
    StartLights();
    GivePlacedItemsTypeRows(Doc().m_EditorObjectManager);
    Editor_Object* pBanner =
        PlacePlacedItemsObject(Doc(), PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, Doc().TakeNextGUID(), OnGround(32, 32));
    // One light stands 3 east of the banner and the other 20 west and 12 south of it, so that one
    // reaches the banner and one does not.
    Editor_Light* pNear = PlaceDirectly(35, 32);
    Editor_Light* pFar = PlaceDirectly(12, 20);
    ASSERT_TRUE(pBanner != nullptr && pNear != nullptr && pFar != nullptr);
    Doc().m_ShowCollidingLights = true;
    SelectOnly({});

    // A press on the banner, away from every light, chooses it.
    Click(pBanner->GetPosition());
    ASSERT_EQ(Lights().GetChosenLitObject(), pBanner);
    EXPECT_TRUE(pBanner->IsSelected());
    EXPECT_TRUE(pNear->IsColliding());
    EXPECT_FALSE(pFar->IsColliding());
    // Without the option the marks only go.
    Doc().m_ShowCollidingLights = false;
    // The marking is not refreshed by changing the option; it takes this call, which clears the
    // old marks before it looks at the option.
    Lights().MarkLightsOfChosenObject();
    EXPECT_FALSE(pNear->IsColliding());

    // The opposite direction: from a selected light to the objects it reaches. The last case
    // repeats the near light with the option off, after a case that left the banner unmarked.
    const struct
    {
        const char* what;
        Editor_Light* pSelected;
        bool show;
        bool marked;
    } cases[] = {
        {"the near light", pNear, true, true},
        {"the far light", pFar, true, false},
        {"the near light, not shown", pNear, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Doc().m_ShowCollidingObjects = c.show;
        Lights().ClearSelection();
        Lights().SelectItem(c.pSelected);
        Lights().MarkObjectsLitBySelection();
        EXPECT_EQ(pBanner->m_IsColliding, c.marked);
    }

    // A press on a light lets go of the chosen object.
    Doc().m_ShowCollidingLights = true;
    Frame();
    Grab(*pNear);
    Tick(ScreenOf(pNear->GetPosition()), false);
    EXPECT_TRUE(pNear->IsSelected());
    EXPECT_EQ(Lights().GetChosenLitObject(), nullptr);
    EXPECT_FALSE(pBanner->IsSelected());
    // An object deleted while chosen is simply no longer chosen.
    Click(pBanner->GetPosition());
    ASSERT_EQ(Lights().GetChosenLitObject(), pBanner);
    Doc().m_EditorObjectManager.DeleteItem(pBanner);
    // The object is asked for after its deletion, so the manager must not hand back the old
    // pointer.
    EXPECT_EQ(Lights().GetChosenLitObject(), nullptr);
    Lights().MarkLightsOfChosenObject();
    // The option is on here, so the mark is gone because no object is chosen, not because marking
    // is switched off.
    EXPECT_FALSE(pNear->IsColliding());
}
