// The sound commands through the document's history (what undo and redo put back and the names they move), and the
// sound manager's paste, selection and drawing built on them.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "PlacedItemsFixture.h"

#include "editor/shell/RasterView.h"
#include "editor/sounds/ChangeSoundCmd.h"
#include "editor/sounds/ChangeSoundNodeHeightCmd.h"
#include "editor/sounds/DeleteSoundCmd.h"
#include "editor/sounds/DeleteSoundNodeCmd.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/MoveSoundNodeCmd.h"
#include "editor/sounds/PlaceSoundCmd.h"
#include "editor/sounds/PlaceSoundNodeCmd.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// Each test puts sounds on the ground through the same commands the editor uses, then drives them
// with Undo and Redo and compares GUIDs, names, node heights and the number of history steps.
// Place and AddNode go through ExecuteCommand, so each call adds a step of its own. Undoing a
// place or redoing a delete removes the sound, so tests hold on to GUIDs and look the sound up
// again, while changes to a living sound may keep the pointer. This event index is what SetUp
// selects, and it gives the default names their SOUND_EVENT_TONE prefix.
constexpr uint32_t kToneEvent = 1;

class SoundCommands : public PlacedItemsFixture
{
protected:
    // The base SetUp runs first, since the lines after it need the document.
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        Doc().m_pRasterView = &m_RasterView;
        Sounds().m_SoundEventType = kToneEvent;
    }

    // The document holds a plain pointer to a member of this fixture, so it is cleared before the
    // base class takes the document down. The check covers a teardown with no document.
    void TearDown() override
    {
        if (m_Doc)
            Doc().m_pRasterView = nullptr;
        PlacedItemsFixture::TearDown();
    }

    Editor_SoundManager& Sounds() { return Doc().m_SoundManager; }

    // A sound placed by its command, as the Sounds mode places one.
    Editor_Sound* Place(const V_Vector& position)
    {
        // ExecuteCommand takes the command over and nothing here deletes it, so the GUID is read
        // beforehand. If the command fails, the lookup finds no such sound and callers get null,
        // which they check before going on.
        auto* pCmd = V_NewObject<PlaceSoundCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), position);
        const uint32_t guid = pCmd->GetSoundGUID();
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return Sounds().FindSound(guid);
    }

    // Adds the node at the end of the sound's list. A failure is reported but does not stop the
    // test.
    void AddNode(Editor_Sound& sound, const V_Vector& position)
    {
        auto* pCmd = V_NewObject<PlaceSoundNodeCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), &sound, position);
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
    }

    // Asks the document's list of names in use, not the sounds themselves, so a name can be taken
    // without a sound bearing it. The index is only there because Find wants somewhere to put it.
    bool HasName(const char16_t* name) const
    {
        uint32_t index = 0;
        return m_Doc->m_UsedNames.Find(V_String(name), index);
    }

    // Compares x and y exactly and ignores z, which is enough for the whole-number positions used
    // here. The first match wins, and null means that no sound stands there.
    Editor_Sound* SoundAt(float x, float y)
    {
        for (auto* node = Sounds().GetItems().GetHeadNode(); node; node = node->next)
            if (node->element->GetPosition().x == x && node->element->GetPosition().y == y)
                return static_cast<Editor_Sound*>(node->element);
        return nullptr;
    }

    CRasterView m_RasterView;
};

// The GUIDs come in list order, so comparing two results also checks that a node returned to its
// old place in the path.
std::vector<uint32_t> NodeGUIDs(const Editor_Sound& sound)
{
    std::vector<uint32_t> guids;
    for (auto* node = sound.GetNodeList().GetHeadNode(); node; node = node->next)
        guids.push_back(node->element.m_GUID);
    return guids;
}

// The orange of the range gizmos.
bool IsRangeOrange(DWORD pixel)
{
    // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
    // ignored. 0xFFFF8000 gives 255, 128, 0 and counts as orange, while white fails on its green
    // of 255.
    const uint32_t r = (pixel >> 16) & 0xFFu, g = (pixel >> 8) & 0xFFu, b = pixel & 0xFFu;
    return r > 0xE0u && g > 0x60u && g < 0xA0u && b < 0x30u;
}
} // namespace

TEST_F(SoundCommands, ARedonePlaceKeepsItsGUIDsAndTakesAFreeName)
{
    GiveFlatGround();
    Editor_Sound* pSound = Place(V_Vector(4, 4, kMarkupGround));
    ASSERT_NE(pSound, nullptr);
    const uint32_t soundGUID = pSound->GetGUID();
    // Copied by value, because the undo below removes the sound that owns the nodes.
    const std::vector<uint32_t> nodeGUIDs = NodeGUIDs(*pSound);
    ASSERT_EQ(nodeGUIDs.size(), 1u);
    EXPECT_NE(nodeGUIDs[0], soundGUID);
    EXPECT_EQ(NameOf(*pSound), u"SOUND_EVENT_TONE 0");
    EXPECT_EQ(pSound->GetSoundEventIndex(), kToneEvent);
    EXPECT_EQ(pSound->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
    ExpectVector(pSound->GetPosition(), V_Vector(4, 4, kMarkupGround));
    EXPECT_EQ(pSound->GetMinimumRange(), 20.0f);
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 1u);
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Doc().m_History.GetTailNode()->element->m_IconIndex, SOUND_COMMAND_ICON);

    Doc().Undo();
    EXPECT_EQ(Sounds().GetNumItems(), 0u);
    EXPECT_FALSE(HasName(u"SOUND_EVENT_TONE 0"));
    // The name is taken meanwhile: the redone sound takes the next one, under the same GUIDs.
    Doc().m_UsedNames.Add(V_String(u"SOUND_EVENT_TONE 0"), false);
    Doc().Redo();
    // The redo builds a new sound, so the old pointer is replaced by a lookup under the kept GUID.
    pSound = Sounds().FindSound(soundGUID);
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(NodeGUIDs(*pSound), nodeGUIDs);
    EXPECT_EQ(NameOf(*pSound), u"SOUND_EVENT_TONE 1");
    // Undo and redo move through the history without adding to it: the one step is still the first
    // place.
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Place Sound"}));

    // Without a row to place nothing is made, and nothing is kept in the history.
    Sounds().m_SoundEventType = V_MAX_ULONG;
    auto* pCmd = V_NewObject<PlaceSoundCmd>(V_THIS_FILE, __LINE__);
    // Expected assertions are announced before the call that raises them. This one belongs to
    // Init, the next two to ExecuteCommand, which then returns false.
    VorneTest::ExpectAssertion(u"m_SoundEventType != V_MAX_ULONG");
    pCmd->Init(&Doc(), V_Vector(5, 5, kMarkupGround));
    VorneTest::ExpectAssertion(u"soundEventIndex < m_NumEditorSoundEventDatas");
    VorneTest::ExpectAssertion(u"pSoundEventData");
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    // The one sound left is the redone one from above.
    EXPECT_EQ(Sounds().GetNumItems(), 1u);
    EXPECT_EQ(HistorySteps(Doc()).size(), 1u);
}

TEST_F(SoundCommands, AChangeMovesARenameInTheNamesBothWaysAndAVolumeChangeLeavesThem)
{
    GiveFlatGround();
    const struct
    {
        const char* what;
        bool rename;
    } cases[] = {{"volume", false}, {"rename", true}};
    float x = 2.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // x grows before use, so the volume case stands at 4 and the rename case at 6.
        Editor_Sound* pSound = Place(V_Vector(x += 2.0f, 4, kMarkupGround));
        ASSERT_NE(pSound, nullptr);
        const std::u16string oldName = NameOf(*pSound);
        // The command needs the state from before the edit, so a full copy is taken while the live
        // sound is still untouched.
        Editor_Sound before;
        before.CopyFrom(*pSound);
        // The Properties bar edits the live sound, then records the change.
        if (c.rename)
            pSound->SetName(V_String(u"Waterfall"));
        else
            pSound->SetVolume(0.25f);
        auto* pCmd = V_NewObject<ChangeSoundCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), before, *pSound);
        EXPECT_EQ(pCmd->GetMemorySize(), 1192u);
        ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
        // Running the command brings the list of used names in line with the sound: after a rename
        // the new name is in and the old one out. For the volume change both expectations turn
        // round, as the old name must stay.
        EXPECT_EQ(HasName(u"Waterfall"), c.rename);
        EXPECT_EQ(HasName(oldName.c_str()), !c.rename);

        // Undo and redo of a change write into the living sound, so pSound stays usable
        // throughout.
        Doc().Undo();
        EXPECT_EQ(NameOf(*pSound), oldName);
        EXPECT_EQ(pSound->GetVolume(), 1.0f);
        EXPECT_FALSE(HasName(u"Waterfall"));
        EXPECT_TRUE(HasName(oldName.c_str()));

        Doc().Redo();
        EXPECT_EQ(NameOf(*pSound), c.rename ? u"Waterfall" : oldName);
        EXPECT_EQ(pSound->GetVolume(), c.rename ? 1.0f : 0.25f);
        EXPECT_EQ(HasName(u"Waterfall"), c.rename);
        EXPECT_EQ(HasName(oldName.c_str()), !c.rename);
    }
}

TEST_F(SoundCommands, UndoOfANodeMoveDeleteOrHeightPutsTheNodeBackWithItsHeight)
{
    GiveFlatGround();
    Editor_Sound* pSound = Place(V_Vector(4, 4, kMarkupGround));
    ASSERT_NE(pSound, nullptr);
    AddNode(*pSound, V_Vector(6, 4, kMarkupGround));
    AddNode(*pSound, V_Vector(8, 4, kMarkupGround));
    const std::vector<uint32_t> guids = NodeGUIDs(*pSound);
    ASSERT_EQ(guids.size(), 3u);
    // The middle node stands 3 above the ground.
    pSound->SetFollowsTerrain(false);
    Editor_SoundNode* pMiddle = pSound->FindNode(guids[1]);
    // Offset and z are set together, since the offset is the height above the ground: 3 here, with
    // z at kMarkupGround + 3.
    pMiddle->m_HeightOffset = 3.0f;
    pMiddle->m_Position.z = kMarkupGround + 3.0f;
    const V_Vector raised(6, 4, kMarkupGround + 3.0f);

    // A drag moved it, higher, before the command is made.
    pMiddle->m_Position = V_Vector(6, 7, kMarkupGround + 4.5f);
    pMiddle->m_HeightOffset = 4.5f;
    auto* pMove = V_NewObject<MoveSoundNodeCmd>(V_THIS_FILE, __LINE__);
    // The node already stands at its new place, so the position from before the drag has to be
    // handed over separately. The command takes the new one from the node.
    pMove->Init(&Doc(), pSound, pMiddle, raised);
    ASSERT_TRUE(Doc().ExecuteCommand(pMove, false));
    Doc().Undo();
    ExpectVector(pSound->FindNode(guids[1])->m_Position, raised, 0.0f);
    EXPECT_NEAR(pSound->FindNode(guids[1])->m_HeightOffset, 3.0f, 1e-5f);
    // The positions returned as an array must follow the undo as well as the node itself.
    EXPECT_EQ(pSound->GetNodePositions()[1].z, raised.z);
    Doc().Redo();
    ExpectVector(pSound->FindNode(guids[1])->m_Position, V_Vector(6, 7, kMarkupGround + 4.5f), 0.0f);
    EXPECT_NEAR(pSound->FindNode(guids[1])->m_HeightOffset, 4.5f, 1e-5f);
    // Back to the raised position, which the delete below uses to find its node.
    Doc().Undo();

    auto* pDelete = V_NewObject<DeleteSoundNodeCmd>(V_THIS_FILE, __LINE__);
    // The node to delete is named by its position, so this must be exactly where it stands now.
    pDelete->Init(&Doc(), pSound, raised);
    ASSERT_TRUE(Doc().ExecuteCommand(pDelete, false));
    EXPECT_EQ(NodeGUIDs(*pSound), (std::vector<uint32_t>{guids[0], guids[2]}));
    Doc().Undo();
    // The node returns between its two neighbours, not at the end of the list.
    EXPECT_EQ(NodeGUIDs(*pSound), guids);
    ExpectVector(pSound->FindNode(guids[1])->m_Position, raised, 0.0f);
    EXPECT_EQ(pSound->FindNode(guids[1])->m_HeightOffset, 3.0f);

    // The Properties bar's height: the z given, above the ground under the node.
    auto* pHeight = V_NewObject<ChangeSoundNodeHeightCmd>(V_THIS_FILE, __LINE__);
    // The height passed in is an absolute z. With the ground at kMarkupGround, a z of
    // kMarkupGround + 7 must give an offset of 7.
    pHeight->Init(&Doc(), pSound, pSound->FindNode(guids[1]), kMarkupGround + 7.0f);
    ASSERT_TRUE(Doc().ExecuteCommand(pHeight, false));
    EXPECT_FLOAT_EQ(pSound->FindNode(guids[1])->m_Position.z, kMarkupGround + 7.0f);
    EXPECT_FLOAT_EQ(pSound->FindNode(guids[1])->m_HeightOffset, 7.0f);
    // The sound's own position takes the new z too, although the changed node is not its first.
    EXPECT_FLOAT_EQ(pSound->GetPosition().z, kMarkupGround + 7.0f);
    Doc().Undo();
    EXPECT_FLOAT_EQ(pSound->FindNode(guids[1])->m_Position.z, raised.z);
    EXPECT_FLOAT_EQ(pSound->FindNode(guids[1])->m_HeightOffset, 3.0f);
}

TEST_F(SoundCommands, UndoOfADeleteRebuildsTheSoundUnderItsGUIDAndName)
{
    GiveFlatGround();
    Editor_Sound* pSound = Place(V_Vector(4, 4, kMarkupGround));
    ASSERT_NE(pSound, nullptr);
    AddNode(*pSound, V_Vector(6, 4, kMarkupGround));
    const uint32_t guid = pSound->GetGUID();
    const std::vector<uint32_t> nodes = NodeGUIDs(*pSound);
    auto* pDelete = V_NewObject<DeleteSoundCmd>(V_THIS_FILE, __LINE__);
    pDelete->Init(&Doc(), pSound);
    ASSERT_TRUE(Doc().ExecuteCommand(pDelete, false));
    EXPECT_EQ(Sounds().FindSound(guid), nullptr);
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 0u);
    EXPECT_FALSE(HasName(u"SOUND_EVENT_TONE 0"));

    Doc().Undo();
    // The sound is built anew by the undo, so it is looked up by GUID.
    pSound = Sounds().FindSound(guid);
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(NodeGUIDs(*pSound), nodes);
    EXPECT_EQ(NameOf(*pSound), u"SOUND_EVENT_TONE 0");
    EXPECT_TRUE(HasName(u"SOUND_EVENT_TONE 0"));
    EXPECT_NE(pSound->GetModel(), nullptr);
    EXPECT_EQ(pSound->GetModelID(), SOUND_MARKER_MODEL_ID);
    // Placing had selected the sound, but the rebuilt one comes back with neither itself nor its
    // nodes selected.
    EXPECT_FALSE(pSound->IsSelected());
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 0u);

    // A marker that cannot be loaded leaves the sound deleted: nothing is started for it.
    Doc().Redo();
    // With the model manager shut down, the undo below cannot load the marker. The assertions and
    // the message box are announced in advance so that they count as expected.
    Doc().m_ModelMgr.Shutdown();
    VorneTest::ExpectAssertion(u"hArchive");
    VorneTest::ExpectBox(u"ZYNEditor", u"Sorry, the model did not load.", IDOK);
    VorneTest::ExpectAssertion(u"success == true");
    Doc().Undo();
    EXPECT_EQ(Sounds().FindSound(guid), nullptr);
    EXPECT_FALSE(HasName(u"SOUND_EVENT_TONE 0"));
    // Started again because the next Place needs its marker model.
    ASSERT_TRUE(Doc().m_ModelMgr.Initialize());

    // The layer's deletion runs the same command outside the history.
    ASSERT_NE(Place(V_Vector(8, 8, kMarkupGround)), nullptr);
    // Counted after the place, so only a step added by the layer's deletion could change the
    // number.
    const size_t steps = HistorySteps(Doc()).size();
    Sounds().DeleteSoundsOnLayer(V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(Sounds().GetNumItems(), 0u);
    EXPECT_EQ(HistorySteps(Doc()).size(), steps);
}

TEST_F(SoundCommands, PasteIsOneStepAndKeepsTheSoundsOnTheMap)
{
    GiveFlatGround();
    Editor_Sound* pA = Place(V_Vector(2, 2, kMarkupGround));
    Editor_Sound* pB = Place(V_Vector(6, 2, kMarkupGround));
    Editor_Sound* pC = Place(V_Vector(4, 8, kMarkupGround));
    ASSERT_TRUE(pA != nullptr && pB != nullptr && pC != nullptr);
    // This second node at x 7 plays no part in the centre of the copies, which comes from the
    // sounds' positions alone.
    AddNode(*pA, V_Vector(7, 2, kMarkupGround));
    pB->SetVolume(0.5f);
    pB->SetMinimumRange(7.0f);
    for (Editor_Sound* pSound : {pA, pB, pC})
        Sounds().SelectItem(pSound);
    Sounds().CopySelection();
    const size_t stepsBefore = HistorySteps(Doc()).size();

    // Round (14, 14), the copies' centre being (4, 5) on the 16 x 16 ground.
    m_RasterView.m_LastPickPoint = V_Vector(14, 14, kMarkupGround);
    // The centre is the middle of the box round the sounds: x from 2 to 6 gives 4, y from 2 to 8
    // gives 5. Everything moves by (10, 9), so A lands on (12, 11). B would land on x 16 and C on
    // y 17, and both are held at 15.
    Sounds().Paste();
    ASSERT_EQ(Sounds().GetNumItems(), 6u);
    const std::vector<std::u16string> steps = HistorySteps(Doc());
    ASSERT_EQ(steps.size(), stepsBefore + 1);
    // The first sound leads the step, and its further node and the other two sounds follow as
    // parts of it.
    EXPECT_EQ(steps.back(), u"Place Sound [Place Sound node] [Place Sound] [Place Sound]");
    Editor_Sound* pPastedA = SoundAt(12, 11);
    Editor_Sound* pPastedB = SoundAt(15, 11);
    Editor_Sound* pPastedC = SoundAt(14, 15);
    ASSERT_TRUE(pPastedA != nullptr && pPastedB != nullptr && pPastedC != nullptr);
    // A further node may reach the far edge itself.
    ASSERT_EQ(pPastedA->GetNumNodes(), 2u);
    // Moved by 10, the node from x 7 would stand at 17 and is held at 16, one further than a
    // sound's first node may go.
    ExpectVector(pPastedA->GetNodeList().GetTailNode()->element.m_Position, V_Vector(16, 11, kMarkupGround));
    EXPECT_EQ(pPastedB->GetVolume(), 0.5f);
    EXPECT_EQ(pPastedB->GetMinimumRange(), 7.0f);
    EXPECT_EQ(pPastedC->GetMinimumRange(), 20.0f);
    // The three copies replace the originals as the selection.
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 3u);
    EXPECT_FALSE(pA->IsSelected());

    // A single undo takes away all three pasted sounds together with the extra node.
    Doc().Undo();
    EXPECT_EQ(Sounds().GetNumItems(), 3u);
    Doc().Redo();
    EXPECT_EQ(Sounds().GetNumItems(), 6u);
}

TEST_F(SoundCommands, BandSelectionReplacesOrAddsAndClickSelectionFollowsShift)
{
    GiveFlatGround();
    Editor_Sound* pA = Place(V_Vector(4, 4, kMarkupGround));
    Editor_Sound* pB = Place(V_Vector(4, 12, kMarkupGround));
    Editor_Sound* pFar = Place(V_Vector(12, 12, kMarkupGround));
    ASSERT_TRUE(pA != nullptr && pB != nullptr && pFar != nullptr);
    AddNode(*pA, V_Vector(12, 4, kMarkupGround));
    const V_Vector aFirst(4, 4, kMarkupGround), aSecond(12, 4, kMarkupGround);
    LookDownAt(V_Vector(8, 8, kMarkupGround), 20.0f);
    // The far sound is not in view; the band reaches the left half.
    Sounds().ClearVisibleItems();
    // The visible list is filled by hand, with the far sound left out, because band selection
    // treats sounds out of view differently.
    Sounds().GetVisibleItems().AddTail(pA);
    Sounds().GetVisibleItems().AddTail(pB);
    // The band spans x 2 to 6 and y 2 to 14. It holds A's first node and B's only node, but not
    // A's second node at x 12. The view is set before this, as the corners are turned into screen
    // coordinates.
    const RECT band = ScreenRect(V_Vector(2, 14, kMarkupGround), V_Vector(6, 2, kMarkupGround));

    const struct
    {
        const char* what;
        bool shift, ctrl;
    } cases[] = {{"replacing", false, false}, {"with Shift", true, false}, {"with Ctrl", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the same selection: the far sound and A's second node, both
        // outside the band. What becomes of them tells replacing from adding.
        Sounds().DeselectAll();
        pFar->SelectAllNodes();
        Sounds().SelectItem(pFar);
        pA->SelectNode(aSecond);
        Sounds().SelectItem(pA);
        Sounds().SelectInRectangle(band, c.shift, c.ctrl);
        EXPECT_TRUE(pA->FindNodeAtPosition(aFirst)->m_IsSelected);
        // A node of a sound in view outside the band goes even when adding.
        EXPECT_FALSE(pA->FindNodeAtPosition(aSecond)->m_IsSelected);
        EXPECT_EQ(pB->GetNumSelectedNodes(), 1u);
        // A sound that is not in view keeps its selection when adding and loses it only when
        // replacing.
        EXPECT_EQ(pFar->IsSelected(), c.shift || c.ctrl);
        // The condition covers both keys: with either one the far sound stays beside A and B,
        // which makes 3, and without them 2 remain.
        EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), c.shift || c.ctrl ? 3u : 2u);
    }

    // A click on the hovered sound's node: without Shift the others go, with Shift it toggles.
    Sounds().DeselectAll();
    Sounds().SelectSound(pB->GetGUID());
    // The vertical line through (4, 4) meets A and makes it the hovered sound, which the
    // SelectNode calls below work on.
    ASSERT_EQ(Sounds().PickClosest(V_Vector(4, 4, 50), V_Vector(4, 4, -50)), pA);
    Editor_SoundNode* pFirst = pA->FindNodeAtPosition(aFirst);
    EXPECT_TRUE(Sounds().SelectNode(pFirst, false, false));
    EXPECT_FALSE(pB->IsSelected());
    EXPECT_TRUE(pFirst->m_IsSelected);
    // The hovered sound is selected already: a click on its other node adds it.
    EXPECT_TRUE(Sounds().SelectNode(pA->FindNodeAtPosition(aSecond), false, false));
    EXPECT_EQ(pA->GetNumSelectedNodes(), 2u);
    // Shift on a selected node takes it out and leaves the other node selected.
    EXPECT_TRUE(Sounds().SelectNode(pFirst, true, false));
    EXPECT_FALSE(pFirst->m_IsSelected);
    EXPECT_TRUE(Sounds().SelectNode(pA->FindNodeAtPosition(aSecond), true, false));
    // With its last selected node toggled off, the sound itself leaves the selection.
    EXPECT_FALSE(pA->IsSelected());
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 0u);
    EXPECT_FALSE(Sounds().SelectNode(nullptr, false, false));
}

TEST_F(SoundCommands, ASoundDrawsItsMarkersAndWithRangesOnItsRangeOrPathCapsules)
{
    MakeNewLevel();
    // The view and the event type are values of the document, so they are given again once
    // MakeNewLevel has run.
    Doc().m_pRasterView = &m_RasterView;
    Sounds().m_SoundEventType = kToneEvent;
    // Clouds are hidden so that they cannot change the pixels counted below.
    Doc().m_TerrainManager.SetCloudsVisible(false);
    const float ground = Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(32, 32);
    Editor_Sound* pPoint = Place(V_Vector(29, 35, ground));
    Editor_Sound* pPath = Place(V_Vector(28, 28, ground));
    ASSERT_TRUE(pPoint != nullptr && pPath != nullptr);
    AddNode(*pPath, V_Vector(36, 29, ground));
    // Small ranges, different for the two sounds, replace the default of 20, which would dwarf the
    // 8 units between the path's nodes.
    pPoint->SetMinimumRange(2.5f);
    pPath->SetMinimumRange(1.5f);
    LookDownAt(V_Vector(32, 32, ground), 24.0f);
    const struct
    {
        const char* name;
        bool ranges;
    } cases[] = {{"editor-sounds-ranges", true}, {"editor-sounds-points", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc().m_ShowSoundRanges = c.ranges;
        const DrawnFrame frame = DrawFrame(c.name,
                                           [&]
                                           {
                                               pPoint->Draw();
                                               pPath->Draw();
                                           });
        // The threshold of 100 pixels asks for a clearly drawn gizmo without fixing its exact
        // outline. The zero without ranges also shows that the markers themselves have no such
        // orange.
        const auto orange = std::count_if(frame.pixels.begin(), frame.pixels.end(), IsRangeOrange);
        if (c.ranges)
            EXPECT_GT(orange, 100);
        else
            EXPECT_EQ(orange, 0);
    }
}
