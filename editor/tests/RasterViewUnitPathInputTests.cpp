// The Unit Movement Paths mode through the 3D view's input polling, with scripted mouse and key samples: a click that
// adds a node to the selected path, a drag over the ground or up with Z recorded as one move, and a press that found
// no node first.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "RasterViewLevelFixture.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"

#include "editor/paths/UnitMovementPathCommands.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
const std::u16string kMoveNode = u"Move UnitMovement Path Node";

class RasterViewUnitPathsInput : public RasterViewLevelFixture
{
protected:
    // A new level in the mode's sub-mode with one path, "Unit Movement Path 0", and an empty history.
    void StartUnitPaths(uint32_t subMode)
    {
        StartLevelInMode(EDITMODE_UNITPATHS, subMode);
        auto* pCmd = V_NewObject<PlaceUnitMovementPathCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc());
        ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
        ASSERT_EQ(Manager().GetPathList().GetSize(), 1u);
        Doc().ResetHistory(false);
    }

    Editor_UnitMovementPathManager& Manager() { return Doc().m_UnitMovementPathManager; }
    Editor_UnitMovementPath& Path() { return *Manager().GetPathList().GetHeadNode()->element; }

    // A node at the end of the path, through its command; the history is emptied again.
    Editor_UnitMovementPathNode* NewNode(const V_Vector& at)
    {
        auto* pCmd = V_NewObject<PlaceUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), at, Path().m_ScriptName);
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        Doc().ResetHistory(false);
        return Path().m_NodeList.GetTailNode()->element;
    }
};
} // namespace

// A click adds a node at the end of the selected path, at the ground under the cursor; without a selected path or
// with the cursor off the ground nothing is added.
TEST_F(RasterViewUnitPathsInput, AClickAddsANodeToTheSelectedPathOnlyOverTheGround)
{
    StartUnitPaths(1);
    Frame();
    const struct
    {
        const char* name;
        bool selected;
        bool onGround;
        bool adds;
    } cases[] = {
        {"no selected path", false, true, false},
        {"off the ground", true, false, false},
        {"selected path over the ground", true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc().ResetHistory(false);
        Path().m_IsSelected = c.selected;
        const uint32_t nodes = Path().m_NodeList.GetSize();
        if (c.onGround)
            Click(OnGround(30, 40));
        else
        {
            // Looking level across the map, the top of the view is sky.
            LookAt(V_Vector(32.0f, 2.0f, 5.0f), V_Vector(32.0f, 40.0f, 8.0f));
            Tick(CPoint(160, 6), false);
            Tick(CPoint(160, 5), false);
            EXPECT_FALSE(m_View.m_InputState.m_Picked);
            Tick(CPoint(160, 5), true);
            Tick(CPoint(160, 5), false);
            LookAt(V_Vector(32.0f, 12.0f, 30.0f), V_Vector(32.0f, 32.0f, 0.0f));
        }
        ASSERT_EQ(Path().m_NodeList.GetSize(), nodes + (c.adds ? 1 : 0));
        if (!c.adds)
        {
            EXPECT_TRUE(HistorySteps(Doc()).empty());
            continue;
        }
        EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"New UnitMovement Path Node"});
        const Editor_UnitMovementPathNode* pNode = Path().m_NodeList.GetTailNode()->element;
        EXPECT_EQ(std::u16string(pNode->m_ScriptName.GetBuffer()), u"UMNode 0");
        // The click lands on a whole pixel, a tenth of a unit or so away at that distance.
        ExpectVector(pNode->m_Position, OnGround(30, 40), 0.15f);
    }
}

// A drag of the hovered node follows the ground and keeps the node's height; however many ticks it takes, it is one
// step, and undo puts the node back where the drag began.
TEST_F(RasterViewUnitPathsInput, ADragIsOneMoveAcrossTheGroundUndoneToItsStart)
{
    StartUnitPaths(2);
    const V_Vector start(30.0f, 36.0f, Ground(30.0f, 36.0f) + 2.0f);
    Editor_UnitMovementPathNode* pNode = NewNode(start);
    NewNode(OnGround(36.0f, 40.0f));
    // The node floats 2 above the ground: the cursor aims at it, and the ground behind it is where the pick starts.
    Frame();
    const CPoint from = ScreenOf(start);
    const CPoint to = ScreenOf(OnGround(34.0f, 32.0f));
    Tick(CPoint(from.x + 1, from.y), false);
    Tick(from, false);
    ASSERT_EQ(Manager().m_pNodeUnderCursor, pNode);
    const V_Vector pickedFrom = m_View.m_InputState.m_PickPoint;
    Tick(from, true);
    for (int32_t step = 1; step <= 4; ++step)
    {
        Tick(CPoint(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4), true);
        // Each tick rebuilds the path's spline and leaves its velocity table to the release.
        EXPECT_TRUE(Path().m_IsDirty);
    }
    const V_Vector pickedTo = m_View.m_InputState.m_PickPoint;
    Tick(to, false);

    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{kMoveNode});
    EXPECT_FALSE(Manager().m_IsDragging);
    EXPECT_FALSE(Path().m_IsDirty);
    ExpectVector(pNode->m_Position,
                 V_Vector(start.x + pickedTo.x - pickedFrom.x, start.y + pickedTo.y - pickedFrom.y, start.z), 1e-3f);
    EXPECT_GT(pNode->m_Position.x - start.x, 2.0f);

    Doc().Undo();
    ExpectVector(pNode->m_Position, start, 1e-4f);
}

// With Z held, the mouse up the view's whole height raises the node by 60 and moves it nowhere else.
TEST_F(RasterViewUnitPathsInput, ZOverTheWholeHeightRaisesTheNodeBySixty)
{
    StartUnitPaths(2);
    // Looking down from high above, the whole view is ground.
    LookAt(V_Vector(32.0f, 31.0f, 60.0f), V_Vector(32.0f, 32.0f, 0.0f));
    Frame();
    const CPoint bottom(kViewCentreX, static_cast<int32_t>(kViewHeight));
    Tick(CPoint(bottom.x + 1, bottom.y), false);
    Tick(bottom, false);
    ASSERT_TRUE(m_View.m_InputState.m_Picked);
    Editor_UnitMovementPathNode* pNode = NewNode(m_View.m_InputState.m_PickPoint);
    const V_Vector start = pNode->m_Position;
    // Hovered, pressed, then up the view in four steps and released at the top.
    const InputKeys z{.z = true};
    Tick(CPoint(bottom.x + 1, bottom.y), false, z);
    Tick(bottom, false, z);
    Tick(bottom, true, z);
    for (int32_t step = 1; step <= 4; ++step)
        Tick(CPoint(kViewCentreX, bottom.y - bottom.y * step / 4), true, z);
    Tick(CPoint(kViewCentreX, 0), false, z);

    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{kMoveNode});
    ExpectVector(pNode->m_Position, V_Vector(start.x, start.y, start.z + 60.0f), 1e-3f);
}

// A press with no node hovered first drags nothing; moving over a node with the button held picks it but does not
// drag it: that takes a new press.
TEST_F(RasterViewUnitPathsInput, APressWithoutAHoveredNodeDragsNothing)
{
    StartUnitPaths(2);
    const V_Vector at = OnGround(30.0f, 36.0f);
    Editor_UnitMovementPathNode* pNode = NewNode(at);
    Frame();
    const CPoint empty = ScreenOf(OnGround(40.0f, 40.0f));
    Tick(CPoint(empty.x + 1, empty.y), false);
    Tick(empty, false);
    Tick(empty, true);
    // Across the node with the button held: picked on the way, never dragged.
    Tick(ScreenOf(at), true);
    Tick(ScreenOf(OnGround(26.0f, 30.0f)), true);
    Tick(ScreenOf(OnGround(26.0f, 30.0f)), false);
    EXPECT_FALSE(Manager().m_IsDragging);
    EXPECT_EQ(pNode->m_Position.x, at.x);
    EXPECT_EQ(pNode->m_Position.y, at.y);
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}
