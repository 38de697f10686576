// The Spawns mode in the 3D view: the frame draws the triggers and points of the current layer in their kinds'
// colours (white when selected, nothing for a hidden spawn or with Show Spawns off), and the mode's input places,
// picks, drags, turns and deletes them through scripted mouse and key samples.

#include "HistorySteps.h"
#include "RasterViewLevelFixture.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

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
        Frame();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        VorneTest::SaveFramePng(c.name, width, height, reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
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
