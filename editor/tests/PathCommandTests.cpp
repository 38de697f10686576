/*
 * Runs the editor commands that place, rename, delete, move and drag camera paths, unit movement
 * paths and their nodes, and checks what each leaves after execute, undo and redo. A traits struct
 * gives both kinds of path one set of command names, so the typed tests are written once and run
 * for both. They compare the script names in the manager's lists and in a path's own node list,
 * whether a name is in use in the pool, and node positions. Steps build on one another: numbers
 * and history entries left by one step are what the next relies on. Tests for camera paths alone
 * follow at the end.
 */
#include "PathTestHelpers.h"
#include "ViewedGround.h"

#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/UnitMovementPathCommands.h"

#include "V_Standard/system/V_Trace.h"

#include <string>
#include <type_traits>
#include <vector>

using namespace MedTest;

namespace
{
using Names = std::vector<std::u16string>;

// The commands of one kind of path under the names the tests use.
template <typename K> struct Commands;
// The two specializations must offer the same members, since the fixture and the typed tests use
// them without knowing the kind. A third kind of path would need its own specialization here and
// an entry in Kinds.
template <> struct Commands<CameraPathKind>
{
    using PlacePath = PlaceCameraPathCmd;
    using RenamePath = ChangeCameraPathScriptNameCmd;
    using DeletePath = DeleteCameraPathCmd;
    using PlaceNode = PlaceCameraPathNodeCmd;
    using RenameNode = ChangeCameraPathNodeScriptNameCmd;
    using MoveNode = MoveCameraPathNodeCmd;
    using Drag = DragAndDropCameraPathNodeCommand;
    using DeleteNode = DeleteCameraPathNodeCmd;
    static constexpr const char16_t* kPath = u"Camera Path";
    static constexpr const char16_t* kNode = u"CPNode";
    // The x goes into both the eye and the second point, so a test can tell from either one which
    // placement a node came from.
    static CameraPathKind::Place At(float x) { return {V_Vector(x, 0.0f, 8.0f), V_Vector(x, 10.0f, 0.0f)}; }
    static V_Vector Where(const Editor_CameraPathNode& node) { return node.m_Eye; }
};
template <> struct Commands<UnitMovementPathKind>
{
    using PlacePath = PlaceUnitMovementPathCommand;
    using RenamePath = ChangeUnitMovementPathScriptNameCommand;
    using DeletePath = DeleteUnitMovementPathCommand;
    using PlaceNode = PlaceUnitMovementPathNodeCommand;
    using RenameNode = RenameUnitMovementPathNodeCommand;
    using MoveNode = MoveUnitMovementPathNodeCommand;
    using Drag = DragAndDropUnitMovementPathNodeCommand;
    using DeleteNode = DeleteUnitMovementPathNodeCommand;
    static constexpr const char16_t* kPath = u"Unit Movement Path";
    static constexpr const char16_t* kNode = u"UMNode";
    // A movement node's place is a single vector, where a camera node's is a pair; callers pass
    // the result of At on without looking inside it.
    static V_Vector At(float x) { return V_Vector(x, 0.0f, 8.0f); }
    static V_Vector Where(const Editor_UnitMovementPathNode& node) { return node.m_Position; }
};

// K supplies the path, node and manager types, and Commands<K> the commands to run on them. Tests
// hold script names and look the live path or node up when they need it.
template <typename K> class PathCommandScript : public ViewedGround
{
protected:
    using C = Commands<K>;
    using Path = typename K::Path;
    using Node = typename K::Node;

    void SetUp() override
    {
        ViewedGround::SetUp();
        GiveViewedGround();
    }

    typename K::Manager& Manager() { return K::GetManager(Doc()); }
    // The number is written as one character counted up from '0', so n must stay within 0 to 9.
    // NodeName has the same limit.
    static std::u16string PathName(int n) { return std::u16string(C::kPath) + u" " + std::u16string(1, u'0' + n); }
    static std::u16string NodeName(int n) { return std::u16string(C::kNode) + u" " + std::u16string(1, u'0' + n); }
    // The name must belong to a listed path. The expectation only records a failure and names the
    // path; it does not stop the function, and the pointer is dereferenced next.
    Path& LivePath(const std::u16string& name)
    {
        Path* pPath = Manager().FindPathByName(V_String(name.c_str()));
        EXPECT_NE(pPath, nullptr) << VorneTest::ToUtf8(name);
        return *pPath;
    }
    Node& LiveNode(const std::u16string& name) { return *Manager().FindNodeByName(V_String(name.c_str())); }
    Names PathNames() { return ScriptNames(Manager().GetPathList()); }
    Names NodesOf(const std::u16string& path) { return ScriptNames(LivePath(path).m_NodeList); }
    bool Pooled(const std::u16string& name) { return ViewedGround::Pooled(name.c_str()); }

    bool PlacePath() { return Run<typename C::PlacePath>(); }
    bool AppendNode(const std::u16string& path, float x)
    {
        return Run<typename C::PlaceNode>(C::At(x), V_String(path.c_str()));
    }
    // A path of the given number of nodes, each one unit further along x.
    std::u16string PathWithNodes(int count)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(PlacePath());
        // The list is kept by name, so its tail is the new path only if the new name sorts last.
        // That holds while paths are numbered upwards without gaps; after a deletion the new path
        // could take a lower number and stand further forward.
        const std::u16string path = Text(Manager().GetPathList().GetTailNode()->element->m_ScriptName);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(AppendNode(path, static_cast<float>(i)));
        return path;
    }
    bool DeleteNode(const std::u16string& node, const std::u16string& path)
    {
        return Run<typename C::DeleteNode>(LiveNode(node), V_String(path.c_str()));
    }
    // The last two names are the node's predecessors before and after the drag. An empty one
    // stands for the front of the path, and the old one is what undo puts the node back behind.
    bool Drag(const std::u16string& node, const std::u16string& from, const std::u16string& to,
              const std::u16string& oldAfter, const std::u16string& newAfter)
    {
        return Run<typename C::Drag>(V_String(node.c_str()), V_String(from.c_str()), V_String(to.c_str()),
                                     V_String(oldAfter.c_str()), V_String(newAfter.c_str()));
    }
    // Returns the history entry itself, so tests can compare its address to see whether a command
    // was recorded.
    UndoableCmd& Current() { return *Doc().GetCurrentHistoryNode()->element; }
};

using Kinds = ::testing::Types<CameraPathKind, UnitMovementPathKind>;
// Each TYPED_TEST below is instantiated once per entry in Kinds. The fixture is then a dependent
// base class, which is why its members are reached through this-> and its templates through
// this->template.
TYPED_TEST_SUITE(PathCommandScript, Kinds);
} // namespace

TYPED_TEST(PathCommandScript, NewPathsAndNodesTakeTheSmallestFreeNumberThroughUndoAndRedo)
{
    using C = typename TestFixture::C;
    ASSERT_TRUE(this->PlacePath());
    ASSERT_TRUE(this->PlacePath());
    EXPECT_EQ(this->PathNames(), (Names{this->PathName(0), this->PathName(1)}));
    // Frees number 0 while 1 stays taken, so the next placement has to fill the gap instead of
    // going on to 2.
    ASSERT_TRUE(this->template Run<typename C::DeletePath>(this->LivePath(this->PathName(0))));
    EXPECT_FALSE(this->Pooled(this->PathName(0)));

    ASSERT_TRUE(this->PlacePath());
    EXPECT_EQ(this->PathNames(), (Names{this->PathName(0), this->PathName(1)}));
    // Takes back only the latest placement. The deletion before it stands, so path 1 is left alone
    // and the name with 0 is free again.
    this->Doc().Undo();
    EXPECT_EQ(this->PathNames(), (Names{this->PathName(1)}));
    EXPECT_FALSE(this->Pooled(this->PathName(0)));
    this->Doc().Redo();
    EXPECT_EQ(this->PathNames(), (Names{this->PathName(0), this->PathName(1)}));
    EXPECT_TRUE(this->Pooled(this->PathName(0)));

    // Node names count over every path: with 0, 1 and 3 taken the next is 2.
    for (float x : {0.0f, 1.0f, 2.0f})
        ASSERT_TRUE(this->AppendNode(this->PathName(1), x));
    // Nodes 0 to 2 went to path 1, so this first node of path 0 gets number 3.
    ASSERT_TRUE(this->AppendNode(this->PathName(0), 3.0f));
    ASSERT_TRUE(this->DeleteNode(this->NodeName(2), this->PathName(1)));
    ASSERT_TRUE(this->AppendNode(this->PathName(0), 4.0f));
    // A path keeps its nodes in the order they were appended, not by number: 3 was added before
    // the gap at 2 was filled.
    EXPECT_EQ(this->NodesOf(this->PathName(0)), (Names{this->NodeName(3), this->NodeName(2)}));
    EXPECT_EQ(this->NodesOf(this->PathName(1)), (Names{this->NodeName(0), this->NodeName(1)}));
    this->Doc().Undo();
    EXPECT_EQ(this->NodesOf(this->PathName(0)), (Names{this->NodeName(3)}));
    EXPECT_EQ(this->Manager().FindNodeByName(V_String(this->NodeName(2).c_str())), nullptr);
    EXPECT_FALSE(this->Pooled(this->NodeName(2)));
    this->Doc().Redo();
    EXPECT_EQ(this->NodesOf(this->PathName(0)), (Names{this->NodeName(3), this->NodeName(2)}));
    // The deleted node 2 stood at x 2 and its successor was placed at x 4, so 4 shows that redo
    // brought back the right one.
    EXPECT_EQ(C::Where(this->LiveNode(this->NodeName(2))).x, 4.0f);
}

TYPED_TEST(PathCommandScript, DeletionsComeBackInTheirPlacesUnderTheirNames)
{
    using C = typename TestFixture::C;
    const std::u16string path = this->PathWithNodes(3);
    const Names all{this->NodeName(0), this->NodeName(1), this->NodeName(2)};

    // The first node returns to the front.
    ASSERT_TRUE(this->DeleteNode(this->NodeName(0), path));
    EXPECT_EQ(this->NodesOf(path), (Names{this->NodeName(1), this->NodeName(2)}));
    EXPECT_FALSE(this->Pooled(this->NodeName(0)));
    this->Doc().Undo();
    EXPECT_EQ(this->NodesOf(path), all);
    EXPECT_TRUE(this->Pooled(this->NodeName(0)));
    EXPECT_EQ(C::Where(this->LiveNode(this->NodeName(0))).x, 0.0f);

    // A whole path, its nodes in order under their names.
    ASSERT_TRUE(this->template Run<typename C::DeletePath>(this->LivePath(path)));
    // Deleting a path also takes its nodes out of the manager and frees their names.
    EXPECT_TRUE(this->PathNames().empty());
    EXPECT_EQ(this->Manager().GetNodeList().GetSize(), 0u);
    for (const std::u16string& name : all)
        EXPECT_FALSE(this->Pooled(name));
    EXPECT_FALSE(this->Pooled(path));
    this->Doc().Undo();
    EXPECT_EQ(this->PathNames(), (Names{path}));
    EXPECT_EQ(this->NodesOf(path), all);
    EXPECT_EQ(ScriptNames(this->Manager().GetNodeList()), all);
    EXPECT_TRUE(this->Pooled(path));
    for (const std::u16string& name : all)
        EXPECT_TRUE(this->Pooled(name));
    this->Doc().Redo();
    EXPECT_TRUE(this->PathNames().empty());
    // Brings the path and its three nodes back, as the next part needs them all.
    this->Doc().Undo();

    // The undo of a deletion whose predecessor has gone since (run outside the history's order) appends the node
    // and says so.
    auto* pDeleteMiddle = V_NewObject<typename C::DeleteNode>(V_THIS_FILE, __LINE__);
    // Set up and executed while node 0 is still there, so the predecessor this deletion has to go
    // back behind is node 0.
    pDeleteMiddle->Init(&this->Doc(), this->LiveNode(this->NodeName(1)), V_String(path.c_str()));
    auto* pDeleteFirst = V_NewObject<typename C::DeleteNode>(V_THIS_FILE, __LINE__);
    pDeleteFirst->Init(&this->Doc(), this->LiveNode(this->NodeName(0)), V_String(path.c_str()));
    ASSERT_TRUE(pDeleteMiddle->Execute());
    ASSERT_TRUE(pDeleteFirst->Execute());
    // Only node 2 is left, and node 0 is gone, so node 1 lands behind node 2 instead of before it.
    ASSERT_TRUE(pDeleteMiddle->UnExecute());
    EXPECT_EQ(this->NodesOf(path), (Names{this->NodeName(2), this->NodeName(1)}));
    const std::u16string line = V_Trace::GetLineText();
    EXPECT_NE(line.find(u"couldn't find node to insert after when undoing"), std::u16string::npos) << VorneTest::ToUtf8(line);
    // These two were executed directly and never handed to the document's history, so the test
    // deletes them itself.
    V_DeleteObject(pDeleteMiddle);
    V_DeleteObject(pDeleteFirst);
}

TYPED_TEST(PathCommandScript, RenamesSortAgainAndTheirUndoSortsBack)
{
    using C = typename TestFixture::C;
    const std::u16string first = this->PathWithNodes(2);
    // An empty path numbered 1. Renaming the first to a name that sorts behind it must swap the
    // two in the list.
    const std::u16string second = this->PathWithNodes(0);
    ASSERT_TRUE(this->template Run<typename C::RenamePath>(this->LivePath(first), V_String(u"Zebra")));
    EXPECT_EQ(this->PathNames(), (Names{second, u"Zebra"}));
    EXPECT_FALSE(this->Pooled(first));
    EXPECT_TRUE(this->Pooled(u"Zebra"));
    EXPECT_EQ(this->NodesOf(u"Zebra").size(), 2u);
    this->Doc().Undo();
    EXPECT_EQ(this->PathNames(), (Names{first, second}));
    EXPECT_TRUE(this->Pooled(first));
    EXPECT_FALSE(this->Pooled(u"Zebra"));

    // The same name can be used again here because undoing the path's rename released it.
    ASSERT_TRUE(this->template Run<typename C::RenameNode>(this->LiveNode(this->NodeName(0)), V_String(u"Zebra")));
    EXPECT_EQ(ScriptNames(this->Manager().GetNodeList()), (Names{this->NodeName(1), u"Zebra"}));
    // The path keeps its order; only the manager's list is by name.
    EXPECT_EQ(this->NodesOf(first), (Names{u"Zebra", this->NodeName(1)}));
    this->Doc().Undo();
    EXPECT_EQ(ScriptNames(this->Manager().GetNodeList()), (Names{this->NodeName(0), this->NodeName(1)}));
    EXPECT_TRUE(this->Pooled(this->NodeName(0)));
}

TYPED_TEST(PathCommandScript, DragsAndMovesUndo)
{
    using C = typename TestFixture::C;
    const std::u16string a = this->PathWithNodes(3);
    // Its only node is number 3, as the first path holds 0 to 2.
    const std::u16string b = this->PathWithNodes(1);
    const Names aNodes{this->NodeName(0), this->NodeName(1), this->NodeName(2)};

    // Within one path to the front, then back after its old predecessor.
    ASSERT_TRUE(this->Drag(this->NodeName(2), a, a, this->NodeName(1), u""));
    EXPECT_EQ(this->NodesOf(a), (Names{this->NodeName(2), this->NodeName(0), this->NodeName(1)}));
    // A drag is recorded without a name and with icon index 0.
    EXPECT_TRUE(this->Current().m_Name.IsEmpty());
    EXPECT_EQ(this->Current().m_IconIndex, 0);
    this->Doc().Undo();
    EXPECT_EQ(this->NodesOf(a), aNodes);

    // To another path, after its node.
    ASSERT_TRUE(this->Drag(this->NodeName(0), a, b, u"", this->NodeName(3)));
    EXPECT_EQ(this->NodesOf(a), (Names{this->NodeName(1), this->NodeName(2)}));
    EXPECT_EQ(this->NodesOf(b), (Names{this->NodeName(3), this->NodeName(0)}));
    this->Doc().Undo();
    EXPECT_EQ(this->NodesOf(a), aNodes);
    EXPECT_EQ(this->NodesOf(b), (Names{this->NodeName(3)}));

    // In space.
    typename TestFixture::Node& node = this->LiveNode(this->NodeName(1));
    // The old place must match where the node stands, since undo goes back to it: node 1 was
    // appended at x 1.
    ASSERT_TRUE(this->template Run<typename C::MoveNode>(node, V_String(a.c_str()), C::At(1.0f), C::At(-6.0f)));
    EXPECT_EQ(C::Where(node).x, -6.0f);
    this->Doc().Undo();
    EXPECT_EQ(C::Where(node).x, 1.0f);
    this->Doc().Redo();
    EXPECT_EQ(C::Where(node).x, -6.0f);
}

TYPED_TEST(PathCommandScript, ACommandThatCannotRunIsNotRecordedAndLeavesNoName)
{
    using Path = typename TestFixture::Path;
    // A path listed under the next free name without its name in use: the new path is refused.
    Path* pStray = V_NewObject<Path>(V_THIS_FILE, __LINE__);
    // The name is set straight on the path, past the commands that would mark it as used, so the
    // pool still counts it as free.
    pStray->m_ScriptName = this->PathName(0).c_str();
    ASSERT_TRUE(this->Manager().AddPath(pStray));
    // Taken after the stray path is added and before either refused command, so an unchanged
    // address means neither was recorded.
    UndoableCmd* pBefore = &this->Current();
    EXPECT_FALSE(this->PlacePath());
    // The refused placement must not leave its name in use, or that number would be lost to later
    // paths.
    EXPECT_FALSE(this->Pooled(this->PathName(0)));
    EXPECT_EQ(&this->Current(), pBefore);

    // A node for a path that is not there.
    VorneTest::ExpectAssertion(u"pCamPath");
    // The expected assertion is announced before the command runs. The failure must leave no node
    // in the manager, no history entry and no used name.
    EXPECT_FALSE(this->AppendNode(u"Nowhere", 0.0f));
    EXPECT_EQ(this->Manager().GetNodeList().GetSize(), 0u);
    EXPECT_EQ(&this->Current(), pBefore);
    EXPECT_FALSE(this->Pooled(this->NodeName(0)));
}

namespace
{
class CameraPathCommands : public PathCommandScript<CameraPathKind>
{
protected:
    // Passes the extra predecessor name that AppendNode leaves out. Leaving it out appends at the
    // end, while an empty name puts the node at the front.
    bool PlaceAfter(const std::u16string& path, const std::u16string& after, float x)
    {
        return Run<PlaceCameraPathNodeCmd>(Commands<CameraPathKind>::At(x), V_String(path.c_str()),
                                           V_String(after.c_str()));
    }
};
} // namespace

TEST_F(CameraPathCommands, NewNodesGoAfterTheNodeNamedOrToTheFront)
{
    const std::u16string path = PathWithNodes(0);
    ASSERT_TRUE(PlaceAfter(path, u"", 0.0f));
    ASSERT_TRUE(PlaceAfter(path, u"", 1.0f));
    EXPECT_EQ(NodesOf(path), (Names{u"CPNode 1", u"CPNode 0"}));
    ASSERT_TRUE(PlaceAfter(path, u"CPNode 0", 2.0f));
    ASSERT_TRUE(PlaceAfter(path, u"CPNode 1", 3.0f));
    // From 1, 0: node 2 goes behind 0, giving 1, 0, 2, and then node 3 goes behind 1, giving 1, 3,
    // 0, 2.
    EXPECT_EQ(NodesOf(path), (Names{u"CPNode 1", u"CPNode 3", u"CPNode 0", u"CPNode 2"}));
    // An unknown predecessor doesn't fail the command: the node is appended and a trace line tells
    // of it.
    ASSERT_TRUE(PlaceAfter(path, u"Gone", 4.0f));
    EXPECT_EQ(NodesOf(path).back(), u"CPNode 4");
    EXPECT_NE(std::u16string(V_Trace::GetLineText()).find(u"Couldn't find insert after node"), std::u16string::npos);
    EXPECT_EQ(LiveNode(u"CPNode 3").m_Target.x, 3.0f);
    // Five nodes give five control points, so the eye spline was kept in step with the insertions.
    EXPECT_EQ(LivePath(path).m_EyeSpline.GetNumControlPoints(), 5u);
}

TEST_F(CameraPathCommands, MoveUpAndDownSwapWithANeighbourAndUndo)
{
    const std::u16string path = PathWithNodes(3);
    const Names start{u"CPNode 0", u"CPNode 1", u"CPNode 2"};
    const Names swapped{u"CPNode 1", u"CPNode 0", u"CPNode 2"};
    // Up means towards the front of the path. Moving node 1 up and moving node 0 down swap the
    // same pair, so both expect the same order.
    ASSERT_TRUE(Run<MoveCameraPathNodeUpCmd>(LiveNode(u"CPNode 1"), V_String(path.c_str())));
    EXPECT_EQ(NodesOf(path), swapped);
    EXPECT_EQ(Current().m_Name, V_String(u"Move Camera Path Node Up"));
    Doc().Undo();
    EXPECT_EQ(NodesOf(path), start);
    ASSERT_TRUE(Run<MoveCameraPathNodeDownCmd>(LiveNode(u"CPNode 0"), V_String(path.c_str())));
    EXPECT_EQ(NodesOf(path), swapped);
    Doc().Undo();
    EXPECT_EQ(NodesOf(path), start);
    Doc().Redo();
    EXPECT_EQ(NodesOf(path), swapped);
    Doc().Undo();

    // The ends stay where they are.
    ASSERT_TRUE(Run<MoveCameraPathNodeDownCmd>(LiveNode(u"CPNode 2"), V_String(path.c_str())));
    // The command still succeeds when there is no neighbour to swap with. Its undo must then leave
    // the order alone too, rather than swap a pair that was never swapped.
    EXPECT_EQ(NodesOf(path), start);
    Doc().Undo();
    EXPECT_EQ(NodesOf(path), start);
    ASSERT_TRUE(Run<MoveCameraPathNodeUpCmd>(LiveNode(u"CPNode 0"), V_String(path.c_str())));
    EXPECT_EQ(NodesOf(path), start);
    Doc().Undo();
    EXPECT_EQ(NodesOf(path), start);
}
