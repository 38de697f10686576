// The slope node commands through the document's history: placing keeps identity and names over undo and redo,
// undo of a place removes that node only, a deleted set comes back whole, renames and moves undo exactly.

#include "SlopeNodeLevel.h"

#include "editor/terrain/ChangeSlopeNodeCmd.h"
#include "editor/terrain/DeleteSlopeNodeSetCmd.h"
#include "editor/terrain/MoveSlopeNodeCommand.h"
#include "editor/terrain/PlaceSlopeNodeCmd.h"
#include "editor/terrain/RenameSlopeNodeSetCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// Runs the slope node commands through the document, so a command that succeeds can be undone and
// redone like one made in the view. Sets are mostly added directly on the terrain, which leaves no
// entry in the history; the undo counts in the tests depend on that.
class SlopeNodeCommands : public SlopeNodeLevel
{
protected:
    // The place command as the view makes it: the set's counter of the moment, recorded only when it placed.
    bool PlaceCmd(const char16_t* setName, const V_Vector& position, uint32_t insertMode = SLOPE_NODE_INSERT_APPEND,
                  uint32_t* pGUID = nullptr)
    {
        // The set has to exist already, as its counter numbers the new node. An unknown name
        // returns false before a command is made.
        const SlopeNodeSet* pSet = Nodes().FindSlopeNodeSet(V_String(setName));
        if (pSet == nullptr)
            return false;
        auto* pCmd = V_NewObject<PlaceSlopeNodeCmd>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), V_TERRAIN_LAYER_TOP, position, pSet->m_UniqueIDForNextNode, V_String(setName), insertMode);
        // Read before the command runs: Init has already fixed the GUID, and the command is not
        // touched again once the document has it. The caller therefore gets a GUID for a refused
        // place too and can check that no such node exists.
        if (pGUID != nullptr)
            *pGUID = pCmd->GetGUID();
        return Doc().ExecuteCommand(pCmd, false);
    }

    // Works for a command whose Init takes the document first; the remaining arguments are passed
    // on in the order Init expects. False means that the command was refused.
    template <typename Command, typename... Args> bool Run(Args&&... args)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, false);
    }

    // Goes by GUID because a name can occur in two sets. For a missing node it returns a
    // placeholder text, so a comparison fails instead of a null pointer being used.
    std::u16string NameOf(uint32_t guid)
    {
        const Editor_SlopeNode* pNode = Nodes().FindSlopeNode(guid);
        if (pNode == nullptr)
            return u"<none>";
        V_String name;
        pNode->GetName(name);
        return Text(name);
    }

    // Head to tail, which is the order of the chain. An unknown set gives an empty vector.
    std::vector<uint32_t> ChainGUIDs(const char16_t* setName)
    {
        std::vector<uint32_t> guids;
        const SlopeNodeSet* pSet = Nodes().FindSlopeNodeSet(V_String(setName));
        for (auto* hNode = pSet != nullptr ? pSet->m_Nodes.GetHeadNode() : nullptr; hNode; hNode = hNode->next)
            guids.push_back(hNode->element->GetGUID());
        return guids;
    }
};
} // namespace

TEST_F(SlopeNodeCommands, APlacedNodeComesBackUnderItsGUIDAndNameAndANewPlaceReusesAnUndoneName)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &first));
    EXPECT_EQ(NameOf(first), u"Ridge_0");
    Doc().Undo();
    EXPECT_EQ(Nodes().FindSlopeNode(first), nullptr);
    EXPECT_EQ(Nodes().FindItem(first), nullptr);
    // Undo takes the counter back from 1 to 0 along with the node, and the redo below raises it
    // again. Otherwise the next node would skip a number.
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge"))->m_UniqueIDForNextNode, 0u);
    Doc().Redo();
    EXPECT_EQ(NameOf(first), u"Ridge_0");
    EXPECT_NE(Nodes().FindItem(first), nullptr);
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge"))->m_UniqueIDForNextNode, 1u);

    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &second));
    // Two undos take the counter from 2 back to 0, so the next node placed is Ridge_0 again
    // although it is a different one.
    Doc().Undo();
    Doc().Undo();
    uint32_t third = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(30.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &third));
    EXPECT_EQ(NameOf(third), u"Ridge_0");
    EXPECT_EQ(Nodes().GetNumItems(), 1u);
    // A place on a taken position is not recorded.
    uint32_t refused = 0;
    // Only 0.5 from the node at x 30 and level with it in y. A new node has to be at least 1.0
    // away along one of the two axes.
    EXPECT_FALSE(PlaceCmd(u"Ridge", V_Vector(30.5f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &refused));
    EXPECT_EQ(Nodes().FindSlopeNode(refused), nullptr);
}

TEST_F(SlopeNodeCommands, UndoOfAPlaceRemovesThatNodeOnlyEvenBesideANodeOfTheSameName)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    uint32_t kept = 0, inserted = 0, undone = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &kept));
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(30.0f, 10.0f, 0.0f)));
    Select(u"Ridge_0");
    // Inserted after the selected Ridge_0, the node stands second in the chain but is named
    // Ridge_2, as the counter had reached 2.
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_AFTER, &inserted));
    // The set renamed and a new set of the old name: its first node is named as the kept one.
    ASSERT_TRUE(Top().RenameSlopeNodeSet(V_String(u"Crest"), V_String(u"Ridge")));
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 40.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &undone));
    EXPECT_EQ(NameOf(undone), u"Ridge_0");

    // Two nodes are called Ridge_0 at this point. An undo that looked its node up by name could
    // remove the wrong one, so the checks tell them apart by GUID.
    Doc().Undo();
    EXPECT_EQ(Nodes().FindSlopeNode(undone), nullptr);
    EXPECT_EQ(NameOf(kept), u"Ridge_0");
    EXPECT_EQ(ChainNames(u"Crest"), (std::vector<std::u16string>{u"Ridge_0", u"Ridge_2", u"Ridge_1"}));
    Doc().Undo(); // the rename and the new set are not in the history: the insertion is next
    EXPECT_EQ(Nodes().FindSlopeNode(inserted), nullptr);
    EXPECT_EQ(ChainNames(u"Crest"), (std::vector<std::u16string>{u"Ridge_0", u"Ridge_1"}));
    EXPECT_EQ(Nodes().GetNumItems(), 2u);
}

TEST_F(SlopeNodeCommands, ADeletedSetComesBackLastWithItsChainAndItsNodesPickable)
{
    StartSlopeLevel();
    for (const char16_t* name : {u"Ridge", u"Crest"})
        ASSERT_EQ(Top().AddSlopeNodeSet(V_String(name)), 2u);
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 10.0f, 0.0f)));
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(30.0f, 10.0f, 0.0f)));
    Select(u"Ridge_1");
    // Goes in before the selected Ridge_1. The chain is then Ridge_0, Ridge_2, Ridge_1 at x 10, 20
    // and 30, an order that cannot be rebuilt from the numbers in the names.
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_BEFORE));
    ASSERT_TRUE(PlaceCmd(u"Crest", V_Vector(10.0f, 30.0f, 0.0f)));
    const std::vector<uint32_t> chain = ChainGUIDs(u"Ridge");
    ASSERT_EQ(chain.size(), 3u);
    // A line straight down through the middle node at x 20, y 10, so a hit or a miss tells whether
    // that node can be picked.
    const V_Vector eye(20.0f, 10.0f, 20.0f);
    const V_Vector below(20.0f, 10.0f, -20.0f);

    ASSERT_TRUE(Run<DeleteSlopeNodeSetCmd>(Nodes().FindSlopeNodeSet(V_String(u"Ridge"))));
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge")), nullptr);
    EXPECT_EQ(Nodes().GetNumItems(), 1u);
    for (uint32_t guid : chain)
        EXPECT_EQ(Nodes().FindItem(guid), nullptr) << guid;
    EXPECT_FALSE(Nodes().SelectAt(eye, below, false, false));
    // No panel: the document's current set is still one that exists.
    EXPECT_EQ(Text(Doc().m_CurrentSlopeNodeSetName), u"Crest");

    Doc().Undo();
    ASSERT_EQ(Nodes().GetSlopeNodeSets().GetSize(), 2u);
    // Ridge was added before Crest, yet undo puts it at the end of the list and not back in its
    // old place.
    EXPECT_EQ(Text(Nodes().GetSlopeNodeSets().GetTailNode()->element->m_Name), u"Ridge");
    EXPECT_EQ(ChainGUIDs(u"Ridge"), chain);
    EXPECT_EQ(ChainNames(u"Ridge"), (std::vector<std::u16string>{u"Ridge_0", u"Ridge_2", u"Ridge_1"}));
    EXPECT_EQ(Nodes().GetNumItems(), 4u);
    EXPECT_TRUE(Nodes().SelectAt(eye, below, false, false));
    ASSERT_EQ(Nodes().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Nodes().GetSelectedItems().GetHeadNode()->element->GetGUID(), chain[1]);

    Doc().Redo();
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge")), nullptr);
    EXPECT_EQ(Nodes().GetNumItems(), 1u);
    // The undone node had been selected just before. Deleting it again must take it out of the
    // selection as well, or the selection would refer to a node that is gone.
    EXPECT_EQ(Nodes().GetSelectedItems().GetSize(), 0u);
}

TEST_F(SlopeNodeCommands, RenamesMovesAndChangesUndoToWhatTheyFound)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Taken")), 2u);
    uint32_t guid = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &guid));

    // An empty name and the name of another set are both refused. The arguments are the layer, the
    // old name and the new name.
    for (const char16_t* refused : {u"", u"Taken"})
        EXPECT_FALSE(Run<RenameSlopeNodeSetCmd>(V_TERRAIN_LAYER_TOP, V_String(u"Ridge"), V_String(refused)))
            << VorneTest::ToUtf8(refused);
    ASSERT_TRUE(Run<RenameSlopeNodeSetCmd>(V_TERRAIN_LAYER_TOP, V_String(u"Ridge"), V_String(u"Crest")));
    EXPECT_EQ(ChainNames(u"Crest"), (std::vector<std::u16string>{u"Ridge_0"}));
    Doc().Undo();
    EXPECT_NE(Nodes().FindSlopeNodeSet(V_String(u"Ridge")), nullptr);
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Crest")), nullptr);
    EXPECT_EQ(NameOf(guid), u"Ridge_0");

    // Held through the undos and redos that follow, which relies on moves and changes working on
    // this same object and not on a replacement.
    Editor_SlopeNode& node = *Nodes().FindSlopeNode(guid);
    const V_Vector from = node.GetPosition();
    const V_Vector to(14.0f, 12.0f, 3.0f);
    // The node is moved first and the command is run afterwards with both ends, so undo has a
    // start to return to that the node itself no longer knows.
    node.SetPosition(to);
    ASSERT_TRUE(Run<MoveSlopeNodeCommand>(guid, V_TERRAIN_LAYER_TOP, from, to));
    Doc().Undo();
    EXPECT_EQ(node.GetPosition().x, from.x);
    EXPECT_EQ(node.GetPosition().z, from.z);
    Doc().Redo();
    EXPECT_EQ(node.GetPosition().y, to.y);

    Editor_SlopeNode before;
    // The copy has to be taken before the width is altered: the command is given the earlier state
    // and the changed node, and undo goes back to the former.
    before.CopyFrom(node);
    const float oldWidth = node.m_Width;
    node.m_Width = 12.0f;
    ASSERT_TRUE(Run<ChangeSlopeNodeCmd>(&before, &node));
    Doc().Undo();
    EXPECT_EQ(node.m_Width, oldWidth);
    // Putting the old values back must not cost the node its model or its GUID.
    EXPECT_NE(node.GetModel(), nullptr);
    EXPECT_EQ(node.GetGUID(), guid);
    Doc().Redo();
    EXPECT_EQ(node.m_Width, 12.0f);
}

TEST_F(SlopeNodeCommands, ADragOfSelectedNodesIsOneEntryAndASecondDragUndoesToItsOwnStart)
{
    StartSlopeLevel();
    CMedDoc& doc = Doc();
    doc.m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    for (float x : {28.0f, 32.0f, 36.0f})
        ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(x, 32.0f, 0.0f)));
    // Starts from an empty selection, so exactly the three nodes selected next are dragged.
    Nodes().ClearSelection();
    for (const char16_t* name : {u"Ridge_0", u"Ridge_1", u"Ridge_2"})
        Nodes().SelectItem(FindNode(name));
    const auto positions = [this]
    {
        std::vector<V_Vector> at;
        for (const char16_t* name : {u"Ridge_0", u"Ridge_1", u"Ridge_2"})
            at.push_back(FindNode(name)->GetPosition());
        return at;
    };
    // The cursor stands on whole pixels: the pick points it gives lie within a fraction of a unit of the ones aimed at.
    const auto expectAt = [](const std::vector<V_Vector>& at, const std::vector<V_Vector>& expected)
    {
        ASSERT_EQ(at.size(), expected.size());
        for (size_t i = 0; i < at.size(); ++i)
        {
            EXPECT_NEAR(at[i].x, expected[i].x, 0.25f) << i;
            EXPECT_NEAR(at[i].y, expected[i].y, 0.25f) << i;
        }
    };
    // Grabbed at the middle node, the cursor moved in four ticks, released.
    const auto drag = [this](const V_Vector& from, const V_Vector& to)
    {
        // The cursor arrives with the button up, so the next tick is a fresh press on the node,
        // and the last tick releases it. In between each tick covers a quarter of the way: the
        // first drag passes y 33.5, 35 and 36.5 and ends at 38.
        Frame();
        Tick(ScreenOf(from), false);
        Tick(ScreenOf(from), true);
        for (int step = 1; step <= 4; ++step)
            Tick(ScreenOf(from + (to - from) * (static_cast<float>(step) / 4.0f)), true);
        Tick(ScreenOf(to), false);
    };
    const std::vector<V_Vector> start = positions();
    const CMedDoc::HistoryNode* pPlaced = doc.GetCurrentHistoryNode();
    drag(V_Vector(32.0f, 32.0f, 0.0f), V_Vector(32.0f, 38.0f, 0.0f));
    const CMedDoc::HistoryNode* pDragged = doc.GetCurrentHistoryNode();
    ASSERT_NE(pDragged, pPlaced);
    // The entry before the drag is the last place, so all the ticks of movement left a single
    // entry.
    EXPECT_EQ(pDragged->prev, pPlaced);
    EXPECT_EQ(Text(pDragged->element->m_Name), u"Move Slope Node");
    // Three nodes moved but two child commands: the entry itself accounts for one of the moves.
    EXPECT_EQ(pDragged->element->m_ChildCmds.GetSize(), 2u);
    std::vector<V_Vector> moved = start;
    for (V_Vector& at : moved)
        at.y += 6.0f;
    expectAt(positions(), moved);
    // Taken as they are and not as computed, since whole pixels leave the nodes slightly off the
    // aim. Undoing the second drag must return to these very values.
    const std::vector<V_Vector> afterFirst = positions();

    // Undo puts each node exactly where the drag found it.
    const auto expectExactly = [](const std::vector<V_Vector>& at, const std::vector<V_Vector>& expected)
    {
        ASSERT_EQ(at.size(), expected.size());
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_TRUE(at[i].x == expected[i].x && at[i].y == expected[i].y && at[i].z == expected[i].z) << i;
    };
    drag(V_Vector(32.0f, 38.0f, 0.0f), V_Vector(36.0f, 38.0f, 0.0f));
    doc.Undo();
    expectExactly(positions(), afterFirst);
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pDragged);
    doc.Undo();
    expectExactly(positions(), start);
}

TEST_F(SlopeNodeCommands, ABandOfNoMoreThanFivePixelsKeepsTheClick)
{
    StartSlopeLevel();
    Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    Frame();
    ExpectShortBandsAreClicks(4, m_View.m_SlopeNodeClick);
}

// The slope node tool places on every tick the button is down: a drag lays a chain in one history entry, each new
// node at least 1.0 from the others, and a button held still places one node.
TEST_F(SlopeNodeCommands, TheToolHeldStillPlacesOneNodeAndADragLaysAChainAsOneEntry)
{
    StartSlopeLevel();
    CMedDoc& doc = Doc();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    // Set directly on the document; with no current set the tool would show a message instead of
    // placing.
    doc.m_CurrentSlopeNodeSetName = u"Ridge";
    const auto stroke = [this](const std::vector<V_Vector>& points)
    {
        Frame();
        Tick(ScreenOf(points.front()), false);
        for (const V_Vector& point : points)
            Tick(ScreenOf(point), true);
        Tick(ScreenOf(points.back()), false);
    };
    const V_Vector still(20.0f, 32.0f, 0.0f);
    // Four ticks with the button down at one point. The first places the node and the others find
    // the position taken, so the entry has no child commands.
    stroke({still, still, still, still});
    EXPECT_EQ(ChainNames(u"Ridge"), (std::vector<std::u16string>{u"Ridge_0"}));
    const CMedDoc::HistoryNode* pStill = doc.GetCurrentHistoryNode();
    EXPECT_EQ(pStill->element->m_ChildCmds.GetSize(), 0u);

    std::vector<V_Vector> drag;
    // Steps of 0.5 give 21 points from 26 to 36, closer together than nodes may stand, so some
    // ticks of the drag place nothing.
    for (float x = 26.0f; x <= 36.0f; x += 0.5f)
        drag.emplace_back(x, 32.0f, 0.0f);
    stroke(drag);
    const std::vector<std::u16string> chain = ChainNames(u"Ridge");
    ASSERT_GE(chain.size(), 6u);
    const CMedDoc::HistoryNode* pDrag = doc.GetCurrentHistoryNode();
    ASSERT_NE(pDrag, pStill);
    EXPECT_EQ(pDrag->prev, pStill);
    // Two nodes of the chain have no child command: Ridge_0 belongs to the earlier stroke, and the
    // first node of the drag is the entry itself. A chain of 7 thus means 5 children.
    EXPECT_EQ(pDrag->element->m_ChildCmds.GetSize(), chain.size() - 2);
    // Starts at 2 so that both nodes compared come from the drag. A distance of 1.0 along one axis
    // is enough.
    for (size_t i = 2; i < chain.size(); ++i)
    {
        const V_Vector& a = FindNode(chain[i - 1].c_str())->GetPosition();
        const V_Vector& b = FindNode(chain[i].c_str())->GetPosition();
        EXPECT_TRUE(std::fabs(b.x - a.x) >= 1.0f || std::fabs(b.y - a.y) >= 1.0f) << i;
    }
    doc.Undo();
    EXPECT_EQ(ChainNames(u"Ridge"), (std::vector<std::u16string>{u"Ridge_0"}));
}

// Without a current set the tool asks for one once per press, however long the button stays down.
TEST_F(SlopeNodeCommands, TheToolWithoutASetAsksOncePerPress)
{
    StartSlopeLevel();
    Frame();
    const CPoint at = ScreenOf(V_Vector(30.0f, 32.0f, 0.0f));
    VorneTest::ExpectBox(u"ZYNEditor", u"Create a slope node set before attempting to create slope nodes.", IDOK,
                         MB_ICONSTOP);
    // The button is up on this tick, so the next one counts as a new press.
    Tick(CPoint(at.x + 1, at.y), false);
    for (int tick = 0; tick < 4; ++tick)
        Tick(at, true);
    Tick(at, false);
    // Four ticks with the button down, yet one message: it belongs to the press and not to the
    // tick.
    EXPECT_EQ(VorneTest::CountBoxes(u"ZYNEditor"), 1u);
    EXPECT_EQ(Nodes().GetNumItems(), 0u);
}
