/*
 * Runs the commands that place, delete, rename and move camera points, and checks the document's
 * list of points, the pool of names and the history after each run, undo and redo. Placing and
 * moving take their eye and target from the rasterizer's current view, so tests set it with
 * CameraAt first. States are compared as PointState copies, which stay valid while the list
 * changes. The last two tests use points outside any document, for copying and for picking by ray.
 */
#include "ViewedGround.h"

#include "editor/cameras/ChangeCameraPointScriptNameCmd.h"
#include "editor/cameras/DeleteCameraPointsCmd.h"
#include "editor/cameras/MoveCameraWaypointCommand.h"
#include "editor/cameras/PlaceCameraPointsCmd.h"
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Ray.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// A copy of what identifies a point, compared field by field and with exact floats. The x values
// are enough for eye and target because CameraAt varies nothing else.
struct PointState
{
    std::u16string m_Name;
    uint32_t m_GUID;
    float m_EyeX;
    float m_TargetX;
    bool operator==(const PointState&) const = default;
};

class CameraPointCommands : public ViewedGround
{
protected:
    void SetUp() override
    {
        ViewedGround::SetUp();
        GiveViewedGround();
    }

    // The editor camera at x looking along +y.
    static void CameraAt(float x)
    {
        // The view is shared state of the rasterizer and stays until the next call. Looking along
        // +y leaves the target at the same x as the eye.
        V_Rasterizer::SetViewDirection(V_Vector(x, 0.0f, 10.0f), V_Vector(0.0f, 1.0f, 0.0f),
                                       V_Vector(0.0f, 0.0f, 1.0f));
    }

    std::vector<PointState> Points()
    {
        std::vector<PointState> points;
        for (auto* hPoint = Doc().m_CameraWaypoints.GetHeadNode(); hPoint; hPoint = hPoint->next)
        {
            V_String name;
            hPoint->element->GetName(name);
            // A point's vector is its eye and its position is its target, so the two are easily
            // swapped.
            points.push_back({Text(name), hPoint->element->GetGUID(), hPoint->element->GetVector().x,
                              hPoint->element->GetPosition().x});
        }
        return points;
    }

    // Walks the list without a bounds check, so the index must be below the number of points. The
    // reference is to the live point and should not be kept across a delete.
    Editor_CameraPoint& PointAt(size_t index)
    {
        auto* hPoint = Doc().m_CameraWaypoints.GetHeadNode();
        for (size_t i = 0; i < index; ++i)
            hPoint = hPoint->next;
        return *hPoint->element;
    }

    // Points placed at the camera, one per x.
    void PlaceAt(std::initializer_list<float> xs)
    {
        for (float x : xs)
        {
            CameraAt(x);
            // A failure here ends this helper but not the test, so tests that depend on the number
            // of points check it themselves.
            ASSERT_TRUE(Run<PlaceCameraPointsCmd>());
        }
    }

    // Needs at least one recorded command, since the current history node is used without a null
    // check.
    UndoableCmd& Current() { return *Doc().GetCurrentHistoryNode()->element; }
};
} // namespace

TEST_F(CameraPointCommands, PlacedPointsTakeTheFirstFreeNameAndComeBackAsTheyWere)
{
    PlaceAt({1.0f, 2.0f, 3.0f});
    const std::vector<PointState> three = Points();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].m_Name, u"CamWayPt 0");
    EXPECT_EQ(three[2].m_Name, u"CamWayPt 2");
    EXPECT_EQ(PointAt(0).m_Group, Editor_CameraPoint::kGroup);
    // The eye is where the camera stands, the target where it looks.
    V_Vector eye, target, up;
    // The view is still the one set for x = 3, so it has to match the third point.
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    EXPECT_EQ(PointAt(2).GetVector(), eye);
    EXPECT_EQ(PointAt(2).GetPosition(), target);

    // With 0 and 2 taken the next is 1.
    ASSERT_TRUE(Run<DeleteCameraPointsCmd>(PointAt(1)));
    EXPECT_FALSE(Pooled(u"CamWayPt 1"));
    PlaceAt({4.0f});
    EXPECT_EQ(Points().back().m_Name, u"CamWayPt 1");

    // Undo and redo of a placement: the same GUID, eye and target, wherever the camera has gone since.
    const PointState placed = Points().back();
    Doc().Undo();
    EXPECT_EQ(Points().size(), 2u);
    EXPECT_FALSE(Pooled(u"CamWayPt 1"));
    // Had the redo read the camera again, the point would come back at x = 50 and not at 4.
    CameraAt(50.0f);
    Doc().Redo();
    EXPECT_EQ(Points().back(), placed);
    EXPECT_EQ(Current().m_Name, V_String(u"Place Camera Point"));
    EXPECT_EQ(Current().m_IconIndex, 17);
}

TEST_F(CameraPointCommands, ThreePointsDeletedTogetherComeBackWithOneUndoLastDeletedFirst)
{
    PlaceAt({1.0f, 2.0f, 3.0f, 4.0f});
    const std::vector<PointState> all = Points();
    // As the 3D view's Delete key does it: the first is a new step, the others its children.
    for (size_t i = 1; i < 4; ++i)
    {
        auto* pCmd = V_NewObject<DeleteCameraPointsCmd>(V_THIS_FILE, __LINE__);
        // Built by hand and not through Run, so that the second argument of AddCommand can be
        // chosen: false for the first command, true for the two that join its step. PointAt(1) is
        // right each time because the list closes up after a delete.
        pCmd->Init(&Doc(), PointAt(1));
        EXPECT_TRUE(pCmd->Execute());
        Doc().AddCommand(pCmd, i > 1);
    }
    EXPECT_EQ(Points(), (std::vector<PointState>{all[0]}));
    for (const char16_t* name : {u"CamWayPt 1", u"CamWayPt 2", u"CamWayPt 3"})
        EXPECT_FALSE(Pooled(name));
    Doc().Undo();
    // The undo runs backwards and each point returns at the end of the list, so points 1, 2 and 3
    // come back as 3, 2, 1.
    EXPECT_EQ(Points(), (std::vector<PointState>{all[0], all[3], all[2], all[1]}));
    for (const char16_t* name : {u"CamWayPt 1", u"CamWayPt 2", u"CamWayPt 3"})
        EXPECT_TRUE(Pooled(name));
    Doc().Redo();
    EXPECT_EQ(Points(), (std::vector<PointState>{all[0]}));
}

TEST_F(CameraPointCommands, RenamesAndMovesUndo)
{
    PlaceAt({1.0f});
    ASSERT_TRUE(Run<ChangeCameraPointScriptNameCmd>(PointAt(0), V_String(u"Overlook")));
    EXPECT_EQ(Points()[0].m_Name, u"Overlook");
    EXPECT_TRUE(Pooled(u"Overlook"));
    EXPECT_FALSE(Pooled(u"CamWayPt 0"));
    Doc().Undo();
    EXPECT_EQ(Points()[0].m_Name, u"CamWayPt 0");
    EXPECT_FALSE(Pooled(u"Overlook"));

    CameraAt(9.0f);
    // Moving means taking over the current camera: eye and target both go from x = 1 to x = 9.
    ASSERT_TRUE(Run<MoveCameraWaypointCommand>(PointAt(0)));
    EXPECT_EQ(PointAt(0).GetVector().x, 9.0f);
    EXPECT_EQ(PointAt(0).GetPosition().x, 9.0f);
    EXPECT_TRUE(Current().m_Name.IsEmpty());
    EXPECT_EQ(Current().m_IconIndex, 0);
    Doc().Undo();
    EXPECT_EQ(PointAt(0).GetVector().x, 1.0f);
    EXPECT_EQ(PointAt(0).GetPosition().x, 1.0f);

    // A point that is gone: renaming it fails and is not recorded; moving it is no failure.
    Editor_CameraPoint stray;
    // No point in the document has this GUID, so the commands find nothing to change.
    stray.SetGUID(999);
    UndoableCmd* pBefore = &Current();
    EXPECT_FALSE(Run<ChangeCameraPointScriptNameCmd>(stray, V_String(u"Nowhere")));
    // The same command is still current, which shows that the failed rename left no step to undo.
    EXPECT_EQ(&Current(), pBefore);
    EXPECT_TRUE(Run<MoveCameraWaypointCommand>(stray));
}

TEST(CameraPoint, ACopyKeepsEverythingThatMakesThePoint)
{
    Editor_CameraPoint source;
    source.SetName(V_String(u"Gate"));
    source.SetGUID(42);
    source.SetPosition(V_Vector(1.0f, 2.0f, 3.0f));
    source.SetVector(V_Vector(4.0f, 5.0f, 6.0f));
    source.SetHeightOffset(2.5f);
    source.SetSelected(true);
    source.m_ReservedFlag = 1;
    Editor_CameraPoint copy;
    copy.CopyFrom(source);
    V_String name;
    copy.GetName(name);
    EXPECT_EQ(Text(name), u"Gate");
    EXPECT_EQ(copy.GetGUID(), 42u);
    EXPECT_EQ(copy.GetPosition(), source.GetPosition());
    EXPECT_EQ(copy.GetVector(), source.GetVector());
    EXPECT_EQ(copy.GetHeightOffset(), 2.5f);
    EXPECT_TRUE(copy.IsSelected());
    EXPECT_EQ(copy.m_ReservedFlag, 1);
    EXPECT_EQ(copy.m_Group, Editor_CameraPoint::kGroup);
    // Group and pick radius were not set on the source; these are the values a point has from the
    // start.
    EXPECT_EQ(copy.m_PickRadius, 0.25f);
    // The offset does not lift a point whose height is absolute; it does once the height is relative.
    EXPECT_EQ(copy.GetCentre(), source.GetPosition());
    copy.m_IsAbsoluteHeight = false;
    // The target's height of 3 plus the offset of 2.5 gives 5.5.
    EXPECT_EQ(copy.GetCentre().z, 5.5f);
}

TEST(CameraPoint, ARayThroughTheTargetSpherePicksThePoint)
{
    Editor_CameraPoint point;
    point.SetPosition(V_Vector(10.0f, 0.0f, 0.0f));
    // The eye is set far from the target so that a ray through one cannot touch the other.
    point.SetVector(V_Vector(0.0f, 0.0f, 50.0f));
    struct Case
    {
        V_Vector m_Origin;
        V_Vector m_Direction;
        bool m_Picks;
    };
    // The rays run along y, so their distance from the target is the difference in x: 0.9 is
    // within the radius of 1 and 1.2 is not.
    const Case cases[] = {
        {V_Vector(10.0f, -20.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f), true},  // through the centre
        {V_Vector(10.9f, -20.0f, 0.0f), V_Vector(0.0f, 3.0f, 0.0f), true},  // inside the radius of 1, not unit length
        {V_Vector(11.2f, -20.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f), false}, // past it
        {V_Vector(10.0f, 20.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f), false},  // pointing away
        {V_Vector(0.0f, -20.0f, 50.0f), V_Vector(0.0f, 1.0f, 0.0f), false}, // through the eye only
        {V_Vector(10.0f, -20.0f, 0.0f), V_Vector(0.0f, 0.0f, 0.0f), false}, // no direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(point.IntersectRay(V_Ray(c.m_Origin, c.m_Direction)), c.m_Picks)
            << c.m_Origin.x << ", " << c.m_Direction.y;
}
