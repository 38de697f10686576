/*
 * Checks the editor's unit movement paths, first in memory and then through a level file. The
 * helpers build nodes and hand them to a manager as named paths; the tests then read back the
 * splines, the velocity search table, the name-ordered lists, picking and the visible node list.
 * One template runs the same removal checks on the unit movement and camera path managers. The
 * fixture near the end works on a document: it either saves and imports the live paths or plants
 * hand-made level records and imports those, and the tests look the results up again by name.
 */
#include "BareGround.h"
#include "PathTestHelpers.h"

#include "V_Standard/geometry/V_Frustum.h"

#include "editor/document/MedKeptRecords.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/Editor_UnitMovementPathNode.h"

#include <limits>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Sets only the name and the position; a test that needs a curve shape writes tension, continuity
// and bias itself. The node belongs to no manager yet, so the caller has to hand it to one or
// delete it.
Editor_UnitMovementPathNode* NewUnitNode(const char16_t* name, const V_Vector& position)
{
    Editor_UnitMovementPathNode* pNode = V_NewObject<Editor_UnitMovementPathNode>(V_THIS_FILE, __LINE__);
    pNode->m_ScriptName = name;
    pNode->m_Position = position;
    return pNode;
}

// The path keeps its nodes in the order given here, which is the order along the route, while the
// manager's own node list is sorted by name.
Editor_UnitMovementPath* AddUnitPath(Editor_UnitMovementPathManager& manager, const char16_t* name,
                                     std::initializer_list<Editor_UnitMovementPathNode*> nodes)
{
    return AddManagedPath<Editor_UnitMovementPath>(manager, name, 0, nodes);
}

// A velocity curve that runs fast, then slow: (0, 0), (0.5, 0.8), (1, 1).
void GiveThreePointVelocity(V_VectorSpline& velocity)
{
    // A new path already has a constant-speed curve, so its points are cleared first; otherwise
    // the three new ones would join them.
    velocity.Reset();
    velocity.AddControlPoint(V_Vector(0.0f, 0.0f, 0.0f));
    velocity.AddControlPoint(V_Vector(0.5f, 0.8f, 0.0f));
    velocity.AddControlPoint(V_Vector(1.0f, 1.0f, 0.0f));
    // Tangents depend on the neighbouring points, so they are computed once all three are in. Only
    // the spline changes here: a path's search table keeps its old contents until the caller
    // rebuilds it.
    velocity.ComputeTangents(true);
}
} // namespace

// The velocity curve maps the elapsed fraction of the time to the travelled fraction of the route,
// so constant speed is the straight line on which 0.5 gives 0.5 and 1 gives 1.
TEST(UnitMovementPath, TheDefaultCurveKeepsAConstantSpeedThatEndsOnTheLastNode)
{
    Editor_UnitMovementPathManager manager;
    Editor_UnitMovementPath* pPath =
        AddUnitPath(manager, u"Route",
                    {NewUnitNode(u"a", V_Vector(0, 0, 0)), NewUnitNode(u"b", V_Vector(10, 5, 0)),
                     NewUnitNode(u"c", V_Vector(20, 0, 2))});
    // The default curve fills 100 entries, while the three-point curve used in later tests fills
    // 200, which fits 100 entries for each stretch between two points.
    EXPECT_EQ(pPath->GetVelocitySearchTable().size(), 100u);
    EXPECT_NEAR(pPath->LookupVelocityTable(0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(pPath->LookupVelocityTable(1.0f), 1.0f, 1e-4f);
    EXPECT_EQ(pPath->m_PositionSpline.GetNumControlPoints(), 3u);
    EXPECT_EQ(pPath->m_PositionSpline.GetTotalTime(), 10000u);
    EXPECT_TRUE(pPath->m_PositionSpline.IsArcLength());

    // The travelled fraction at t = 1 is the end of the spline: the last node.
    V_Vector end;
    // Time becomes a place in three steps: the table gives the travelled fraction,
    // GetParameterAtFraction turns it into a spline parameter, and GetPoint evaluates the spline
    // there. ASSERT stops the test when there is no point, as the checks on end would then mean
    // nothing.
    ASSERT_TRUE(pPath->m_PositionSpline.GetPoint(
        pPath->m_PositionSpline.GetParameterAtFraction(pPath->LookupVelocityTable(1.0f)), end));
    EXPECT_NEAR(end.x, 20.0f, 1e-3f);
    EXPECT_NEAR(end.y, 0.0f, 1e-3f);
    EXPECT_NEAR(end.z, 2.0f, 1e-3f);
    // A node's curve shape reaches its control point.
    pPath->m_NodeList.GetHeadNode()->next->element->m_Tension = 0.75f;
    // The tension was written straight into the node, so the spline holds the old value until it
    // is rebuilt. The node after the head becomes control point 1.
    pPath->RebuildSplines(false);
    EXPECT_EQ(pPath->m_PositionSpline.GetControlPointData(pPath->m_PositionSpline.GetControlPoint(1))->m_Tension,
              0.75f);
}

TEST(UnitMovementPath, ACopyRestoresTheSplinesAndTheVelocityCurveWithItsTableButNotTheHiddenFlag)
{
    Editor_UnitMovementPathManager manager;
    Editor_UnitMovementPath* pPath =
        AddUnitPath(manager, u"Route", {NewUnitNode(u"a", V_Vector(0, 0, 0)), NewUnitNode(u"b", V_Vector(8, 0, 0))});
    GiveThreePointVelocity(pPath->m_VelocitySpline);
    // The curve was changed behind the path's back, so its table has to be rebuilt by hand before
    // the copy is taken.
    pPath->BuildVelocitySearchTable();
    pPath->m_Color = V_Color(0xFF123456u);
    pPath->m_IsHidden = true;
    pPath->SetTotalTime(2500);
    pPath->m_ID = 41;

    // The delete command keeps a copy; undo makes a new path from it.
    Editor_UnitMovementPath kept;
    kept = *pPath;
    // RemovePath returns the path without deleting it, so the test deletes it. It must also come
    // before AddPath below, because the restored path bears the same name and a taken name is
    // refused.
    EXPECT_EQ(manager.RemovePath(PathText(u"Route")), pPath);
    V_DeleteObject(pPath);
    Editor_UnitMovementPath* pRestored = V_NewObject<Editor_UnitMovementPath>(V_THIS_FILE, __LINE__);
    *pRestored = kept;
    EXPECT_TRUE(manager.AddPath(pRestored));

    // The source was hidden, yet the restored path is not: the assignment leaves this flag out,
    // while name, ID, colour and time all carry over.
    EXPECT_FALSE(pRestored->m_IsHidden);
    EXPECT_EQ(Text(pRestored->m_ScriptName), u"Route");
    EXPECT_EQ(pRestored->m_ID, 41);
    EXPECT_EQ(pRestored->m_Color.GetPacked(), 0xFF123456u);
    EXPECT_EQ(pRestored->m_TotalTime, 2500u);
    EXPECT_EQ(pRestored->m_PositionSpline.GetNumControlPoints(), 2u);
    EXPECT_EQ(ScriptNames(pRestored->m_NodeList), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(pRestored->m_VelocitySpline.GetNumControlPoints(), 3u);
    // The three-point curve gives 200 entries, and half the time covers 0.8 of the route. A table
    // left from the default curve would have 100 entries and give 0.5.
    ASSERT_EQ(pRestored->GetVelocitySearchTable().size(), 200u);
    EXPECT_NEAR(pRestored->LookupVelocityTable(0.5f), 0.8f, 1e-3f);

    // A source whose curve has lost its points leaves no table behind.
    Editor_UnitMovementPath stale;
    stale.m_VelocitySpline.Reset();
    *pRestored = stale;
    EXPECT_TRUE(pRestored->GetVelocitySearchTable().empty());
    // With an empty table the lookup answers 0, the start of the route, instead of reading an
    // entry.
    EXPECT_EQ(pRestored->LookupVelocityTable(0.5f), 0.0f);
}

TEST(UnitMovementPathManager, KeepsPathsAndNodesByNameAndRefusesANameTaken)
{
    Editor_UnitMovementPathManager manager;
    AddUnitPath(manager, u"B", {NewUnitNode(u"n2", V_Vector(0, 0, 0))});
    AddUnitPath(manager, u"a", {});
    Editor_UnitMovementPath* pUpper =
        AddUnitPath(manager, u"A", {NewUnitNode(u"n1", V_Vector(0, 0, 0)), NewUnitNode(u"n0", V_Vector(5, 0, 0))});
    // Names sort by character code with case kept apart, so both capitals come before the small a,
    // and "A" and "a" are two different names.
    EXPECT_EQ(ScriptNames(manager.GetPathList()), (std::vector<std::u16string>{u"A", u"B", u"a"}));
    EXPECT_EQ(ScriptNames(manager.GetNodeList()), (std::vector<std::u16string>{u"n0", u"n1", u"n2"}));
    EXPECT_EQ(ScriptNames(pUpper->m_NodeList), (std::vector<std::u16string>{u"n1", u"n0"}));

    // The duplicates live on the stack. That works only because the manager refuses them and so
    // keeps no pointer to them.
    Editor_UnitMovementPath duplicate;
    duplicate.m_ScriptName = u"B";
    EXPECT_FALSE(manager.AddPath(&duplicate));
    Editor_UnitMovementPathNode duplicateNode;
    duplicateNode.m_ScriptName = u"n1";
    EXPECT_FALSE(manager.AddNode(&duplicateNode));
    EXPECT_EQ(manager.GetPathList().GetSize(), 3u);
    EXPECT_EQ(manager.GetNodeList().GetSize(), 3u);

    EXPECT_EQ(manager.FindPathOfNode(manager.FindNodeByName(PathText(u"n0"))), pUpper);
    // The lookup is as strict about case as the order is: "B" exists, "b" does not.
    EXPECT_EQ(manager.FindPathByName(PathText(u"b")), nullptr);
    EXPECT_EQ(manager.GetSelectedPath(), nullptr);
    pUpper->m_IsSelected = true;
    EXPECT_EQ(manager.GetSelectedPath(), pUpper);

    // A ray through n1 and n2: the first path by name wins; one past them meets nothing.
    manager.PickNode(V_Vector(0, 0, 10), V_Vector(0, 0, -1));
    // Both n1 and n2 lie at the origin, so distance cannot decide between them; n1 wins because
    // its path "A" comes before "B".
    ASSERT_NE(manager.m_pNodeUnderCursor, nullptr);
    EXPECT_EQ(Text(manager.m_pNodeUnderCursor->m_ScriptName), u"n1");
    // The ray now passes 0.6 beside the two nodes, outside their pick size, and the miss also
    // clears the earlier pick.
    manager.PickNode(V_Vector(0.6f, 0, 10), V_Vector(0, 0, -1));
    EXPECT_EQ(manager.m_pNodeUnderCursor, nullptr);

    // Reset forgets without deleting: the paths and nodes are still there to hand back.
    const V_PointerList<Editor_UnitMovementPath> paths(manager.GetPathList());
    // Copies of both lists are taken first, since Reset empties the manager's own and the loops
    // below still need the pointers.
    const V_PointerList<Editor_UnitMovementPathNode> nodes(manager.GetNodeList());
    // Reset asserts when it gets no document, so the assertion has to be announced before the
    // call. The lists are emptied all the same.
    VorneTest::ExpectAssertion(u"pDoc");
    manager.Reset(nullptr);
    EXPECT_TRUE(manager.GetPathList().IsEmpty());
    EXPECT_TRUE(manager.GetNodeList().IsEmpty());
    EXPECT_EQ(manager.m_pNodeUnderCursor, nullptr);
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
        EXPECT_TRUE(manager.AddPath(hPath->element));
    // The names are free again after Reset. That AddNode succeeds after the paths are back shows
    // that AddPath does not register a path's nodes by itself.
    for (auto* hNode = nodes.GetHeadNode(); hNode; hNode = hNode->next)
        EXPECT_TRUE(manager.AddNode(hNode->element));
}

namespace
{
// Removing the node under the cursor, in the middle of its drag, ends the pick and the drag; removing another node
// leaves them.
template <typename Manager, typename Node>
void ExpectRemovalEndsThePickOfThatNodeOnly(Manager& manager, Node* pFirst, Node* pSecond)
{
    manager.AddNode(pFirst);
    manager.AddNode(pSecond);
    // The visible list, the pick and the drag are set by hand, so the checks need neither a
    // frustum nor a mouse.
    manager.GetVisibleNodeList().AddTail(pFirst);
    manager.m_pNodeUnderCursor = pFirst;
    manager.m_IsDragging = true;

    // The other node goes first, while the pick is still active, to show that the removal compares
    // nodes and does not simply clear the pick.
    EXPECT_EQ(manager.RemoveNode(pSecond->m_ScriptName), pSecond);
    EXPECT_EQ(manager.m_pNodeUnderCursor, pFirst);
    EXPECT_TRUE(manager.m_IsDragging);

    EXPECT_EQ(manager.RemoveNode(pFirst->m_ScriptName), pFirst);
    EXPECT_EQ(manager.m_pNodeUnderCursor, nullptr);
    EXPECT_FALSE(manager.m_IsDragging);
    EXPECT_TRUE(manager.GetVisibleNodeList().IsEmpty());
    // A second removal finds no such name and returns null. The node itself is still alive,
    // because RemoveNode only unlinks it, so its name can be read here and both nodes are deleted
    // afterwards.
    EXPECT_EQ(manager.RemoveNode(pFirst->m_ScriptName), nullptr);
    V_DeleteObject(pFirst);
    V_DeleteObject(pSecond);
}
} // namespace

TEST(PathManagers, RemovingTheNodeUnderTheCursorEndsItsPickAndItsDrag)
{
    {
        // Both managers run through the same template, so the trace tells which of them a failure
        // came from.
        SCOPED_TRACE("unit movement paths");
        Editor_UnitMovementPathManager manager;
        ExpectRemovalEndsThePickOfThatNodeOnly(manager, NewUnitNode(u"held", V_Vector()),
                                               NewUnitNode(u"other", V_Vector()));
    }
    {
        SCOPED_TRACE("camera paths");
        Editor_CameraPathManager manager;
        Editor_CameraPathNode* pHeld = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pHeld->m_ScriptName = u"held";
        Editor_CameraPathNode* pOther = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
        pOther->m_ScriptName = u"other";
        ExpectRemovalEndsThePickOfThatNodeOnly(manager, pHeld, pOther);
    }
}

TEST(UnitMovementPathManager, ANodeIsInViewWhenItsSphereIsAndHiddenPathsStillCount)
{
    Editor_UnitMovementPathManager manager;
    V_Vector forward;
    // FrustumFromOrigin also fills in forward, so the node positions below can be placed along the
    // line of sight.
    const V_Frustum frustum = FrustumFromOrigin(forward);
    Editor_UnitMovementPath* pHidden = AddUnitPath(
        manager, u"Hidden", {NewUnitNode(u"front", forward * 20.0f), NewUnitNode(u"back", forward * -20.0f)});
    pHidden->m_IsHidden = true;
    // Its centre short of the near plane, its sphere across it.
    AddUnitPath(manager, u"Shown", {NewUnitNode(u"edge", forward * 0.6f)});
    manager.BuildVisibleNodeList(frustum);
    // The order follows the paths by name, "Hidden" before "Shown"; sorted by node name, "edge"
    // would come before "front".
    EXPECT_EQ(ScriptNames(manager.GetVisibleNodeList()), (std::vector<std::u16string>{u"front", u"edge"}));
    EXPECT_FALSE(manager.FindNodeByName(PathText(u"back"))->m_IsInView);
}

namespace
{
class UnitPathRecords : public GroundFixture
{
protected:
    void SetUp() override
    {
        GroundFixture::SetUp();
        Doc().m_LightManager.Init();
    }

    void SaveAndImport()
    {
        // The live paths are deleted before the import, so what the tests find afterwards came
        // from the file. Pointers to the old paths and nodes must not be used after this call.
        ReopenThroughLevelFile(500, [](CMedDoc& doc) { doc.m_UnitMovementPathManager.DeleteAll(); });
    }

    // Hands the level one record of each named path, each with the named nodes and no velocity curve.
    void SetUnitPathRecords(const NamedPaths& paths)
    {
        Level& level = Doc().m_LevelSystem;
        // The old records are released before the pointer is overwritten, and the count set at the
        // end has to match the new array.
        level.FreeUnitMovementPathData();
        level.m_pUnitMovementPathData = NewNamedPathRecords<UnitMovementPathData, UnitPathNodeData>(
            level, paths, [](UnitMovementPathData& record) { record.m_TotalTime = 4000; },
            [](UnitPathNodeData& node, float x) { node.m_Position = V_Vector(x, 2.0f, 0.0f); });
        level.m_NumUnitMovementPaths = static_cast<uint32_t>(paths.size());
    }
};
} // namespace

TEST_F(UnitPathRecords, PathsComeBackFromTheLevelFileWithNewIDsTheirNodesAndTheirVelocityCurves)
{
    CMedDoc& doc = Doc();
    Editor_UnitMovementPathManager& manager = doc.m_UnitMovementPathManager;
    Editor_UnitMovementPathNode* pBend = NewUnitNode(u"Bend", V_Vector(10, 4, 1));
    pBend->m_Tension = 0.5f;
    pBend->m_Continuity = -0.25f;
    pBend->m_Bias = 0.125f;
    Editor_UnitMovementPath* pRoute =
        AddUnitPath(manager, u"Route",
                    {NewUnitNode(u"Gate", V_Vector(0, 0, 0)), pBend, NewUnitNode(u"Bridge", V_Vector(30, 0, 0))});
    pRoute->m_Color = V_Color(0xFF112233u);
    pRoute->SetTotalTime(7500);
    GiveThreePointVelocity(pRoute->m_VelocitySpline);
    pRoute->RebuildSplines(true);
    // A node dragged since the last rebuild: the export rebuilds the spline first.
    pBend->m_Position.y = 6.0f;
    pRoute->m_IsDirty = true;
    AddUnitPath(manager, u"Empty", {});

    // The bend node was moved from y = 4 to y = 6 with only the dirty flag set, so the 6 found
    // below proves that the spline was rebuilt before saving.
    SaveAndImport();

    EXPECT_EQ(ScriptNames(manager.GetPathList()), (std::vector<std::u16string>{u"Empty", u"Route"}));
    Editor_UnitMovementPath* pBack = manager.FindPathByName(PathText(u"Route"));
    ASSERT_NE(pBack, nullptr);
    // The document was reopened with 500, so IDs above it were handed out during the import and
    // not read back from the file.
    EXPECT_GT(pBack->m_ID, 500);
    EXPECT_EQ(ScriptNames(pBack->m_NodeList), (std::vector<std::u16string>{u"Gate", u"Bend", u"Bridge"}));
    EXPECT_EQ(ScriptNames(manager.GetNodeList()), (std::vector<std::u16string>{u"Bend", u"Bridge", u"Gate"}));
    EXPECT_EQ(pBack->m_Color.GetPacked(), 0xFF112233u);
    EXPECT_EQ(pBack->m_TotalTime, 7500u);
    EXPECT_EQ(pBack->m_PositionSpline.GetTotalTime(), 7500u);
    EXPECT_FALSE(pBack->m_IsDirty);
    ASSERT_EQ(pBack->m_PositionSpline.GetNumControlPoints(), 3u);
    V_Vector bend;
    // Parameter 1 lies on the second control point, which is the bend node.
    ASSERT_TRUE(pBack->m_PositionSpline.GetPoint(1.0f, bend));
    EXPECT_NEAR(bend.y, 6.0f, 1e-4f);
    // The velocity curve came with the path, and its table with it.
    EXPECT_EQ(pBack->m_VelocitySpline.GetNumControlPoints(), 3u);
    EXPECT_EQ(pBack->GetVelocitySearchTable().size(), 200u);
    EXPECT_NEAR(pBack->LookupVelocityTable(0.5f), 0.8f, 1e-3f);

    const Editor_UnitMovementPathNode* pBendBack = manager.FindNodeByName(PathText(u"Bend"));
    ASSERT_NE(pBendBack, nullptr);
    EXPECT_GT(pBendBack->m_ID, 500);
    EXPECT_NE(pBendBack->m_ID, pBack->m_ID);
    EXPECT_EQ(pBendBack->m_Tension, 0.5f);
    EXPECT_EQ(pBendBack->m_Continuity, -0.25f);
    EXPECT_EQ(pBendBack->m_Bias, 0.125f);

    Editor_UnitMovementPath* pEmpty = manager.FindPathByName(PathText(u"Empty"));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_TRUE(pEmpty->m_NodeList.IsEmpty());
    EXPECT_EQ(pEmpty->m_PositionSpline.GetNumControlPoints(), 0u);
    // The import uses up the level's records: afterwards the array is gone and the count is 0.
    EXPECT_EQ(doc.m_LevelSystem.m_pUnitMovementPathData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumUnitMovementPaths, 0u);
    EXPECT_EQ(doc.m_KeptRecords.IsEmpty(), true);
}

TEST_F(UnitPathRecords, NamesTakenGrowUntilFreeShapesAreClampedAndTimesAndCurvesFallBackToWhatPathsAccept)
{
    // A taken name gets the record's own name appended until it is free. The second "Tour" becomes
    // "TourTour"; the last one finds that taken too and becomes "TourTourTour". Node names are
    // unique across all paths, so "n" turns into "nn" and then "nnn" in the same way.
    SetUnitPathRecords({{u"Tour", {u"n", u"m"}}, {u"Tour", {u"n"}}, {u"Other", {u"s"}}, {u"Tour", {u"n"}}});
    Level& level = Doc().m_LevelSystem;
    UnitPathNodeData* pFirst = level.m_pUnitMovementPathData[0].m_NodeList.GetFirst();
    pFirst->m_Tension = 1.5f;
    pFirst->m_Bias = -3.0f;
    pFirst->m_Continuity = std::numeric_limits<float>::quiet_NaN();
    level.m_pUnitMovementPathData[1].m_TotalTime = 0;
    // A curve stored as measured by arc length but without its table: only its points are taken.
    V_VectorSpline& stored = level.m_pUnitMovementPathData[0].m_VelocitySpline;
    GiveThreePointVelocity(stored);
    stored.SetArcLength(true);
    stored.ComputeTangents(false);
    // A damaged record: neither the spline type nor the arc-length flag a path can have.
    level.m_pUnitMovementPathData[2].m_SplineType = 0;
    level.m_pUnitMovementPathData[2].m_UseArcLength = 0;
    Doc().m_NextGUID = 10;
    Doc().ImportUnitMovementPaths();

    Editor_UnitMovementPathManager& manager = Doc().m_UnitMovementPathManager;
    EXPECT_EQ(ScriptNames(manager.GetPathList()),
              (std::vector<std::u16string>{u"Other", u"Tour", u"TourTour", u"TourTourTour"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"TourTour"))->m_NodeList),
              (std::vector<std::u16string>{u"nn"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"TourTourTour"))->m_NodeList),
              (std::vector<std::u16string>{u"nnn"}));
    const Editor_UnitMovementPathNode* pN = manager.FindNodeByName(PathText(u"n"));
    // Shape values are clamped to the range from -1 to 1, so 1.5 becomes 1 and -3 becomes -1. A
    // NaN cannot be clamped by comparing, and it comes in as 0.
    EXPECT_EQ(pN->m_Tension, 1.0f);
    EXPECT_EQ(pN->m_Bias, -1.0f);
    EXPECT_EQ(pN->m_Continuity, 0.0f);

    const Editor_UnitMovementPath* pTimeless = manager.FindPathByName(PathText(u"TourTour"));
    // A total time of 0 is raised to 1, and the position spline gets the same value.
    EXPECT_EQ(pTimeless->m_TotalTime, 1u);
    EXPECT_EQ(pTimeless->m_PositionSpline.GetTotalTime(), 1u);
    const Editor_UnitMovementPath* pTour = manager.FindPathByName(PathText(u"Tour"));
    EXPECT_EQ(pTour->m_TotalTime, 4000u);
    EXPECT_EQ(pTour->m_VelocitySpline.GetNumControlPoints(), 3u);
    EXPECT_FALSE(pTour->m_VelocitySpline.IsArcLength());
    EXPECT_NEAR(pTour->LookupVelocityTable(0.5f), 0.8f, 1e-3f);
    const Editor_UnitMovementPath* pOther = manager.FindPathByName(PathText(u"Other"));
    EXPECT_EQ(pOther->m_SplineType, V_SPLINE_TYPE_KOCHANEK_BARTELS);
    EXPECT_TRUE(pOther->m_UseArcLength);
    // Without a stored curve a path keeps the constant speed.
    EXPECT_EQ(pOther->m_VelocitySpline.GetNumControlPoints(), 2u);
    EXPECT_EQ(pOther->GetVelocitySearchTable().size(), 100u);
    EXPECT_EQ(level.m_NumUnitMovementPaths, 0u);
}
