// Slope nodes in their sets: where a node may stand in its chain, where a placed node joins the chain, how nodes
// are named, and how the sets of both layers go through a save and an open.

#include "SlopeNodeLevel.h"

#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/TerrainLayerControls.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Covers four sides of slope nodes: the spacing a chain demands, insertion next to a selected
// node, naming, and what a save, an open or an import of stored records brings back. The tests
// build chains through Place, which needs the set to exist already and goes through the manager,
// so sets are added first and their return value asserted. Insert modes depend on the manager's
// current selection, which makes the order of Select and Place part of each scenario. Chains are
// compared either as name lists or as SetState snapshots, whose vectors follow list order.
class SlopeNodes : public SlopeNodeLevel
{
};

// What the editor holds of one node or set, for comparing before and after a save.
struct NodeState
{
    std::u16string name;
    uint32_t guid;
    float width, angle;
    V_Vector position;
    uint32_t layer;
    // Floats are compared exactly: a width, angle or coordinate that a save rounded even slightly
    // counts as a difference.
    bool operator==(const NodeState& other) const
    {
        return name == other.name && guid == other.guid && width == other.width && angle == other.angle &&
               position.x == other.position.x && position.y == other.position.y && position.z == other.position.z &&
               layer == other.layer;
    }
};

// One set with its counter and its nodes in chain order. Comparing the vectors also compares that
// order, so two sets with the same nodes linked differently are unequal.
struct SetState
{
    std::u16string name;
    uint32_t nextNode, layer;
    std::vector<NodeState> nodes;
    bool operator==(const SetState& other) const
    {
        return name == other.name && nextNode == other.nextNode && layer == other.layer && nodes == other.nodes;
    }
};

// Walks the set list and each set's chain from the head, copying values only. The result holds no
// pointer into the manager and can still be compared after an open has replaced the sets.
std::vector<SetState> SetsOf(Editor_SlopeNodeManager& manager)
{
    std::vector<SetState> sets;
    for (auto* hSet = manager.GetSlopeNodeSets().GetHeadNode(); hSet; hSet = hSet->next)
    {
        const SlopeNodeSet& set = *hSet->element;
        SetState state{Text(set.m_Name), set.m_UniqueIDForNextNode, set.m_TerrainLayer, {}};
        for (auto* hNode = set.m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
        {
            const Editor_SlopeNode& node = *hNode->element;
            V_String name;
            node.GetName(name);
            state.nodes.push_back({Text(name), node.GetGUID(), node.m_Width, node.m_SlopeAngle, node.GetPosition(),
                                   node.GetTerrainLayer()});
        }
        sets.push_back(state);
    }
    return sets;
}
} // namespace

TEST_F(SlopeNodes, AChainRefusesANodeLessThanOneUnitFromAnotherOnEveryAxis)
{
    StartSlopeLevel();
    const V_Vector at(20.0f, 20.0f, 2.0f);
    // A place is refused only when all three distances are below 1. An offset of (0.99, 0.99, 1.0)
    // is accepted because the z distance alone reaches 1, while (0.99, 0.99, 0.99) is refused.
    const struct
    {
        V_Vector offset;
        bool accepted;
    } cases[] = {
        {V_Vector(0.99f, 0.99f, 0.99f), false}, {V_Vector(-0.99f, 0.5f, 0.0f), false},
        {V_Vector(1.0f, 0.0f, 0.0f), true},     {V_Vector(0.0f, -1.0f, 0.0f), true},
        {V_Vector(0.0f, 0.0f, 1.0f), true},     {V_Vector(0.99f, 0.99f, 1.0f), true},
    };
    // Each case gets a set of its own, Set0 to Set5, so the nodes of earlier cases at the same
    // spot do not count against it.
    uint32_t index = 0;
    for (const auto& c : cases)
    {
        V_String name;
        name.Format(u"Set%u", index++);
        ASSERT_EQ(Top().AddSlopeNodeSet(name), 2u);
        ASSERT_TRUE(Place(name, at));
        // The manager counts the nodes of all sets together, so the check is on the growth since
        // this point and not on a fixed number.
        const uint32_t items = Nodes().GetNumItems();
        EXPECT_EQ(Place(name, at + c.offset), c.accepted) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        EXPECT_EQ(Nodes().GetNumItems(), items + (c.accepted ? 1u : 0u));
        EXPECT_EQ(Nodes().FindSlopeNodeSet(name)->m_Nodes.GetSize(), c.accepted ? 2u : 1u);
    }
    // Every set above holds a node at the same place.
    EXPECT_EQ(Nodes().GetNumItems(), 6u + 4u);
}

TEST_F(SlopeNodes, APlacedNodeJoinsTheChainBeforeOrAfterTheSelectedNodeOfItsSet)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Other")), 2u);
    const V_String ridge(u"Ridge");
    // The trailing names come from the set's counter, which follows the order of placing and not
    // the position in the chain.
    ASSERT_TRUE(Place(ridge, V_Vector(10.0f, 10.0f, 0.0f))); // Ridge_0
    ASSERT_TRUE(Place(ridge, V_Vector(30.0f, 10.0f, 0.0f))); // Ridge_1
    Select(u"Ridge_0");
    ASSERT_TRUE(Place(ridge, V_Vector(20.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_AFTER)); // Ridge_2
    // After the node that was itself inserted, whose GUID is not next to its neighbours'.
    Select(u"Ridge_2");
    ASSERT_TRUE(Place(ridge, V_Vector(25.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_AFTER)); // Ridge_3
    Select(u"Ridge_0");
    ASSERT_TRUE(Place(ridge, V_Vector(5.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_BEFORE)); // Ridge_4
    // A selected node of another set leaves the insert mode nothing to insert next to: the node is appended.
    ASSERT_TRUE(Place(V_String(u"Other"), V_Vector(50.0f, 50.0f, 0.0f))); // Other_0
    Select(u"Other_0");
    ASSERT_TRUE(Place(ridge, V_Vector(40.0f, 10.0f, 0.0f), SLOPE_NODE_INSERT_BEFORE)); // Ridge_5
    // The chain grows as 0 1, then 0 2 1, then 0 2 3 1, then 4 0 2 3 1, and Ridge_5 goes to the
    // end because the selected node belongs to Other.
    EXPECT_EQ(ChainNames(u"Ridge"),
              (std::vector<std::u16string>{u"Ridge_4", u"Ridge_0", u"Ridge_2", u"Ridge_3", u"Ridge_1", u"Ridge_5"}));
    // A refused insertion leaves the chain as it was.
    Select(u"Ridge_2");
    // Half a unit from Ridge_2 at x 20, with the same y and z, so the spacing rule refuses it.
    EXPECT_FALSE(Place(ridge, V_Vector(20.5f, 10.0f, 0.0f), SLOPE_NODE_INSERT_AFTER));
    EXPECT_EQ(ChainNames(u"Ridge").size(), 6u);
}

TEST_F(SlopeNodes, NodesKeepTheNamesTheirSetGaveThemAndSetsAreFoundByTheExactName)
{
    StartSlopeLevel();
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_TRUE(Place(V_String(u"Ridge"), V_Vector(10.0f, 10.0f, 0.0f)));
    ASSERT_TRUE(Place(V_String(u"Ridge"), V_Vector(20.0f, 10.0f, 0.0f)));
    // A different letter case, a trailing space and a missing last letter must each fail to find
    // the set.
    for (const char16_t* near : {u"RIDGE", u"Ridge ", u"Ridg", u""})
        EXPECT_EQ(Nodes().FindSlopeNodeSet(V_String(near)), nullptr) << VorneTest::ToUtf8(near);
    // The new name comes first and the present one second.
    ASSERT_TRUE(Top().RenameSlopeNodeSet(V_String(u"Crest"), V_String(u"Ridge")));
    ASSERT_TRUE(Place(V_String(u"Crest"), V_Vector(30.0f, 10.0f, 0.0f)));
    // A rename leaves the existing nodes' names and the counter alone: the third node takes the
    // new prefix but number 2, not 0.
    EXPECT_EQ(ChainNames(u"Crest"), (std::vector<std::u16string>{u"Ridge_0", u"Ridge_1", u"Crest_2"}));
    // The node takes the document's slope settings of the moment.
    const Editor_SlopeNode* pLast = Nodes().FindSlopeNodeSet(V_String(u"Crest"))->m_Nodes.GetTailNode()->element;
    EXPECT_EQ(pLast->m_Width, Doc().m_SlopeWidth);
    EXPECT_EQ(pLast->m_SlopeAngle, Doc().m_SlopeAngle);
    EXPECT_EQ(pLast->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
}

TEST_F(SlopeNodes, TheSetsOfBothLayersComeBackFromASaveWithEveryNode)
{
    StartSlopeLevel();
    CMedDoc& doc = Doc();
    // The bottom layer has to exist before its Editor_Terrain can be fetched and given a set.
    ASSERT_TRUE(TerrainLayerControls::NewBottomLayer(doc, 0, 0, -30));
    Editor_Terrain& bottom = *doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ridge")), 2u);
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ledge")), 2u);
    ASSERT_EQ(bottom.AddSlopeNodeSet(V_String(u"Gully")), 2u);
    // The settings change between the first two nodes, so a save that stored one width or angle
    // for the whole set would show.
    doc.m_SlopeWidth = 8.0f;
    doc.m_SlopeAngle = 0.2f;
    ASSERT_TRUE(Place(V_String(u"Ridge"), V_Vector(10.0f, 10.0f, 1.5f)));
    doc.m_SlopeWidth = 3.0f;
    doc.m_SlopeAngle = -0.35f;
    ASSERT_TRUE(Place(V_String(u"Ridge"), V_Vector(30.0f, 12.0f, 4.0f)));
    // Inserting in the middle makes the chain Ridge_0, Ridge_2, Ridge_1, so an open that restored
    // the nodes by GUID or by name would not match.
    Select(u"Ridge_0");
    ASSERT_TRUE(Place(V_String(u"Ridge"), V_Vector(20.0f, 11.0f, 2.0f), SLOPE_NODE_INSERT_AFTER));
    ASSERT_TRUE(Place(V_String(u"Gully"), V_Vector(15.0f, 40.0f, -31.0f), SLOPE_NODE_INSERT_APPEND, &bottom));
    ASSERT_TRUE(Place(V_String(u"Gully"), V_Vector(35.0f, 40.0f, -25.0f), SLOPE_NODE_INSERT_APPEND, &bottom));
    const std::vector<SetState> top = SetsOf(Nodes());
    const std::vector<SetState> below = SetsOf(bottom.GetSlopeNodeManager());
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(below.size(), 1u);

    doc.m_LevelSystem.m_MapName = u"Slopes";
    // The second round saves what the first open built, and both are held against the state from
    // before any save.
    for (const char16_t* file : {u"slopes-1.hvm", u"slopes-2.hvm"})
    {
        // A name from the bottom layer is put here before each round, so finding Ridge afterwards
        // proves that the open chose it.
        doc.m_CurrentSlopeNodeSetName = u"Gully";
        ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(file).c_str()));
        ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(file).c_str()));
        EXPECT_EQ(SetsOf(Nodes()), top);
        // Fetched again after every open instead of using the reference taken before the save.
        Editor_Terrain* pBottom = doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM);
        ASSERT_NE(pBottom, nullptr);
        EXPECT_EQ(SetsOf(pBottom->GetSlopeNodeManager()), below);
        // The top layer's first set is the current one after an open.
        EXPECT_EQ(Text(doc.m_CurrentSlopeNodeSetName), u"Ridge");
        // Every node is known to its manager and can be picked again.
        EXPECT_EQ(Nodes().GetNumItems(), 3u);
        EXPECT_EQ(pBottom->GetSlopeNodeManager().GetNumItems(), 2u);
        // The second node of the chain is the inserted Ridge_2, looked up by the GUID it had
        // before the save.
        EXPECT_NE(Nodes().FindItem(top[0].nodes[1].guid), nullptr);
    }
}

TEST_F(SlopeNodes, AnOpenRebuildsStoredSetsAsTheyCanStand)
{
    StartSlopeLevel();
    CMedDoc& doc = Doc();
    Level& level = doc.m_LevelSystem;
    V_Pool<V_String> pool(4, 4);
    for (const char16_t* name : {u"Ridge", u"Ridge_0", u"Ridge_1", u"Ridge_2", u"Lost", u"Lost_0"})
        pool.Add(V_String(name), false);
    V_StringTable& table = level.m_StringTable;
    table = pool;
    // Gives the index of a name in the level's string table. It must run after the table is
    // filled: a name not found fails the test and yields V_MAX_ULONG.
    const auto nameID = [&table](const char16_t* name)
    {
        uint32_t index = V_MAX_ULONG;
        EXPECT_TRUE(table.Find(V_String(name), index));
        return index;
    };
    const auto node = [&](const char16_t* name, const V_Vector& position, uint32_t guid, uint32_t layer)
    {
        SlopeNodeData record;
        record.m_NameID = nameID(name);
        record.m_SlopeWidth = 4.0f;
        record.m_SlopeAngle = 0.1f;
        record.m_Position = position;
        record.m_GUID = guid;
        record.m_TerrainLayer = layer;
        return record;
    };
    // A set of the top layer with a node without GUID and one standing on another; a set of the same name; a set
    // of the bottom layer, which this level does not have.
    level.m_NumSlopeNodeSets = 3;
    // The array and its count belong together. The import is expected to reset both, so nothing
    // here frees the array.
    level.m_pSlopeNodeSetData = V_NewArray<SlopeNodeSetData>(3, u"" __FILE__, __LINE__);
    SlopeNodeSetData* pSets = level.m_pSlopeNodeSetData;
    pSets[0].m_NameID = nameID(u"Ridge");
    pSets[0].m_UniqueIDForNextNode = 3;
    pSets[0].m_NodeList.AddTail(node(u"Ridge_0", V_Vector(10.0f, 10.0f, 0.0f), 500, 0));
    // Half a unit from Ridge_0 on every axis, which Place would refuse, yet a stored node is
    // expected to stay. V_MAX_ULONG stands for no GUID.
    pSets[0].m_NodeList.AddTail(node(u"Ridge_1", V_Vector(10.5f, 10.5f, 0.5f), V_MAX_ULONG, 0));
    pSets[0].m_NodeList.AddTail(node(u"Ridge_2", V_Vector(20.0f, 10.0f, 0.0f), 502, 0));
    pSets[1].m_NameID = nameID(u"Ridge");
    pSets[2].m_NameID = nameID(u"Lost");
    pSets[2].m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    pSets[2].m_NodeList.AddTail(node(u"Lost_0", V_Vector(10.0f, 10.0f, -30.0f), 600, 1));
    // Read before the import, because the node without a GUID is to be given one from this
    // counter.
    const uint32_t guidBefore = doc.m_NextGUID;
    doc.ImportSlopeNodeSets();

    EXPECT_EQ(level.m_NumSlopeNodeSets, 0u);
    EXPECT_EQ(level.m_pSlopeNodeSetData, nullptr);
    const std::vector<SetState> sets = SetsOf(Nodes());
    // Lost is dropped together with its node, and the second Ridge stays under a changed name.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, u"Ridge");
    EXPECT_EQ(sets[0].nextNode, 3u);
    EXPECT_EQ(sets[1].name, u"RidgeRidge");
    ASSERT_EQ(sets[0].nodes.size(), 3u);
    EXPECT_EQ(sets[0].nodes[0].guid, 500u);
    EXPECT_EQ(sets[0].nodes[1].guid, guidBefore + 1);
    EXPECT_EQ(sets[0].nodes[1].name, u"Ridge_1");
    EXPECT_EQ(sets[0].nodes[2].guid, 502u);
    EXPECT_EQ(Nodes().GetNumItems(), 3u);
    EXPECT_EQ(Text(doc.m_CurrentSlopeNodeSetName), u"Ridge");
}
