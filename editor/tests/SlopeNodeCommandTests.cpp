// The slope node commands through the document's history: placing keeps identity and names over undo and redo,
// undo of a place removes that node only, a deleted set comes back whole, renames and moves undo exactly.

#include "SlopeNodeLevel.h"

#include "editor/terrain/ChangeSlopeNodeCmd.h"
#include "editor/terrain/DeleteSlopeNodeSetCmd.h"
#include "editor/terrain/MoveSlopeNodeCommand.h"
#include "editor/terrain/PlaceSlopeNodeCmd.h"
#include "editor/terrain/RenameSlopeNodeSetCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
class SlopeNodeCommands : public SlopeNodeLevel
{
protected:
    // The place command as the view makes it: the set's counter of the moment, recorded only when it placed.
    bool PlaceCmd(const char16_t* setName, const V_Vector& position, uint32_t insertMode = SLOPE_NODE_INSERT_APPEND,
                  uint32_t* pGUID = nullptr)
    {
        const SlopeNodeSet* pSet = Nodes().FindSlopeNodeSet(V_String(setName));
        if (pSet == nullptr)
            return false;
        auto* pCmd = V_NewObject<PlaceSlopeNodeCmd>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), V_TERRAIN_LAYER_TOP, position, pSet->m_UniqueIDForNextNode, V_String(setName), insertMode);
        if (pGUID != nullptr)
            *pGUID = pCmd->GetGUID();
        return Doc().ExecuteCommand(pCmd, false);
    }

    template <typename Command, typename... Args> bool Run(Args&&... args)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, false);
    }

    std::u16string NameOf(uint32_t guid)
    {
        const Editor_SlopeNode* pNode = Nodes().FindSlopeNode(guid);
        if (pNode == nullptr)
            return u"<none>";
        V_String name;
        pNode->GetName(name);
        return Text(name);
    }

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
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge"))->m_UniqueIDForNextNode, 0u);
    Doc().Redo();
    EXPECT_EQ(NameOf(first), u"Ridge_0");
    EXPECT_NE(Nodes().FindItem(first), nullptr);
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Ridge"))->m_UniqueIDForNextNode, 1u);

    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &second));
    Doc().Undo();
    Doc().Undo();
    uint32_t third = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(30.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &third));
    EXPECT_EQ(NameOf(third), u"Ridge_0");
    EXPECT_EQ(Nodes().GetNumItems(), 1u);
    // A place on a taken position is not recorded.
    uint32_t refused = 0;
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
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_AFTER, &inserted));
    // The set renamed and a new set of the old name: its first node is named as the kept one.
    ASSERT_TRUE(Top().RenameSlopeNodeSet(V_String(u"Crest"), V_String(u"Ridge")));
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 40.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &undone));
    EXPECT_EQ(NameOf(undone), u"Ridge_0");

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
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_BEFORE));
    ASSERT_TRUE(PlaceCmd(u"Crest", V_Vector(10.0f, 30.0f, 0.0f)));
    const std::vector<uint32_t> chain = ChainGUIDs(u"Ridge");
    ASSERT_EQ(chain.size(), 3u);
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
    EXPECT_EQ(Nodes().GetSelectedItems().GetSize(), 0u);
}

TEST_F(SlopeNodeCommands, RenamesMovesAndChangesUndoToWhatTheyFound)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Taken")), 2u);
    uint32_t guid = 0;
    ASSERT_TRUE(PlaceCmd(u"Ridge", V_Vector(10.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_APPEND, &guid));

    for (const char16_t* refused : {u"", u"Taken"})
        EXPECT_FALSE(Run<RenameSlopeNodeSetCmd>(V_TERRAIN_LAYER_TOP, V_String(u"Ridge"), V_String(refused)))
            << VorneTest::ToUtf8(refused);
    ASSERT_TRUE(Run<RenameSlopeNodeSetCmd>(V_TERRAIN_LAYER_TOP, V_String(u"Ridge"), V_String(u"Crest")));
    EXPECT_EQ(ChainNames(u"Crest"), (std::vector<std::u16string>{u"Ridge_0"}));
    Doc().Undo();
    EXPECT_NE(Nodes().FindSlopeNodeSet(V_String(u"Ridge")), nullptr);
    EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(u"Crest")), nullptr);
    EXPECT_EQ(NameOf(guid), u"Ridge_0");

    Editor_SlopeNode& node = *Nodes().FindSlopeNode(guid);
    const V_Vector from = node.GetPosition();
    const V_Vector to(14.0f, 12.0f, 3.0f);
    node.SetPosition(to);
    ASSERT_TRUE(Run<MoveSlopeNodeCommand>(guid, V_TERRAIN_LAYER_TOP, from, to));
    Doc().Undo();
    EXPECT_EQ(node.GetPosition().x, from.x);
    EXPECT_EQ(node.GetPosition().z, from.z);
    Doc().Redo();
    EXPECT_EQ(node.GetPosition().y, to.y);

    Editor_SlopeNode before;
    before.CopyFrom(node);
    const float oldWidth = node.m_Width;
    node.m_Width = 12.0f;
    ASSERT_TRUE(Run<ChangeSlopeNodeCmd>(&before, &node));
    Doc().Undo();
    EXPECT_EQ(node.m_Width, oldWidth);
    EXPECT_NE(node.GetModel(), nullptr);
    EXPECT_EQ(node.GetGUID(), guid);
    Doc().Redo();
    EXPECT_EQ(node.m_Width, 12.0f);
}
