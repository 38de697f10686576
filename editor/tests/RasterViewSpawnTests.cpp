// The Spawns mode in the 3D view: the frame draws the triggers and points of the current layer in their kinds'
// colours (white when selected, nothing for a hidden spawn or with Show Spawns off), and the mode's input places,
// picks, drags, turns and deletes them through scripted mouse and key samples.

#include "HistorySteps.h"
#include "RasterViewLevelFixture.h"
#include "ExpectVector.h"
#include "ScriptedMessageBoxes.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/RV_Spawns.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// The ground's checks and the cursor's mark hold a stray pixel or two of the entities' colours.
constexpr long kStrayPixels = 5;

// One channel full, the others dark: the flat colours the entities are drawn in (white: all full).
bool IsSpawnColour(DWORD pixel, DWORD colour)
{
    for (const uint32_t shift : {16u, 8u, 0u})
    {
        const uint32_t value = (pixel >> shift) & 0xFFu;
        const bool full = ((colour >> shift) & 0xFFu) != 0;
        if (full ? value < 0xE0u : value > 0x20u)
            return false;
    }
    return true;
}

class RasterViewSpawns : public RasterViewLevelFixture
{
protected:
    Editor_MonsterSpawnManager& Spawns() { return Doc().m_MonsterSpawnManager; }
    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }

    void Frame()
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
    }

    template <typename T> T* Make(const V_Vector& position, uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        T* pItem = V_NewObject<T>(u"" __FILE__, __LINE__);
        pItem->SetGUID(Doc().TakeNextGUID());
        V_String name;
        name.Format(u"Item %u", pItem->GetGUID());
        pItem->SetName(name);
        if constexpr (std::is_base_of_v<Editor_MonsterSpawnEntity, T>)
        {
            pItem->SetTerrainLayer(layer);
            pItem->SetPosition(position);
        }
        return pItem;
    }

    // A spawn with a trigger, and a group with a spawn point and a guard point, in a row across the view.
    void BuildSpawn()
    {
        m_pSpawn = Make<Editor_MonsterSpawn>(V_Vector());
        ASSERT_TRUE(Spawns().AddSpawn(m_pSpawn));
        m_pGroup = Make<Editor_MonsterSpawnGroup>(V_Vector());
        ASSERT_TRUE(m_pSpawn->AddGroup(m_pGroup));
        m_pTrigger = Make<Editor_MonsterSpawnTrigger>(OnGround(24, 34));
        m_pTrigger->SetRadius(3.0f);
        ASSERT_TRUE(m_pSpawn->AddTrigger(m_pTrigger));
        m_pPoint = Make<Editor_MonsterSpawnPoint>(OnGround(32, 34));
        ASSERT_TRUE(m_pGroup->AddSpawnPoint(m_pPoint));
        m_pGuard = Make<Editor_MonsterSpawnGuardPoint>(OnGround(40, 34));
        m_pGuard->SetRadius(3.0f);
        ASSERT_TRUE(m_pGroup->AddGuardPoint(m_pGuard));
    }

    Editor_MonsterSpawn* m_pSpawn = nullptr;
    Editor_MonsterSpawnGroup* m_pGroup = nullptr;
    Editor_MonsterSpawnTrigger* m_pTrigger = nullptr;
    Editor_MonsterSpawnPoint* m_pPoint = nullptr;
    Editor_MonsterSpawnGuardPoint* m_pGuard = nullptr;
};
} // namespace

TEST_F(RasterViewSpawns, TheFrameDrawsTheCurrentLayersEntitiesInTheirKindsColours)
{
    StartLevel();
    BuildSpawn();
    // A second spawn point on the layer below is never drawn on this one.
    Editor_MonsterSpawnPoint* pBelow = Make<Editor_MonsterSpawnPoint>(OnGround(32, 30), V_TERRAIN_LAYER_BOTTOM);
    pBelow->SetRadius(3.0f);
    ASSERT_TRUE(m_pGroup->AddSpawnPoint(pBelow));

    const struct
    {
        const char* name;
        bool showSpawns, hidden, pointSelected, pointHovered;
        bool yellow, red, blue, white, green;
    } cases[] = {
        {"editor-view-spawns", true, false, false, false, true, true, true, false, false},
        {"editor-view-spawns-selected", true, false, true, false, true, false, true, true, false},
        {"editor-view-spawns-hovered", true, false, false, true, true, false, true, false, true},
        {"editor-view-spawns-hidden", true, true, false, false, false, false, false, false, false},
        {"editor-view-spawns-off", false, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc().m_ShowSpawns = c.showSpawns;
        m_pSpawn->m_IsHidden = c.hidden ? 1 : 0;
        Spawns().ClearSelection();
        if (c.pointSelected)
            Spawns().SelectItem(m_pPoint);
        m_pPoint->SetHighlighted(c.pointHovered);
        const std::vector<DWORD> frame = DrawFrame(c.name);
        const auto count = [&frame](DWORD colour)
        { return std::count_if(frame.begin(), frame.end(), [colour](DWORD p) { return IsSpawnColour(p, colour); }); };
        const struct
        {
            const char* colour;
            DWORD value;
            bool expected;
        } colours[] = {{"yellow", 0xFFFF00u, c.yellow},
                       {"red", 0xFF0000u, c.red},
                       {"blue", 0x0000FFu, c.blue},
                       {"white", 0xFFFFFFu, c.white},
                       {"green", 0x00FF00u, c.green}};
        for (const auto& colour : colours)
        {
            if (colour.expected)
                EXPECT_GT(count(colour.value), 20) << colour.colour;
            else
                EXPECT_LT(count(colour.value), kStrayPixels) << colour.colour;
        }
    }
}

namespace
{
// The Spawns mode's select sub-mode over a spawn of a trigger, a spawn point and a guard point, nothing selected.
class RasterViewSpawnsInput : public RasterViewSpawns
{
protected:
    void StartSelecting()
    {
        StartLevel();
        BuildSpawn();
        Doc().m_EditMode = EDITMODE_SPAWNS;
        Doc().m_MaxHistorySize = 1000;
        Doc().m_PlaceSelectMode = 2;
        Spawns().ClearSelection();
        Frame();
    }

    // A press on the entity, a drag of the cursor by the offset in steps, and the release.
    void Drag(const V_Vector& from, int32_t dx, int32_t dy, const InputKeys& keys = {})
    {
        const CPoint start = ScreenOf(from);
        Tick(CPoint(start.x + 1, start.y), false, keys);
        Tick(start, false, keys);
        Tick(start, true, keys);
        for (int32_t step = 1; step <= 4; ++step)
            Tick(CPoint(start.x + dx * step / 4, start.y + dy * step / 4), true, keys);
        Tick(CPoint(start.x + dx, start.y + dy), false, keys);
    }

    std::vector<Editor_MonsterSpawnEntity*> All() { return {m_pTrigger, m_pPoint, m_pGuard}; }
};
} // namespace

TEST_F(RasterViewSpawnsInput, AClickPlacesWhatThePanelChoseForTheSelectedSpawnOrGroup)
{
    StartLevel();
    BuildSpawn();
    Doc().m_EditMode = EDITMODE_SPAWNS;
    Doc().m_PlaceSelectMode = 1;
    Spawns().ClearSelection();
    Frame();
    const size_t steps = HistorySteps(Doc()).size();
    // Nothing chosen yet (a new level): a click places nothing.
    ASSERT_EQ(Spawns().m_PlacementKind, SPAWN_PLACE_NOTHING);
    Click(OnGround(30, 40));
    // A spawn point needs a selected group.
    Spawns().m_PlacementKind = SPAWN_PLACE_SPAWN_POINT;
    Click(OnGround(30, 40));
    EXPECT_EQ(HistorySteps(Doc()).size(), steps);

    Spawns().SelectTreeItem(m_pGroup->GetGUID(), SPAWN_TREE_ITEM_GROUP);
    Click(OnGround(30, 40));
    ASSERT_EQ(m_pGroup->GetSpawnPoints().GetSize(), 2u);
    const Editor_MonsterSpawnPoint* pNew = m_pGroup->GetSpawnPoints().GetTailNode()->element;
    // The click lands on a whole pixel, a tenth of a unit or so away at that distance.
    VorneTest::ExpectVector(pNew->GetPosition(), OnGround(30, 40), 0.15f);
    EXPECT_EQ(pNew->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
    EXPECT_TRUE(pNew->IsSelected());
    // The group has its guard point: a second is refused with a message.
    Spawns().m_PlacementKind = SPAWN_PLACE_GUARD_POINT;
    VorneTest::ExpectBox(u"Error", u"You already have a guard point for this spawn group!", IDOK, MB_OK);
    Click(OnGround(34, 40));
    EXPECT_EQ(m_pGroup->GetGuardPoints().GetSize(), 1u);
    // A trigger goes to the selected spawn.
    Spawns().m_PlacementKind = SPAWN_PLACE_TRIGGER;
    Click(OnGround(36, 40));
    EXPECT_EQ(m_pSpawn->GetTriggers().GetSize(), 2u);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Create Spawn Point", u"Create Spawn Trigger"}));
}

TEST_F(RasterViewSpawnsInput, ADragOfThreeEntitiesIsOneStepAndAPlainClickRecordsNothing)
{
    StartSelecting();
    for (Editor_MonsterSpawnEntity* pEntity : All())
        Click(pEntity->GetPosition(), {.shift = true});
    ASSERT_EQ(Spawns().GetSelectedEntities().GetSize(), 3u);
    // A click on a selected entity keeps the selection and moves nothing.
    Click(m_pPoint->GetPosition());
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 3u);
    EXPECT_TRUE(HistorySteps(Doc()).empty());

    std::vector<V_Vector> before;
    for (Editor_MonsterSpawnEntity* pEntity : All())
        before.push_back(pEntity->GetPosition());
    Drag(m_pPoint->GetPosition(), 0, -40);
    const std::vector<std::u16string> steps = HistorySteps(Doc());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], u"Modify Spawn Entity [Modify Spawn Point] [Modify Spawn Entity]");
    const float moved = m_pPoint->GetPosition().y - before[1].y;
    EXPECT_GT(moved, 2.0f);
    EXPECT_NEAR(m_pTrigger->GetPosition().y - before[0].y, moved, 1e-3f);
    Doc().Undo();
    for (size_t i = 0; i < before.size(); ++i)
        VorneTest::ExpectVector(All()[i]->GetPosition(), before[i], 1e-4f);
    Doc().Redo();
    EXPECT_NEAR(m_pGuard->GetPosition().y - before[2].y, moved, 1e-3f);
}

TEST_F(RasterViewSpawnsInput, ZRaisesSixtyOverTheViewsHeightCtrlTurnsByTheRotateSpeedAndEdgesHold)
{
    StartSelecting();
    Click(m_pPoint->GetPosition());
    ASSERT_EQ(Spawns().GetSelectedEntities().GetSize(), 1u);
    const V_Vector start = m_pPoint->GetPosition();
    // Up half the height of the view with Z: thirty units up (sixty over the whole height), x and y as they were.
    // The cursor stays over the ground, where the view hands the ticks on.
    Drag(start, 0, -static_cast<int32_t>(kViewHeight) / 2, {.z = true});
    VorneTest::ExpectVector(m_pPoint->GetPosition(), V_Vector(start.x, start.y, start.z + 30.0f), 1e-3f);
    Doc().Undo();
    VorneTest::ExpectVector(m_pPoint->GetPosition(), start, 1e-4f);

    // Across half the width with Ctrl: turned by half the Rotate Speed about z.
    Doc().m_RotateSpeed = 200.0f;
    Drag(start, static_cast<int32_t>(kViewWidth) / 2, 0, {.ctrl = true});
    float x = 0, y = 0, z = 0;
    m_pPoint->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 100.0f, 1e-3f);
    VorneTest::ExpectVector(m_pPoint->GetPosition(), start, 1e-4f);

    // Pushed past the layer's edges, an entity stops on them.
    const V_PointerList<Editor_MonsterSpawnEntity>& selected = Spawns().GetSelectedEntities();
    ASSERT_EQ(selected.GetSize(), 1u);
    const float width = Doc().m_LevelSystem.GetTopLayerWidth();
    const struct
    {
        V_Vector from;
        V_Vector push;
        V_Vector expected;
    } edges[] = {{V_Vector(width - 1.5f, 30, 2), V_Vector(5, 0, 0), V_Vector(width - 1.0f, 30, 2)},
                 {V_Vector(20, 0.5f, 2), V_Vector(0, -3, 0), V_Vector(20, 0, 2)}};
    for (const auto& edge : edges)
    {
        m_pPoint->SetPosition(edge.from);
        RV_InputState input;
        input.m_LeftButton = input.m_LeftButtonLastTick = true;
        input.m_MouseDeltaX = 1;
        input.m_PickDelta = edge.push;
        m_View.OnSpawnsDrag(&input);
        VorneTest::ExpectVector(m_pPoint->GetPosition(), edge.expected, 1e-4f);
    }
}

TEST_F(RasterViewSpawnsInput, ARubberBandSelectsTheCurrentLayersEntitiesInsideIt)
{
    StartSelecting();
    Editor_MonsterSpawnPoint* pBelow = Make<Editor_MonsterSpawnPoint>(OnGround(32, 36), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_TRUE(m_pGroup->AddSpawnPoint(pBelow));
    Spawns().SelectItem(m_pGuard);
    Frame();
    // A press on empty ground clears the selection and starts the band; the band round the trigger and the spawn
    // point selects those two only.
    const CPoint corner = ScreenOf(OnGround(20, 30));
    const CPoint far = ScreenOf(OnGround(35, 38));
    Tick(CPoint(corner.x + 1, corner.y), false);
    Tick(corner, false);
    Tick(corner, true);
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
    EXPECT_FALSE(m_pGuard->IsSelected());
    EXPECT_TRUE(m_View.m_IsBoxSelecting[SPAWNS_BOX_SELECT]);
    Tick(CPoint((corner.x + far.x) / 2, (corner.y + far.y) / 2), true);
    Tick(far, true);
    Tick(far, false);
    EXPECT_TRUE(m_pTrigger->IsSelected());
    EXPECT_TRUE(m_pPoint->IsSelected());
    EXPECT_FALSE(m_pGuard->IsSelected());
    EXPECT_FALSE(pBelow->IsSelected());
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 2u);
    EXPECT_FALSE(m_View.m_IsBoxSelecting[SPAWNS_BOX_SELECT]);
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

TEST_F(RasterViewSpawnsInput, DeleteOfTwoPointsAndATriggerIsOneStep)
{
    StartSelecting();
    Editor_MonsterSpawnPoint* pSecond = Make<Editor_MonsterSpawnPoint>(OnGround(32, 38));
    ASSERT_TRUE(m_pGroup->AddSpawnPoint(pSecond));
    const uint32_t guids[3] = {m_pTrigger->GetGUID(), m_pPoint->GetGUID(), pSecond->GetGUID()};
    for (Editor_MonsterSpawnEntity* pEntity :
         {static_cast<Editor_MonsterSpawnEntity*>(m_pTrigger), static_cast<Editor_MonsterSpawnEntity*>(m_pPoint),
          static_cast<Editor_MonsterSpawnEntity*>(pSecond)})
        Spawns().SelectItem(pEntity);
    m_View.DeleteSelectedSpawnEntities();
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
    EXPECT_EQ(Spawns().FindTrigger(guids[0]), nullptr);
    EXPECT_EQ(m_pGroup->GetSpawnPoints().GetSize(), 0u);
    EXPECT_EQ(HistorySteps(Doc()),
              (std::vector<std::u16string>{u"Delete Spawn Trigger [Delete Spawn Point] [Delete Spawn Point]"}));
    Doc().Undo();
    EXPECT_NE(Spawns().FindTrigger(guids[0]), nullptr);
    EXPECT_NE(Spawns().FindSpawnPoint(guids[1]), nullptr);
    EXPECT_NE(Spawns().FindSpawnPoint(guids[2]), nullptr);
    EXPECT_EQ(m_pGroup->GetGuardPoints().GetSize(), 1u);
}
