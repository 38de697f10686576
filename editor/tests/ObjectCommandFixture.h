#pragma once
// The place and delete commands of units, buildings, objects, decals and effects as the objects mode runs them: the
// placed-items document with ground on both layers, the effect system started, type rows whose keep casts a ground
// decal and makes its ground impassable, and the engine pools a test checks for balance.

#include "PlacedItemsFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/objects/Editor_Effect.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "game/Level.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Standard/containers/V_BitArray.h"
#include "v_decal/V_DecalManager.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <string>
#include <vector>

namespace MedTest
{
// Rows of the sample data's tables: a decal and an effect with effect data.
inline constexpr uint32_t kScorchDecalRow = 0;
inline constexpr uint32_t kSpotShadowDecalRow = 1;
inline constexpr uint32_t kCampfireEffectRow = 2;

// How many engine decals and effects the document's pools have handed out.
struct EnginePoolCounts
{
    uint32_t placedDecals = 0;
    uint32_t objectDecals = 0;
    uint32_t effects = 0;

    bool operator==(const EnginePoolCounts&) const = default;
};

class ObjectCommandFixture : public PlacedItemsFixture
{
protected:
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        StartEffectSystem();
        // The keep casts the spot shadow and makes the ground under it impassable.
        EditorObjectData keep = PlacedItemsTypeRow(u"Keep", u"BUILDING_KEEP", SampleModelArchives::kBannerModelID);
        keep.m_DecalID = kSpotShadowDecalRow;
        keep.m_CreatesImpassable = true;
        Hub().m_BuildingManager.SetTypeData({keep});
        GiveGroundOnBothLayers();
    }

    static float GroundOf(uint32_t layer) { return layer == V_TERRAIN_LAYER_TOP ? kMarkupGround : kBottomLayerGround; }

    // The command set up and run as the objects mode runs it; null when its Execute failed (it is destroyed then).
    template <typename Command, typename... Args> Command* Run(Args&&... args)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->InitWithType(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, false) ? pCmd : nullptr;
    }

    // A unit, building or object placed through its command, turned 15 degrees about z.
    Editor_Object* PlaceThroughCommand(uint32_t kind, uint32_t row, const V_Vector& at, int32_t player = 0)
    {
        const uint32_t model = Hub().GetPlaceableData(row, kind)->m_ModelID;
        PlaceObjectCmd* pCmd =
            Run<PlaceObjectCmd>(at, 0.0f, 0.0f, 15.0f, V_Vector(1, 1, 1), 1u, model, player, kind, row);
        EXPECT_NE(pCmd, nullptr);
        return pCmd != nullptr ? dynamic_cast<Editor_Object*>(Hub().FindItem(pCmd->GetGUID())) : nullptr;
    }

    // A delete command of the item run as the objects mode's delete runs it.
    template <typename Command, typename Item> Command* RunDelete(Item* pItem)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), pItem);
        return Doc().ExecuteCommand(pCmd, false) ? pCmd : nullptr;
    }

    EnginePoolCounts PoolCounts()
    {
        return {Doc().m_DecalManager.GetNumUsedDecals(), Doc().m_ObjectDecalManager.GetNumUsedDecals(),
                Doc().m_EffectManager.GetAllEffects().GetSize()};
    }

    bool NameInUse(const std::u16string& name)
    {
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name.c_str()), index);
    }

    // Every name of the pool, sorted.
    std::vector<std::u16string> UsedNames()
    {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < Doc().m_UsedNames.GetSize(); ++i)
            names.push_back(Text(Doc().m_UsedNames[i]));
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<uint32_t> GUIDsOf(const V_PointerList<Editor_Placeable>& items)
    {
        std::vector<uint32_t> guids;
        for (auto* node = items.GetHeadNode(); node; node = node->next)
            guids.push_back(node->element->GetGUID());
        std::sort(guids.begin(), guids.end());
        return guids;
    }

    static bool Holds(const V_PointerList<Editor_Placeable>& items, uint32_t guid)
    {
        const std::vector<uint32_t> guids = GUIDsOf(items);
        return std::find(guids.begin(), guids.end(), guid) != guids.end();
    }

    // A clear bit of the user impassability map is a tile made impassable.
    bool IsImpassable(uint32_t layer, const V_Vector& at)
    {
        const V_BitArray* pMap = Doc().m_LevelSystem.GetUserImpassabilityMap(layer, 0);
        const V_Terrain* pTerrain = Doc().m_LevelSystem.GetTerrain(layer);
        EXPECT_NE(pMap, nullptr);
        EXPECT_NE(pTerrain, nullptr);
        if (pMap == nullptr || pTerrain == nullptr)
            return false;
        const uint32_t column = static_cast<uint32_t>(at.x);
        const uint32_t row = static_cast<uint32_t>(at.y);
        return !pMap->IsBitSet(column + row * pTerrain->GetNumTilesAcross());
    }

    // The GetTickCount of the next millisecond, so that a start after it is told from one before.
    static uint32_t NextTick()
    {
        const uint32_t now = GetTickCount();
        uint32_t next = now;
        while (next == now)
            next = GetTickCount();
        return next;
    }
};
} // namespace MedTest
