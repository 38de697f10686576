// The Sounds mode through the 3D view's input polling, with scripted mouse and key samples: placing sounds and
// nodes, the map's limit, bridges, dragging and raising nodes, deleting, and what the real sound engine (on the
// dummy audio output) makes of the sounds placed.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "PlacedItemsFixture.h"
#include "RasterViewLevelFixture.h"

#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/RV_Sounds.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Sound/V_SoundEffect.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Time.h"

#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// The sample data's event that repeats a click: a sound that goes on, as a placed sound must.
constexpr uint32_t kClicksEvent = 2;

// These tests reach the sound manager two ways: Click and Tick go through the view's input
// polling, while the Directly helpers call RV_Sounds and skip the cursor. Use the first where
// input is under test, the second for setup that needs exact positions.
class RasterViewSounds : public RasterViewLevelFixture
{
protected:
    // One test freezes the tick clock and shifts it. The reset sits here and not at that test's
    // end because a failed ASSERT leaves the test body early, and the stopped clock would carry
    // over into the tests after it.
    void TearDown() override
    {
        Win32SetTestTicksFrozen(false);
        Win32SetTestTickOffset(0);
        RasterViewLevelFixture::TearDown();
    }

    // A new level in the Sounds mode's place sub-mode, the clicks event chosen, looked at from above the south.
    void StartSounds()
    {
        StartLevel();
        Doc().m_EditMode = EDITMODE_SOUNDS;
        // Every step stays to be counted.
        Doc().m_MaxHistorySize = 1000;
        // 1 is the place sub-mode, where a click puts down a sound; the drag test sets 2 to select
        // and grab instead.
        Doc().m_PlaceSelectMode = 1;
        Sounds().m_SoundEventType = kClicksEvent;
        Frame();
    }

    Editor_SoundManager& Sounds() { return Doc().m_SoundManager; }
    // Reads the top layer whatever the current layer is, so heights compared after a layer switch
    // would still be the top's.
    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }

    // Relies on placing making the new sound the current item, which holds for sounds placed
    // unselected too. Call it right after the placement, before anything else changes the current
    // item.
    Editor_Sound* Newest() { return Sounds().GetCurrentItem(); }

    // No pixel rounding comes in here, so the position can be checked to 1e-3, where a clicked one
    // needs about 0.05.
    Editor_Sound* PlaceDirectly(const V_Vector& at)
    {
        RV_Sounds::PlaceSound(Doc(), m_View, at);
        return Newest();
    }

    // The sound is named outright, so unlike a Shift-click this does not depend on what is
    // selected.
    void AddNodeDirectly(Editor_Sound& sound, const V_Vector& at) { RV_Sounds::PlaceNode(Doc(), sound, at); }
};
} // namespace

TEST_F(RasterViewSounds, AClickBeforeASoundIsChosenPlacesNothing)
{
    StartSounds();
    // Set after StartSounds, which chooses the clicks event; this value stands for no choice.
    Sounds().m_SoundEventType = V_MAX_ULONG;
    Click(OnGround(32, 30));
    EXPECT_EQ(Sounds().GetNumItems(), 0u);
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

TEST_F(RasterViewSounds, TheSixtyFifthSoundIsRefusedWithAMessage)
{
    StartSounds();
    // Fills the map to one below the limit, on a grid of eight columns seven units apart. With a
    // limit of 64, i runs to 62, whose place is column 6, row 7: (46, 53).
    for (uint32_t i = 0; i < MAX_SOUNDS_PER_MAP - 1; ++i)
        ASSERT_NE(
            PlaceDirectly(OnGround(4.0f + static_cast<float>(i % 8) * 7.0f, 4.0f + static_cast<float>(i / 8) * 7.0f)),
            nullptr);
    // The last sound that still fits comes by a click, so the input path is seen to work right up
    // to the limit.
    Click(OnGround(32, 30));
    EXPECT_EQ(Sounds().GetNumItems(), MAX_SOUNDS_PER_MAP);
    // The expected box has to be registered before the click that raises it.
    VorneTest::ExpectBox(u"Error", u"You have reached the maximum number of sounds allowed on a map.", IDOK, MB_OK);
    Click(OnGround(33, 30));
    EXPECT_EQ(Sounds().GetNumItems(), MAX_SOUNDS_PER_MAP);
    // One step for each sound placed; the refused click must not add a step.
    EXPECT_EQ(HistorySteps(Doc()).size(), static_cast<size_t>(MAX_SOUNDS_PER_MAP));
}

TEST_F(RasterViewSounds, ShiftClicksAddNodesToTheSelectedSoundOrPlaceUnselectedSounds)
{
    StartSounds();
    Click(OnGround(30, 30));
    Editor_Sound* pSound = Newest();
    ASSERT_NE(pSound, nullptr);
    EXPECT_TRUE(pSound->IsSelected());
    // With a sound selected, Shift extends it: the number of sounds stays at one and the new node
    // joins the selection beside the first.
    Click(OnGround(34, 30), {.shift = true});
    EXPECT_EQ(Sounds().GetNumItems(), 1u);
    ASSERT_EQ(pSound->GetNumNodes(), 2u);
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 2u);
    ExpectVector(pSound->GetNodeList().GetTailNode()->element.m_Position, OnGround(34, 30), 0.05f);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Place Sound", u"Place Sound node"}));

    // With nothing selected a Shift-click places a sound of its own and leaves it unselected, twice over.
    Sounds().DeselectAll();
    Click(OnGround(30, 36), {.shift = true});
    // This second click shows that the first left nothing selected. Had it selected its sound,
    // this one would have added a node to it, giving two sounds in all instead of three.
    Click(OnGround(34, 36), {.shift = true});
    EXPECT_EQ(Sounds().GetNumItems(), 3u);
    EXPECT_EQ(Newest()->GetNumNodes(), 1u);
    EXPECT_FALSE(Newest()->IsSelected());
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 0u);
}

TEST_F(RasterViewSounds, AClickOnABridgePlacesTheSoundOnItsDeck)
{
    StartSounds();
    LookAt(V_Vector(32.0f, 24.0f, 40.0f), V_Vector(32.0f, 32.0f, 0.0f));
    GivePlacedItemsTypeRows(Doc().m_EditorObjectManager);
    // Three units is far beyond the 0.05 tolerance below, so a sound that fell through to the
    // ground cannot pass for one on the deck.
    const float deckHeight = Ground(32, 32) + 3.0f;
    Editor_Object* pDeck = PlacePlacedItemsObject(Doc(), PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, Doc().TakeNextGUID(),
                                                  V_Vector(32, 32, deckHeight));
    // Checks the setup: without a walkable mesh a wrong height below would say nothing about the
    // placing.
    ASSERT_NE(pDeck->GetWalkableMesh(), nullptr);
    Frame();
    Click(V_Vector(32, 32, deckHeight));
    ASSERT_NE(Newest(), nullptr);
    EXPECT_NEAR(Newest()->GetPosition().z, deckHeight, 0.05f);
    // Beside the deck, the ground.
    Click(OnGround(40, 32));
    EXPECT_NEAR(Newest()->GetPosition().z, Ground(40, 32), 0.05f);
}

TEST_F(RasterViewSounds, DraggingNodesOfTwoSoundsIsOneStepAndZRaisesThemSixtyOverTheViewsHeight)
{
    StartSounds();
    Editor_Sound* pA = PlaceDirectly(OnGround(28, 32));
    Editor_Sound* pB = PlaceDirectly(OnGround(36, 32));
    ASSERT_TRUE(pA != nullptr && pB != nullptr);
    // The two placements are already in the history, so the drag is measured against this count.
    const size_t stepsBefore = HistorySteps(Doc()).size();
    Doc().m_PlaceSelectMode = 2;
    // Clears what placing left selected, so that the selection is exactly A and B.
    Sounds().DeselectAll();
    Sounds().SelectSound(pA->GetGUID());
    Sounds().SelectSound(pB->GetGUID());
    Frame();

    // Grab A's node and drag it (and B's with it) across the ground.
    const CPoint grab = ScreenOf(pA->GetPosition());
    // The cursor comes onto the node with the button up, so that A is hovered before the press. A
    // press elsewhere would not grab the node.
    Tick(CPoint(grab.x + 1, grab.y), false);
    Tick(grab, false);
    ASSERT_EQ(Sounds().GetHoveredItem(), pA);
    Tick(grab, true);
    Tick(CPoint(grab.x + 20, grab.y), true);
    Tick(CPoint(grab.x + 40, grab.y), true);
    // Released where the last move ended, so the release itself adds no distance.
    Tick(CPoint(grab.x + 40, grab.y), false);
    const V_Vector movedA = pA->GetPosition();
    const V_Vector movedB = pB->GetPosition();
    EXPECT_GT(movedA.x, 29.0f);
    // Both nodes shift by the same amount: if A goes from 28 to 31, B must go from 36 to 39.
    EXPECT_NEAR(movedB.x - 36.0f, movedA.x - 28.0f, 1e-3f);
    std::vector<std::u16string> steps = HistorySteps(Doc());
    ASSERT_EQ(steps.size(), stepsBefore + 1);
    // The second node's move is folded into the first's step, shown in brackets, so the single
    // Undo below has to put both back.
    EXPECT_EQ(steps.back(), u"Move Sound node [Move Sound node]");
    Doc().Undo();
    ExpectVector(pA->GetPosition(), OnGround(28, 32), 1e-3f);
    ExpectVector(pB->GetPosition(), OnGround(36, 32), 1e-3f);
    Doc().Redo();

    // With Z, the mouse up the whole height of the view raises the nodes by 60 and keeps it as their height.
    Sounds().DeselectAll();
    Sounds().SelectSound(pA->GetGUID());
    // Looks straight at the moved node from ten units south, leaving room for the cursor to travel
    // both down and up from it.
    LookAt(V_Vector(movedA.x, movedA.y - 10.0f, 40.0f), movedA);
    Frame();
    const CPoint grabbed = ScreenOf(movedA);
    Tick(CPoint(grabbed.x + 1, grabbed.y), false);
    Tick(grabbed, false);
    ASSERT_EQ(Sounds().GetHoveredItem(), pA);
    Tick(grabbed, true, {.z = true});
    const LONG bottom = static_cast<LONG>(kViewHeight);
    // The drag begins at the node, partway up the view, so the cursor first goes to the bottom
    // edge. From there to the top is one full view height, which should give 60 units; half of it
    // would give 30.
    Tick(CPoint(grabbed.x, bottom), true, {.z = true});
    // A reference into the node list, so it shows the height as it changes during the drag.
    const Editor_SoundNode& node = pA->GetNodeList().GetHeadNode()->element;
    const float atBottom = node.m_Position.z;
    EXPECT_LT(atBottom, movedA.z);
    Tick(CPoint(grabbed.x, bottom / 2), true, {.z = true});
    Tick(CPoint(grabbed.x, 0), true, {.z = true});
    EXPECT_NEAR(node.m_Position.z - atBottom, 60.0f, 1e-3f);
    EXPECT_FALSE(pA->FollowsTerrain());
    // The offset is measured from the ground under the node. Using movedA's x and y is right
    // because a Z drag changes the height alone.
    EXPECT_NEAR(node.m_HeightOffset, node.m_Position.z - Ground(movedA.x, movedA.y), 1e-3f);
    Tick(CPoint(grabbed.x, 0), false);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Move Sound node");
    EXPECT_NEAR(pA->GetPosition().z, node.m_Position.z, 1e-3f);
    Doc().Undo();
    // The node is fetched anew instead of through the earlier reference, so the check holds even
    // if undo rebuilds the list.
    EXPECT_NEAR(pA->GetNodeList().GetHeadNode()->element.m_Position.z, movedA.z, 1e-3f);
}

TEST_F(RasterViewSounds, DeletingMixedSelectionsGivesTheStepsOfTheirSounds)
{
    StartSounds();
    // A has three nodes and B two. With all of A's nodes selected the sound itself goes, and B's
    // node joins that one step. Two nodes out of A's three leave the sound standing and give two
    // separate steps.
    const struct
    {
        const char* what;
        std::vector<uint32_t> selectedOfA, selectedOfB; // node indices
        std::vector<std::u16string> steps;
        uint32_t soundsLeft;
    } cases[] = {
        {"all of A and one of B", {0, 1, 2}, {1}, {u"Delete Sound [Delete Sound node]"}, 1},
        {"two of A's three", {0, 2}, {}, {u"Delete Sound node", u"Delete Sound node"}, 2},
    };
    float y = 20.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the previous case's sounds but not its history, which is why steps are counted
        // from stepsBefore.
        Sounds().RemoveAll();
        y += 10.0f;
        Editor_Sound* pA = PlaceDirectly(OnGround(24, y));
        AddNodeDirectly(*pA, OnGround(26, y));
        AddNodeDirectly(*pA, OnGround(28, y));
        Editor_Sound* pB = PlaceDirectly(OnGround(36, y));
        AddNodeDirectly(*pB, OnGround(38, y));
        Sounds().DeselectAll();
        for (auto [pSound, nodes] : {std::pair{pA, &c.selectedOfA}, std::pair{pB, &c.selectedOfB}})
        {
            // SelectNode takes a position, not an index, so the case's indices are looked up in a
            // copy made before any node is selected.
            std::vector<V_Vector> positions(pSound->GetNodePositions().begin(), pSound->GetNodePositions().end());
            for (uint32_t index : *nodes)
                pSound->SelectNode(positions[index]);
            // Selecting nodes is not enough: the manager keeps its own list of selected sounds. A
            // sound with no chosen node stays out of it, as B does in the second case.
            if (!nodes->empty())
                Sounds().SelectItem(pSound);
        }
        const size_t stepsBefore = HistorySteps(Doc()).size();
        RV_Sounds::DeleteSelected(Doc());
        const std::vector<std::u16string> steps = HistorySteps(Doc());
        ASSERT_EQ(steps.size(), stepsBefore + c.steps.size());
        // Compares just the newest names; the size check above makes sure that many were added.
        EXPECT_EQ(std::vector<std::u16string>(steps.end() - static_cast<std::ptrdiff_t>(c.steps.size()), steps.end()),
                  c.steps);
        EXPECT_EQ(Sounds().GetNumItems(), 2u - (c.soundsLeft == 1 ? 1u : 0u));
        EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 0u);
        // No sound is left without a node.
        for (auto* node = Sounds().GetItems().GetHeadNode(); node; node = node->next)
            EXPECT_GE(static_cast<Editor_Sound*>(node->element)->GetNumNodes(), 1u);
    }
}

TEST_F(RasterViewSounds, PlacedSoundsPlayThroughTheEngineAreHeardAndStopOnDelete)
{
    StartSounds();
    ASSERT_TRUE(V_SoundEventManager::IsInitialized());
    // From here time moves only through run, so the result does not hang on how fast the machine
    // is.
    Win32SetTestTicksFrozen(true);
    uint32_t ticks = 0;
    // The offset is a running total, not a step: two calls with 500 set it to 500 and then 1000.
    // The managers are updated after the clock, so they see the new time.
    const auto run = [&](uint32_t milliseconds)
    {
        ticks += milliseconds;
        Win32SetTestTickOffset(ticks);
        V_SoundManager::Update();
        V_SoundEffectManager::Update();
        V_SoundEventManager::Update();
    };

    // The listener stands over the view's target, (32, 32).
    Click(OnGround(32, 31));
    Editor_Sound* pPoint = Newest();
    ASSERT_NE(pPoint, nullptr);
    Editor_Sound* pPath = PlaceDirectly(OnGround(30, 34));
    ASSERT_NE(pPath, nullptr);
    AddNodeDirectly(*pPath, OnGround(32, 34));
    AddNodeDirectly(*pPath, OnGround(34, 35));
    // The pair covers both shapes of a sound: a single point and a path of three nodes.
    ASSERT_EQ(pPath->GetNumNodes(), 3u);
    for (Editor_Sound* pSound : {pPoint, pPath})
    {
        EXPECT_TRUE(pSound->IsPlaying());
        ASSERT_NE(pSound->GetPlayingHandle(), 0u);
        EXPECT_NE(V_SoundEventManager::FindEvent(pSound->GetPlayingHandle()), nullptr);
    }
    // The clicks repeat after a delay of one to two seconds; the listener hears them at full volume.
    for (uint32_t i = 0; i < 10; ++i)
        run(500);
    // Ten runs of 500 make five seconds, more than twice the longest delay, and the events must
    // still be found after it.
    for (Editor_Sound* pSound : {pPoint, pPath})
    {
        const V_SoundEvent* pEvent = V_SoundEventManager::FindEvent(pSound->GetPlayingHandle());
        ASSERT_NE(pEvent, nullptr);
        const V_SoundEffect* pEffect = V_SoundEffectManager::FindEffectLocked(pEvent->GetEffect());
        ASSERT_NE(pEffect, nullptr);
        EXPECT_GT(pEffect->GetProperties().m_Volume, 0.0f);
    }

    // Deleting both stops their events.
    const uint32_t pointHandle = pPoint->GetPlayingHandle();
    const uint32_t pathHandle = pPath->GetPlayingHandle();
    Sounds().DeselectAll();
    Sounds().SelectSound(pPoint->GetGUID());
    Sounds().SelectSound(pPath->GetGUID());
    // The handles were copied beforehand; after this call the test no longer touches pPoint or
    // pPath.
    RV_Sounds::DeleteSelected(Doc());
    EXPECT_EQ(Sounds().GetNumItems(), 0u);
    EXPECT_FALSE(V_SoundEventManager::IsEventPlaying(pointHandle));
    EXPECT_FALSE(V_SoundEventManager::IsEventPlaying(pathHandle));
    // Undo starts them again.
    Doc().Undo();
    // One Undo returns both sounds, so the delete was one step. They are reached through the
    // manager's list, not the old pointers.
    ASSERT_EQ(Sounds().GetNumItems(), 2u);
    for (auto* node = Sounds().GetItems().GetHeadNode(); node; node = node->next)
        EXPECT_NE(static_cast<Editor_Sound*>(node->element)->GetPlayingHandle(), 0u);
}

TEST_F(RasterViewSounds, ALayerSwitchSilencesTheOtherLayersSoundsAndReplacesTheAmbientSounds)
{
    StartSounds();
    Editor_Sound* pTop = PlaceDirectly(OnGround(32, 31));
    ASSERT_NE(pTop, nullptr);
    // One ambient sound on top and two below, so the number of handles tells which layer's list is
    // playing.
    Doc().m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_TOP)->AddTail(kClicksEvent);
    Doc().m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_BOTTOM)->AddTail(kClicksEvent);
    Doc().m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_BOTTOM)->AddTail(kClicksEvent);
    Sounds().ActivateCurrentLayerSounds();
    ASSERT_EQ(Sounds().GetAmbientHandles().GetSize(), 1u);
    const uint32_t topAmbient = Sounds().GetAmbientHandles().GetHeadNode()->element;
    EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(topAmbient));
    EXPECT_TRUE(pTop->IsPlaying());

    // Changing the layer is just an assignment here; the call after it is what stops and starts
    // the sounds.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    Sounds().ActivateCurrentLayerSounds();
    EXPECT_FALSE(pTop->IsPlaying());
    EXPECT_EQ(pTop->GetPlayingHandle(), 0u);
    EXPECT_EQ(Sounds().GetAmbientHandles().GetSize(), 2u);
    // The old handle was kept to show that its event really stopped and was not merely dropped
    // from the list.
    EXPECT_FALSE(V_SoundEventManager::IsEventPlaying(topAmbient));
    for (auto* node = Sounds().GetAmbientHandles().GetHeadNode(); node; node = node->next)
        EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(node->element));

    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    Sounds().ActivateCurrentLayerSounds();
    // The sound was silenced, not removed, so returning to its layer starts it again with a new
    // nonzero handle.
    EXPECT_TRUE(pTop->IsPlaying());
    EXPECT_NE(pTop->GetPlayingHandle(), 0u);
    EXPECT_EQ(Sounds().GetAmbientHandles().GetSize(), 1u);
    // The level's end stops them.
    Sounds().RemoveAll();
    EXPECT_EQ(Sounds().GetAmbientHandles().GetSize(), 0u);
}
