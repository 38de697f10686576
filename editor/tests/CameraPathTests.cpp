/*
 * Checks camera paths from a single path's curves up to a full trip through the level's records.
 * The first tests drive a bare path: its velocity table turns time into distance, and Evaluate
 * turns that into an eye and a target. The manager tests build paths from NewNode and AddPath and
 * check order, lookup, picking and visibility. The CameraPathRecords tests use the document's own
 * manager and reach ImportCameraPathData either through the level file's bytes or with records
 * filled in by hand. Tests on older records also need terrain in V_TerrainManager before the
 * import, and shut it down at their end.
 */
#include "BareGround.h"
#include "PathTestHelpers.h"

#include "sampledata/level/SampleLevel.h"

#include "editor/lights/Editor_LightManager.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Terrain/V_TerrainManager.h"

#include <cmath>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Sets name, eye and target only; roll, radius and the curve shape values stay as the constructor
// leaves them. The node is allocated with V_NewObject and the tests never delete it themselves,
// because it passes to the path and manager it is added to.
Editor_CameraPathNode* NewNode(const char16_t* name, const V_Vector& eye, const V_Vector& target)
{
    Editor_CameraPathNode* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
    pNode->m_ScriptName = name;
    pNode->m_Eye = eye;
    pNode->m_Target = target;
    return pNode;
}

// The order of the list is the flight order, which the path keeps while the manager sorts its own
// node list by name. The path stays with the manager until RemovePath hands it back.
Editor_CameraPath* AddPath(Editor_CameraPathManager& manager, const char16_t* name, int32_t id,
                           std::initializer_list<Editor_CameraPathNode*> nodes)
{
    return AddManagedPath<Editor_CameraPath>(manager, name, id, nodes);
}

// Compares axis by axis, so a failure names the component that is off. A tolerance of 0 demands
// exact equality, which suits values that are copied and not computed.
void ExpectClose(const V_Vector& actual, const V_Vector& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(CameraPath, DefaultVelocityIsConstantSpeedAndTheLookupClampsItsTime)
{
    Editor_CameraPath path;
    const std::vector<V_Vector>& table = path.GetVelocitySearchTable();
    // A fatal check, since an empty table would let the loop below pass without comparing
    // anything. In each sample x is the time and y the distance covered by then; constant speed
    // makes them equal.
    ASSERT_EQ(table.size(), 100u);
    for (const V_Vector& sample : table)
        EXPECT_NEAR(sample.y, sample.x, 1e-5f);
    const struct
    {
        // The last two times lie outside the curve: -0.5 is taken as 0 and 1.5 as 1.
        float t, expected;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {1.5f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(path.LookupVelocityTable(c.t), c.expected, 1e-4f) << c.t;

    // A velocity curve of one point has no table: the camera stays at the start.
    path.m_VelocitySpline.Reset();
    path.m_VelocitySpline.AddControlPoint(V_Vector(0.0f, 0.0f, 0.0f));
    // The table is built again after the points change, so that the lookup below answers for the
    // new curve.
    path.BuildVelocitySearchTable();
    EXPECT_TRUE(path.GetVelocitySearchTable().empty());
    // The default curve would give 0.7 here, so 0 shows that the missing table is handled and no
    // old sample is read.
    EXPECT_EQ(path.LookupVelocityTable(0.7f), 0.0f);
}

// Interpolating between two samples divides by their difference in time, and at time 0.5 this
// curve has samples with no such difference. The lookup must still give a finite distance within
// [0, 1].
TEST(CameraPath, AVerticalStepOfTheVelocityCurveNeverDividesByZero)
{
    Editor_CameraPath path;
    path.m_VelocitySpline.Reset();
    // Time stands still between the second and third point while the distance jumps.
    for (const V_Vector& point : {V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.5f, 0.2f, 0.0f), V_Vector(0.5f, 0.8f, 0.0f),
                                  V_Vector(1.0f, 1.0f, 0.0f)})
        path.m_VelocitySpline.AddControlPoint(point);
    path.m_VelocitySpline.ComputeTangents(true);
    path.BuildVelocitySearchTable();
    // Four control points make three segments, and each segment adds 100 samples.
    ASSERT_EQ(path.GetVelocitySearchTable().size(), 300u);
    // Steps of 0.05 come to 0.5, or within rounding of it, after ten additions, so the lookup is
    // tried right at the jump as well as on the slopes around it.
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
    {
        const float d = path.LookupVelocityTable(t);
        EXPECT_TRUE(std::isfinite(d)) << t;
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 1.0f);
    }
}

TEST(CameraPath, TheEyeHoldsStillWhereTwoNodesShareItAndTheFlightEndsAtTheLastNode)
{
    Editor_CameraPathManager manager;
    Editor_CameraPath* pPath = AddPath(manager, u"Flight", 1,
                                       {NewNode(u"a", V_Vector(0, 0, 10), V_Vector(0, 10, 0)),
                                        NewNode(u"b", V_Vector(0, 0, 10), V_Vector(20, 10, 0)),
                                        NewNode(u"c", V_Vector(40, 0, 10), V_Vector(40, 10, 0))});
    // The target spline sets the pace: the eye does not move over the first segment.
    pPath->m_VelocityBasedOnEye = false;
    // Evaluate returns its results through these three. The roll starts at -1 so that the check
    // for 0 proves it was written.
    V_Vector eye, target;
    float roll = -1.0f;
    // The targets run 40 along x in two equal halves, so 0.2 of the way is about x = 8. That is
    // inside the first segment, which ends at 20 and over which both eyes are (0, 0, 10).
    pPath->Evaluate(0.2f, eye, target, roll);
    ExpectClose(eye, V_Vector(0, 0, 10));
    EXPECT_GT(target.x, 1.0f);
    EXPECT_LT(target.x, 20.0f);
    EXPECT_NEAR(roll, 0.0f, 1e-4f);

    // With the eye setting the pace the whole distance lies in the second segment, and time 1 must
    // still arrive at the last node for eye and target alike.
    pPath->m_VelocityBasedOnEye = true;
    pPath->Evaluate(1.0f, eye, target, roll);
    ExpectClose(eye, V_Vector(40, 0, 10), 1e-2f);
    ExpectClose(target, V_Vector(40, 10, 0), 1e-2f);
    // Time outside [0, 1] is the nearest end.
    V_Vector eyePast, targetPast;
    // 1.5 is evaluated into separate variables so that it can be compared with the result for 1.0,
    // more tightly than that result was compared with the node.
    pPath->Evaluate(1.5f, eyePast, targetPast, roll);
    ExpectClose(eyePast, eye, 1e-5f);
}

TEST(CameraPath, ARefusedSplineTypeIsReportedAndKept)
{
    Editor_CameraPath path;
    // The expected text has to be registered before the call that raises the assertion.
    VorneTest::ExpectAssertion(u"splineType == V_SPLINE_TYPE_KOCHANEK_BARTELS");
    path.CheckSplineType(0);
    // The assertion reports the type but does not stop the change: the path and both of its
    // splines end up with 0.
    EXPECT_EQ(path.m_SplineType, 0);
    EXPECT_EQ(path.m_EyeSpline.GetSplineType(), 0);
    EXPECT_EQ(path.m_TargetSpline.GetSplineType(), 0);
}

TEST(CameraPathManager, KeepsPathsAndNodesByNameInCharacterCodeOrder)
{
    Editor_CameraPathManager manager;
    AddPath(manager, u"B", 7, {NewNode(u"n2", V_Vector(), V_Vector(0, 5, 0))});
    // This path has no nodes and shares ID 7 with B; the lookup by ID further down relies on the
    // shared number.
    Editor_CameraPath* pLower = AddPath(manager, u"a", 7, {});
    Editor_CameraPath* pUpper =
        AddPath(manager, u"A", 3, {NewNode(u"n1", V_Vector(), V_Vector(0, 5, 0)), NewNode(u"n0", V_Vector(), V_Vector())});
    // Capitals come before small letters by character code: A is 65, B is 66 and a is 97. An order
    // that ignored case would put a next to A.
    EXPECT_EQ(ScriptNames(manager.GetPathList()), (std::vector<std::u16string>{u"A", u"B", u"a"}));
    EXPECT_EQ(ScriptNames(manager.GetNodeList()), (std::vector<std::u16string>{u"n0", u"n1", u"n2"}));
    // The path keeps its own flight order.
    EXPECT_EQ(ScriptNames(pUpper->m_NodeList), (std::vector<std::u16string>{u"n1", u"n0"}));
    // The path added last becomes the current one, whatever its place by name or the size of its
    // ID.
    EXPECT_EQ(manager.m_CurrentPathID, 3);

    // A name already taken is refused and changes nothing.
    Editor_CameraPath duplicate;
    duplicate.m_ScriptName = u"B";
    duplicate.m_ID = 99;
    // A refused path is not taken over by the manager, which is why a local object can be used
    // here.
    EXPECT_FALSE(manager.AddPath(&duplicate));
    EXPECT_EQ(manager.m_CurrentPathID, 3);

    // Of two paths with one ID the first by name answers.
    EXPECT_EQ(Text(manager.FindPathByID(7)->m_ScriptName), u"B");
    EXPECT_EQ(manager.FindPathOfNode(manager.FindNodeByName(PathText(u"n0"))), pUpper);
    // Lookup by name respects case, so b does not find B.
    EXPECT_EQ(manager.FindPathByName(PathText(u"b")), nullptr);

    // A ray through n1's eye and n2's: the first path by name wins.
    manager.PickNode(V_Vector(0, 0, 10), V_Vector(0, 0, -1));
    ASSERT_NE(manager.m_pNodeUnderCursor, nullptr);
    EXPECT_EQ(Text(manager.m_pNodeUnderCursor->m_ScriptName), u"n1");
    EXPECT_TRUE(manager.m_pNodeUnderCursor->m_IsEyeUnderCursor);
    EXPECT_FALSE(manager.m_pNodeUnderCursor->m_IsTargetUnderCursor);

    // RemovePath hands the path over; its nodes stay with the manager.
    EXPECT_EQ(manager.RemovePath(PathText(u"a")), pLower);
    // The caller owns the path once RemovePath has returned it and has to delete it.
    V_DeleteObject(pLower);
    EXPECT_EQ(manager.RemovePath(PathText(u"a")), nullptr);

    Editor_CameraScene scene;
    scene.m_Name = u"Finale";
    EXPECT_TRUE(manager.AddScene(scene));
    EXPECT_FALSE(manager.AddScene(scene));
    manager.RemoveAllPaths();
    EXPECT_TRUE(manager.GetPathList().IsEmpty());
    EXPECT_TRUE(manager.GetNodeList().IsEmpty());
    // The node under the cursor was n1, which has just left the manager, so the pointer must be
    // cleared with the lists. The scenes are kept apart from the paths and survive.
    EXPECT_EQ(manager.m_pNodeUnderCursor, nullptr);
    EXPECT_EQ(manager.GetScenes().size(), 1u);
}

TEST(CameraPathManager, ANodeIsInViewWhenItsEyeOrItsTargetIs)
{
    Editor_CameraPathManager manager;
    // A camera at the origin looking along +y.
    V_Vector forward;
    const V_Frustum frustum = FrustumFromOrigin(forward);
    // forward is filled in by FrustumFromOrigin above, so these two points can only be worked out
    // after that call.
    const V_Vector ahead = forward * 20.0f, behind = forward * -20.0f;
    Editor_CameraPath* pHidden = AddPath(manager, u"Hidden", 1, {NewNode(u"front", ahead, ahead)});
    // Hiding a path does not keep its nodes out of the visible list: front is still expected
    // there.
    pHidden->m_IsHidden = true;
    // back has both ends behind the camera and drops out. looking has its eye behind but its
    // target ahead, and one end is enough.
    AddPath(manager, u"Shown", 2, {NewNode(u"back", behind, behind), NewNode(u"looking", behind, ahead)});
    manager.BuildVisibleNodeList(frustum);
    EXPECT_EQ(ScriptNames(manager.GetVisibleNodeList()), (std::vector<std::u16string>{u"front", u"looking"}));
    EXPECT_FALSE(manager.FindNodeByName(PathText(u"back"))->m_IsInView);
    EXPECT_TRUE(manager.FindNodeByName(PathText(u"looking"))->m_IsInView);
}

namespace
{
// Gives each test a document whose level can carry camera path records. The import uses the
// records up, leaving a null pointer and a count of 0, so each import needs records set anew.
class CameraPathRecords : public GroundFixture
{
protected:
    void SetUp() override
    {
        GroundFixture::SetUp();
        Doc().m_LightManager.Init();
    }

    // The conversion of older paths casts into the engine's terrains: one flat ground of the pool at height 0.
    void MakeFlatGround()
    {
        // A fatal assertion leaves only this helper, not the test that called it, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE. Each test that calls it also shuts the terrain manager
        // down.
        ASSERT_TRUE(V_TerrainManager::Init(1, V_TerrainArchives()));
        V_Terrain* pGround = V_TerrainManager::GetTerrainObject(V_TerrainManager::NewTerrain());
        ASSERT_NE(pGround, nullptr);
        ASSERT_TRUE(pGround->InitGrid(1.0f, 64.0f, 64.0f, V_Vector()));
        pGround->RebuildSurface();
    }

    // The level's records through the level file's bytes and back, then into the emptied editor.
    void SaveAndImport()
    {
        // Tests expect IDs above 500 afterwards, which tells the numbers given on import from the
        // small ones, such as 11 and 12, used before the save.
        ReopenThroughLevelFile(500,
                               [](CMedDoc& doc)
                               {
                                   // Emptying the manager makes sure that whatever is found after
                                   // the import came from the file and is not left over.
                                   doc.m_CameraPathManager.DeleteAll();
                                   doc.m_CameraPathManager.Clear();
                               });
    }

    // Hands the level one record of each named path, each with the named nodes.
    void SetPathRecords(const NamedPaths& paths, bool isOldForm)
    {
        Level& level = Doc().m_LevelSystem;
        // The old records go before the pointer to them is overwritten below; a test may call this
        // several times on one level.
        level.FreeCameraPathData();
        // The first callback fills each path record, the second each node, with an x that sets the
        // nodes of a path apart: the first node gets 0 and the second 4.
        level.m_pCameraPathData = NewNamedPathRecords<CameraPathData, CameraPathNodeData>(
            level, paths,
            [isOldForm](CameraPathData& record)
            {
                record.m_IsOldForm = isOldForm ? 1 : 0;
                record.m_UseArcLength = 1;
                record.m_SplineType = V_SPLINE_TYPE_KOCHANEK_BARTELS;
                record.m_TotalTime = 4000;
                // Two points from (0, 0) to (1, 1) make a constant speed.
                record.m_VelocitySpline.AddControlPoint(V_Vector(0.0f, 0.0f, 0.0f));
                record.m_VelocitySpline.AddControlPoint(V_Vector(1.0f, 1.0f, 0.0f));
                record.m_VelocitySpline.ComputeTangents(false);
            },
            [](CameraPathNodeData& node, float x)
            {
                node.m_Eye = V_Vector(x, 2.0f, 10.0f);
                node.m_Target = V_Vector(x, 8.0f, 0.0f);
            });
        // The count is stored apart from the array and has to agree with it, or the import would
        // read too few records or run past the end.
        level.m_NumCameraPaths = static_cast<uint32_t>(paths.size());
    }
};
} // namespace

TEST_F(CameraPathRecords, PathsComeBackFromTheLevelFileWithNewIDsAndTheirNodesInFlightOrder)
{
    CMedDoc& doc = Doc();
    Editor_CameraPathManager& manager = doc.m_CameraPathManager;
    // The name Zenith makes the orders differ: it flies second but sorts last.
    Editor_CameraPathNode* pSteep = NewNode(u"Zenith", V_Vector(10, 0, 30), V_Vector(10, 10, 0));
    // These shape values lie within [-1, 1], so the clamp on import leaves them alone, and they
    // are exact in binary, so they can be compared for equality.
    pSteep->m_EyeTension = 0.5f;
    pSteep->m_TargetBias = -0.25f;
    pSteep->m_Roll = 15.0f;
    pSteep->m_Radius = 2.0f;
    Editor_CameraPath* pIntro =
        AddPath(manager, u"Intro", 11,
                {NewNode(u"Start", V_Vector(0, 0, 20), V_Vector(0, 10, 0)), pSteep,
                 NewNode(u"Approach", V_Vector(20, 0, 10), V_Vector(20, 10, 0))});
    pIntro->m_EyeColor = V_Color(0xFF112233u);
    pIntro->m_TargetColor = V_Color(0xFF445566u);
    pIntro->m_VelocityBasedOnEye = false;
    pIntro->m_VelocityBasedOnTarget = true;
    pIntro->m_SceneID = 42;
    pIntro->SetTotalTime(7500);
    pIntro->RebuildSplines(true);
    // A node dragged since the last rebuild: the export rebuilds the splines first.
    pSteep->m_Eye.z = 25.0f;
    pIntro->m_IsDirty = true;
    AddPath(manager, u"Empty", 12, {});

    SaveAndImport();

    EXPECT_EQ(ScriptNames(manager.GetPathList()), (std::vector<std::u16string>{u"Empty", u"Intro"}));
    Editor_CameraPath* pBack = manager.FindPathByName(PathText(u"Intro"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_GT(pBack->m_ID, 500);
    EXPECT_EQ(ScriptNames(pBack->m_NodeList), (std::vector<std::u16string>{u"Start", u"Zenith", u"Approach"}));
    // The manager lists the same three nodes by name, while the path above lists them as flown.
    EXPECT_EQ(ScriptNames(manager.GetNodeList()), (std::vector<std::u16string>{u"Approach", u"Start", u"Zenith"}));
    EXPECT_EQ(pBack->m_EyeColor.GetPacked(), 0xFF112233u);
    EXPECT_EQ(pBack->m_TargetColor.GetPacked(), 0xFF445566u);
    EXPECT_FALSE(pBack->m_VelocityBasedOnEye);
    EXPECT_TRUE(pBack->m_VelocityBasedOnTarget);
    EXPECT_EQ(pBack->m_SceneID, 42);
    EXPECT_EQ(pBack->m_TotalTime, 7500u);
    EXPECT_EQ(pBack->m_EyeSpline.GetNumControlPoints(), 3u);
    EXPECT_EQ(pBack->GetVelocitySearchTable().size(), 100u);

    const Editor_CameraPathNode* pZenith = manager.FindNodeByName(PathText(u"Zenith"));
    ASSERT_NE(pZenith, nullptr);
    EXPECT_GT(pZenith->m_ID, 500);
    EXPECT_NE(pZenith->m_ID, pBack->m_ID);
    ExpectClose(pZenith->m_Eye, V_Vector(10, 0, 25), 0.0f);
    EXPECT_EQ(pZenith->m_EyeTension, 0.5f);
    EXPECT_EQ(pZenith->m_TargetBias, -0.25f);
    EXPECT_EQ(pZenith->m_Roll, 15.0f);
    EXPECT_EQ(pZenith->m_Radius, 2.0f);
    // The rebuilt curves pass through the dragged node.
    V_Vector eye;
    // The parameter counts control points from 0, so 1.0 is the second node, Zenith, and not the
    // end of the curve.
    ASSERT_TRUE(pBack->m_EyeSpline.GetPoint(1.0f, eye));
    ExpectClose(eye, V_Vector(10, 0, 25));

    Editor_CameraPath* pEmpty = manager.FindPathByName(PathText(u"Empty"));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_TRUE(pEmpty->m_NodeList.IsEmpty());
    EXPECT_EQ(doc.m_LevelSystem.m_pCameraPathData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumCameraPaths, 0u);
}

TEST_F(CameraPathRecords, NodeShapesAreClampedAndNamesAlreadyTakenGrowUntilFree)
{
    // Names are taken in record order. The second Tour becomes TourTour; the third finds both
    // taken and becomes TourTourTour. Node q of Other meets the q of the first Tour and becomes
    // qq.
    SetPathRecords({{u"Tour", {u"p", u"q"}}, {u"Tour", {u"r"}}, {u"Other", {u"q", u"s"}}, {u"Tour", {u"t"}}}, false);
    CameraPathNodeData* pFirst = Doc().m_LevelSystem.m_pCameraPathData[0].m_NodeList.GetFirst();
    // Both values are out of range on purpose, one on each side: 3.5 is cut to 1 and -7 to -1.
    pFirst->m_EyeTension = 3.5f;
    pFirst->m_TargetContinuity = -7.0f;
    Doc().m_NextGUID = 10;
    Doc().ImportCameraPathData();

    // A name in use takes its own text again until it is free, so a third Tour keeps its path and its node.
    Editor_CameraPathManager& manager = Doc().m_CameraPathManager;
    EXPECT_EQ(ScriptNames(manager.GetPathList()),
              (std::vector<std::u16string>{u"Other", u"Tour", u"TourTour", u"TourTourTour"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"Tour"))->m_NodeList),
              (std::vector<std::u16string>{u"p", u"q"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"Other"))->m_NodeList),
              (std::vector<std::u16string>{u"qq", u"s"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"TourTourTour"))->m_NodeList),
              (std::vector<std::u16string>{u"t"}));
    const Editor_CameraPathNode* pP = manager.FindNodeByName(PathText(u"p"));
    EXPECT_EQ(pP->m_EyeTension, 1.0f);
    EXPECT_EQ(pP->m_TargetContinuity, -1.0f);
    // A record without a radius word keeps the default.
    EXPECT_EQ(pP->m_Radius, 0.5f);
}

TEST_F(CameraPathRecords, ThreeOfOneNameAllLoadUnderNamesOfTheirOwnAndATimeOfNoneBecomesOneMillisecond)
{
    // Path and node names collide in each record, so the nodes grow in step with their paths: n,
    // nn, nnn.
    SetPathRecords({{u"Tour", {u"n"}}, {u"Tour", {u"n"}}, {u"Tour", {u"n"}}}, false);
    Doc().m_LevelSystem.m_pCameraPathData[1].m_TotalTime = 0;
    // A damaged curve: measured by arc length, without its table. Only its points are taken.
    Doc().m_LevelSystem.m_pCameraPathData[2].m_VelocitySpline.SetArcLength(true);
    Doc().ImportCameraPathData();

    Editor_CameraPathManager& manager = Doc().m_CameraPathManager;
    EXPECT_EQ(ScriptNames(manager.GetPathList()), (std::vector<std::u16string>{u"Tour", u"TourTour", u"TourTourTour"}));
    EXPECT_EQ(ScriptNames(manager.GetNodeList()), (std::vector<std::u16string>{u"n", u"nn", u"nnn"}));
    EXPECT_EQ(ScriptNames(manager.FindPathByName(PathText(u"TourTourTour"))->m_NodeList),
              (std::vector<std::u16string>{u"nnn"}));
    const Editor_CameraPath* pTimeless = manager.FindPathByName(PathText(u"TourTour"));
    EXPECT_EQ(pTimeless->m_TotalTime, 1u);
    // The shortest time must reach the spline as well as the path's own field.
    EXPECT_EQ(pTimeless->m_EyeSpline.GetTotalTime(), 1u);
    EXPECT_EQ(manager.FindPathByName(PathText(u"Tour"))->m_TotalTime, 4000u);
    // One segment gives 100 samples, so the table was built from the curve's two points in spite
    // of the flag set above.
    EXPECT_EQ(manager.FindPathByName(PathText(u"TourTourTour"))->GetVelocitySearchTable().size(), 100u);
}

TEST_F(CameraPathRecords, OlderPathsLookAtTheGroundTheyFacedAndANodeFacingTheSkyIsReported)
{
    ASSERT_NO_FATAL_FAILURE(MakeFlatGround());

    SetPathRecords({{u"Old", {u"down", u"ahead", u"up"}}}, true);
    CameraPathData& record = Doc().m_LevelSystem.m_pCameraPathData[0];
    // Forward is +y; turned 45° down about x it meets the ground 10 ahead of an eye 10 high, turned up it does not.
    const float kQuarter = 0.78539816f;
    const V_Quat orientations[] = {V_Quat(1.0f, 0.0f, 0.0f, -kQuarter), V_Quat(1.0f, 0.0f, 0.0f, -kQuarter),
                                   V_Quat(1.0f, 0.0f, 0.0f, kQuarter)};
    uint32_t k = 0;
    // The list keeps the position of the walk itself, as GetNext takes no argument, so a second
    // walk of the same list must not start inside this one.
    for (CameraPathNodeData* pNode = record.m_NodeList.GetFirst(); pNode; pNode = record.m_NodeList.GetNext(), ++k)
    {
        pNode->m_Orientation = orientations[k];
        pNode->m_EyeBias = 2.0f;
    }
    // Only the node that faces up misses the ground, and its message has to be expected before the
    // import runs.
    VorneTest::ExpectAssertion(u"Error converting camera path");
    Doc().ImportCameraPathData();

    Editor_CameraPathManager& manager = Doc().m_CameraPathManager;
    Editor_CameraPath* pPath = manager.FindPathByName(PathText(u"Old"));
    ASSERT_NE(pPath, nullptr);
    EXPECT_EQ(manager.m_CurrentPathID, pPath->m_ID);
    const Editor_CameraPathNode* pDown = manager.FindNodeByName(PathText(u"down"));
    // The eye is at (0, 2, 10). Falling 10 at 45° carries the ray 10 along +y, so it lands at y =
    // 2 + 10 = 12. The record's own target, at y = 8, is not used.
    ExpectClose(pDown->m_Target, V_Vector(0.0f, 12.0f, 0.0f), 0.05f);
    ExpectClose(manager.FindNodeByName(PathText(u"ahead"))->m_Target, V_Vector(4.0f, 12.0f, 0.0f), 0.05f);
    const Editor_CameraPathNode* pUp = manager.FindNodeByName(PathText(u"up"));
    // With no ground to hit the target is the origin, but the node is kept: the target spline
    // below still has three points.
    ExpectClose(pUp->m_Target, V_Vector(0.0f, 0.0f, 0.0f), 0.0f);
    // The target takes the eye's curve shape, clamped.
    EXPECT_EQ(pDown->m_EyeBias, 1.0f);
    EXPECT_EQ(pDown->m_TargetBias, 1.0f);
    EXPECT_EQ(pPath->m_TargetSpline.GetNumControlPoints(), 3u);
    EXPECT_EQ(Doc().m_LevelSystem.m_NumCameraPaths, 0u);
    V_TerrainManager::Shutdown();
}

TEST_F(CameraPathRecords, AnOlderPathFlaggedOldLooksAtThePointOfTheViewsCamera)
{
    ASSERT_NO_FATAL_FAILURE(MakeFlatGround());

    // Both nodes face the ground; with the old flag their targets are the view camera's point, not the hits.
    const struct
    {
        // The camera's point is used only when the flag is set and there is a view. If either is
        // missing, the target is where the ray meets the ground, at y = 12.
        uint8_t oldFlag;
        bool withView;
        V_Vector target;
    } cases[] = {{1, true, V_Vector(5.0f, 6.0f, 7.0f)},
                 {0, true, V_Vector(0.0f, 12.0f, 0.0f)},
                 {1, false, V_Vector(0.0f, 12.0f, 0.0f)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.oldFlag) + (c.withView ? " with a view" : " without a view"));
        Doc().m_CameraPathManager.DeleteAll();
        // The names have to leave the pool as well as the manager. Otherwise the next round would
        // import a as aa, and the lookup below would find nothing.
        for (const char16_t* name : {u"Flagged", u"a", u"b"})
            Doc().m_UsedNames.Remove(PathText(name));
        SetPathRecords({{u"Flagged", {u"a", u"b"}}}, true);
        CameraPathData& record = Doc().m_LevelSystem.m_pCameraPathData[0];
        record.m_OldFlag = c.oldFlag;
        for (CameraPathNodeData* pNode = record.m_NodeList.GetFirst(); pNode; pNode = record.m_NodeList.GetNext())
            pNode->m_Orientation = V_Quat(1.0f, 0.0f, 0.0f, -0.78539816f);
        CRasterView view;
        view.m_ViewCamera.SetLookAt(V_Vector(1.0f, 2.0f, 30.0f), V_Vector(5.0f, 6.0f, 7.0f),
                                    V_Vector(0.0f, 0.0f, 1.0f));
        Doc().m_pRasterView = c.withView ? &view : nullptr;
        Doc().ImportCameraPathData();
        // The view is a local of this round, so the document must let go of it before the round
        // ends, and before the fatal check below can leave the test.
        Doc().m_pRasterView = nullptr;
        const Editor_CameraPathNode* pNode = Doc().m_CameraPathManager.FindNodeByName(PathText(u"a"));
        ASSERT_NE(pNode, nullptr);
        ExpectClose(pNode->m_Target, c.target, 0.05f);
    }
    V_TerrainManager::Shutdown();
}
