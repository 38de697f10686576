// The Traps mode through the 3D view's input polling, with scripted mouse and key samples: what a press in the place
// sub-mode makes, a drag of several points as one step, the level's edges, Ctrl's turn, the box handles, a trigger
// point dropped onto another, and the Delete key.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "RasterViewLevelFixture.h"

#include "editor/markup/CreateTrapCommand.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/Editor_TrapManager.h"

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <string>
#include <vector>

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// The sample data's first row of the Traps table.
constexpr int32_t kSpikePitTrap = 0;
const std::u16string kModify = u"Modify Trap Entity Parameters";

class RasterViewTrapsInput : public RasterViewLevelFixture
{
protected:
    // A new level in the Traps mode's sub-mode with one current trap, and an empty history.
    void StartTraps(uint32_t subMode)
    {
        StartLevelInMode(EDITMODE_TRAPS, subMode);
        m_Trap = NewTrap();
        Doc().ResetHistory(false);
        Traps().ClearSelection();
    }

    Editor_TrapManager& Traps() { return Doc().m_TrapManager; }
    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }

    uint32_t NewTrap()
    {
        auto* pCmd = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), kSpikePitTrap);
        const uint32_t guid = pCmd->m_TrapGUID;
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    // A point of the trap on the ground, through its command; the history is emptied again.
    Editor_TrapEntity* NewPoint(int32_t kind, int32_t mode, float x, float y, uint32_t trap = V_MAX_ULONG)
    {
        auto* pCmd = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), OnGround(x, y), trap != V_MAX_ULONG ? trap : m_Trap, mode, kind, V_MAX_ULONG);
        const uint32_t guid = pCmd->m_EntityGUID;
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        Doc().ResetHistory(false);
        Traps().ClearSelection();
        return Traps().FindEntityForObject(guid);
    }

    // The cursor onto the point, a press, the cursor to the point plus the offset in four steps, and the release.
    void Drag(const V_Vector& from, const V_Vector& to, const InputKeys& keys = {})
    {
        Frame();
        const CPoint start = ScreenOf(from);
        const CPoint end = ScreenOf(to);
        Tick(CPoint(start.x + 1, start.y), false, keys);
        Tick(start, false, keys);
        Tick(start, true, keys);
        for (int32_t step = 1; step <= 4; ++step)
            Tick(CPoint(start.x + (end.x - start.x) * step / 4, start.y + (end.y - start.y) * step / 4), true, keys);
        Tick(end, false, keys);
    }

    uint32_t m_Trap = V_MAX_ULONG;
};
} // namespace

TEST_F(RasterViewTrapsInput, APressPlacesAPointOnlyForACurrentTrapOutsideObjectModeAndOnTheGround)
{
    StartTraps(1);
    Traps().m_CurrentEntityKind = TRAP_ENTITY_KIND_TRIGGER;
    Frame();
    const struct
    {
        const char* name;
        uint32_t trap;
        int32_t mode;
        bool onGround;
        bool places;
    } cases[] = {
        {"no current trap", V_MAX_ULONG, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, true, false},
        {"object mode", m_Trap, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, true, false},
        {"off the ground", m_Trap, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, false, false},
        {"point radius", m_Trap, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc().ResetHistory(false);
        Traps().m_CurrentTrapGUID = c.trap;
        Traps().m_CurrentFunctionMode = c.mode;
        const size_t points = Traps().GetTriggerPoints().GetSize();
        if (c.onGround)
            Click(OnGround(30, 40));
        else
        {
            // A pick point left over from an earlier tick, with nothing under the cursor now.
            RV_InputState input;
            input.m_LeftButton = true;
            input.m_PickPoint = OnGround(30, 40);
            input.m_Picked = false;
            m_View.OnTrapsPlace(&input);
        }
        ASSERT_EQ(Traps().GetTriggerPoints().GetSize(), points + (c.places ? 1 : 0));
        if (!c.places)
        {
            EXPECT_TRUE(HistorySteps(Doc()).empty());
            continue;
        }
        EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Create Trap Entity"});
        const Editor_TrapEntity* pNew = Traps().GetTriggerPoints().GetTailNode()->element;
        // The click lands on a whole pixel, a tenth of a unit or so away at that distance.
        ExpectVector(pNew->GetPosition(), OnGround(30, 40), 0.15f);
        EXPECT_EQ(pNew->GetFunctionMode(), V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS);
        EXPECT_TRUE(pNew->IsSelected());
        EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 1u);
    }
}

TEST_F(RasterViewTrapsInput, ADragOfSelectedPointsIsOneStepUndoneToWhereThePressFoundThem)
{
    StartTraps(2);
    Editor_TrapEntity* points[] = {
        NewPoint(TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 26, 34),
        NewPoint(TRAP_ENTITY_KIND_EFFECT, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION, 38, 34),
    };
    Frame();
    for (Editor_TrapEntity* pPoint : points)
        Click(pPoint->GetPosition(), {.shift = true});
    ASSERT_EQ(Traps().GetSelectedItems().GetSize(), 2u);
    // A plain click on a selected point keeps the selection.
    Click(points[1]->GetPosition());
    ASSERT_EQ(Traps().GetSelectedItems().GetSize(), 2u);
    Doc().ResetHistory(false);

    const V_Vector before[] = {points[0]->GetPosition(), points[1]->GetPosition()};
    Drag(before[0], OnGround(26, 38));
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{kModify + u" [" + kModify + u"]"});
    const V_Vector moved = points[0]->GetPosition() - before[0];
    EXPECT_GT(moved.y, 3.0f);
    ExpectVector(points[1]->GetPosition() - before[1], moved, 1e-3f);
    Doc().Undo();
    for (size_t i = 0; i < 2; ++i)
        ExpectVector(points[i]->GetPosition(), before[i], 1e-4f);
    Doc().Redo();
    ExpectVector(points[1]->GetPosition() - before[1], moved, 1e-3f);
}

TEST_F(RasterViewTrapsInput, AMoveStopsAtTheLevelsEdgesAndCtrlTurnsByTheLargerShareOfTheRotateSpeed)
{
    UseViewSize(400, 400);
    StartTraps(2);
    Editor_TrapEntity* pPoint = NewPoint(TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 32, 32);
    Traps().SelectItem(pPoint);
    const float width = Doc().m_LevelSystem.GetTopLayerWidth();
    const float depth = Doc().m_LevelSystem.GetTopLayerDepth();
    const struct
    {
        V_Vector from;
        V_Vector push;
        V_Vector expected;
    } edges[] = {
        {V_Vector(0.5f, 30, 2), V_Vector(-3, 0, 0), V_Vector(0.01f, 30, 2)},
        {V_Vector(20, 0.5f, 2), V_Vector(0, -3, 1), V_Vector(20, 0.01f, 3)},
        {V_Vector(width - 0.5f, 30, 2), V_Vector(5, 0, 0), V_Vector(width, 30, 2)},
        {V_Vector(20, depth - 0.5f, 2), V_Vector(0, 5, 0), V_Vector(20, depth, 2)},
    };
    RV_InputState input;
    input.m_LeftButton = input.m_LeftButtonLastTick = true;
    for (const auto& edge : edges)
    {
        pPoint->SetPosition(edge.from);
        input.m_PickDelta = edge.push;
        m_View.OnTrapsDrag(&input);
        ExpectVector(pPoint->GetPosition(), edge.expected, 1e-5f);
    }

    // 10 pixels across and 40 down of 400 by 400 at 90: a quarter turn's tenth, from the y share.
    Doc().m_RotateSpeed = 90.0f;
    const V_Vector at = pPoint->GetPosition();
    input.m_Ctrl = true;
    input.m_MouseDeltaX = 10;
    input.m_MouseDeltaY = 40;
    input.m_PickDelta = V_Vector(4, 4, 0);
    m_View.OnTrapsDrag(&input);
    float x = 0, y = 0, z = 0;
    pPoint->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 9.0f, 1e-4f);
    ExpectVector(pPoint->GetPosition(), at, 0.0f);
}

TEST_F(RasterViewTrapsInput, AGrabbedHandleSetsTwiceItsDistanceClampedToForty)
{
    StartTraps(2);
    Editor_TrapEntity* pBox = NewPoint(TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, 32, 34);
    pBox->SetWidth(12.0f);
    pBox->SetLength(12.0f);
    const V_Vector centre = pBox->GetPosition();
    const struct
    {
        uint32_t handle;
        V_Vector to;
        float length, width;
    } cases[] = {
        {2, OnGround(32, 40), 12.0f, 12.0f},
        {2, OnGround(32, 34 + 5), 10.0f, 12.0f},
        {0, OnGround(32 - 3, 34), 12.0f, 6.0f},
        {3, V_Vector(32, 34 - 25, centre.z), 40.0f, 12.0f},
    };
    RV_InputState input;
    input.m_LeftButton = input.m_LeftButtonLastTick = true;
    Traps().SelectItem(pBox);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.handle);
        pBox->SetWidth(12.0f);
        pBox->SetLength(12.0f);
        for (uint32_t handle = 0; handle < Editor_TrapEntity::kNumHandles; ++handle)
            pBox->SetHandleGrabbed(handle, handle == c.handle);
        input.m_PickPoint = c.to;
        m_View.OnTrapsDrag(&input);
        EXPECT_NEAR(pBox->GetLength(), c.length, 1e-4f);
        EXPECT_NEAR(pBox->GetWidth(), c.width, 1e-4f);
        ExpectVector(pBox->GetPosition(), centre, 0.0f);
    }

    // Through the view: the press on handle 2 grabs it, the drag out to 6 from the centre makes the length 12, and
    // the release records it.
    pBox->SetLength(5.0f);
    pBox->SetWidth(5.0f);
    Traps().ClearSelection();
    Doc().ResetHistory(false);
    Drag(pBox->GetHandlePosition(2), OnGround(32, 40));
    EXPECT_NEAR(pBox->GetLength(), 12.0f, 0.3f);
    EXPECT_EQ(pBox->GetWidth(), 5.0f);
    ExpectVector(pBox->GetPosition(), centre, 0.0f);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{kModify});
    Doc().Undo();
    EXPECT_EQ(pBox->GetLength(), 5.0f);
}

TEST_F(RasterViewTrapsInput, ATriggerPointDroppedOntoAnotherGoesBackAndOnlyTheOthersAreRecorded)
{
    StartTraps(2);
    Editor_TrapEntity* pTrigger = NewPoint(TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, 26, 34);
    Editor_TrapEntity* pCircle = NewPoint(TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 40, 34);
    // Small and aside, so that its sphere is not in the way of the presses on the trigger.
    Editor_TrapEntity* pDisarm = NewPoint(TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 18, 40);
    pDisarm->SetRadius(1.0f);
    pTrigger->SetWidth(4.0f);
    pTrigger->SetLength(4.0f);
    pTrigger->SetRotationAngles(0, 0, 15.0f);
    pTrigger->SaveState();
    Frame();
    Click(pDisarm->GetPosition());
    Click(pTrigger->GetPosition(), {.shift = true});
    ASSERT_EQ(Traps().GetSelectedItems().GetSize(), 2u);
    Doc().ResetHistory(false);

    const V_Vector triggerAt = pTrigger->GetPosition();
    const V_Vector disarmAt = pDisarm->GetPosition();
    // Ten units east the trigger's box meets the other trigger's circle of 5.
    Drag(triggerAt, OnGround(36, 34));
    ExpectVector(pTrigger->GetPosition(), triggerAt, 0.0f);
    float x = 0, y = 0, z = 0;
    pTrigger->GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 15.0f);
    EXPECT_EQ(pTrigger->GetWidth(), 4.0f);
    EXPECT_EQ(pTrigger->GetLength(), 4.0f);
    EXPECT_GT(pDisarm->GetPosition().x - disarmAt.x, 8.0f);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{kModify});

    // The circle dropped onto the box alone: back, its unused sizes still 0, and nothing recorded.
    Click(pCircle->GetPosition());
    ASSERT_EQ(Traps().GetSelectedItems().GetSize(), 1u);
    Doc().ResetHistory(false);
    const V_Vector circleAt = pCircle->GetPosition();
    Drag(circleAt, OnGround(30, 34));
    ExpectVector(pCircle->GetPosition(), circleAt, 0.0f);
    EXPECT_EQ(pCircle->GetLength(), 0.0f);
    EXPECT_EQ(pCircle->GetWidth(), 0.0f);
    EXPECT_EQ(pCircle->GetRadius(), 5.0f);
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

TEST_F(RasterViewTrapsInput, DeleteTakesSelectedPointsAsOneStepAndEachSelectedTrapAsItsOwn)
{
    StartTraps(2);
    const uint32_t second = NewTrap();
    const uint32_t guids[] = {
        NewPoint(TRAP_ENTITY_KIND_DISARM, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 26, 34)->GetGUID(),
        NewPoint(TRAP_ENTITY_KIND_EFFECT, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 38, 34)->GetGUID(),
        NewPoint(TRAP_ENTITY_KIND_TRIGGER, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, 32, 40, second)->GetGUID(),
    };
    Traps().SelectItem(Traps().FindEntityForObject(guids[0]));
    Traps().SelectItem(Traps().FindEntityForObject(guids[1]));
    m_View.RunKeys(Doc(), RasterViewKeyEvent::Held, VK_DELETE);
    EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 0u);
    EXPECT_EQ(Traps().FindEntityForObject(guids[0]), nullptr);
    EXPECT_EQ(Traps().FindEntityForObject(guids[1]), nullptr);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Delete Trap Entity [Delete Trap Entity]"});
    Doc().Undo();
    EXPECT_NE(Traps().FindEntityForObject(guids[0]), nullptr);
    EXPECT_NE(Traps().FindEntityForObject(guids[1]), nullptr);

    // Both traps, with a point of the second selected too: the point goes with its trap.
    Doc().ResetHistory(false);
    Traps().SelectItem(Traps().FindTrap(m_Trap)->element);
    Traps().SelectItem(Traps().FindTrap(second)->element);
    Traps().SelectItem(Traps().FindEntityForObject(guids[2]));
    m_View.DeleteSelectedTraps();
    EXPECT_EQ(Traps().GetTraps().GetSize(), 0u);
    EXPECT_EQ(Traps().FindEntityForObject(guids[2]), nullptr);
    EXPECT_EQ(Traps().GetSelectedItems().GetSize(), 0u);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Delete Trap", u"Delete Trap"}));
    Doc().Undo();
    Doc().Undo();
    EXPECT_EQ(Traps().GetTraps().GetSize(), 2u);
    for (const uint32_t guid : guids)
        EXPECT_NE(Traps().FindEntityForObject(guid), nullptr) << guid;
}
