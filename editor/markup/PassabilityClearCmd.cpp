/*
 * Resets one whole user map of a layer and pathing category, and can put it back. Execute copies
 * the map before filling it with the kind's empty bit, and UnExecute writes the copy back. Init
 * has to run first, since it fixes the layer and category that both directions look up.
 */
#include "editor/markup/PassabilityClearCmd.h"

#include "editor/document/CMedDoc.h"
#include "game/Level.h"

namespace
{
constexpr int32_t kClearPassabilityIcon = 13;
// The history counts the command without its saved map.
constexpr uint32_t kClearFixedSize = 32;

// The two maps have opposite senses: a set bit here means the tile is not blocked, so emptying
// sets every bit, while the passability map is emptied by clearing.
const PassabilityClearCmd::MapKind kClearedImpassability{&Level::GetUserImpassabilityMap, true};
const PassabilityClearCmd::MapKind kClearedPassability{&Level::GetUserPassabilityMap, false};
} // namespace

PassabilityClearCmd::PassabilityClearCmd(const char16_t* name, const MapKind& kind) : m_Kind(kind)
{
    m_Name = name;
    m_IconIndex = kClearPassabilityIcon;
}

void PassabilityClearCmd::Init(CMedDoc* pDoc, int32_t pathingCategory)
{
    if (!TakeDocument(pDoc))
        return;
    m_PathingCategory = pathingCategory;
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
}

V_BitArray* PassabilityClearCmd::FindMap() const
{
    return (m_pDoc->m_LevelSystem.*m_Kind.m_GetMap)(static_cast<uint32_t>(m_TerrainLayer),
                                                    static_cast<uint32_t>(m_PathingCategory));
}

void PassabilityClearCmd::Rebuild() const
{
    m_pDoc->RebuildLayerPassability(static_cast<uint32_t>(m_TerrainLayer));
    m_pDoc->SetModifiedFlag(TRUE);
}

bool PassabilityClearCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    V_BitArray* pMap = FindMap();
    if (pMap == nullptr)
        return false;
    // Copied on each run and before the fill, so a redo saves the map as it stands at that moment.
    m_SavedMap = *pMap;
    if (m_Kind.m_EmptyBit)
        pMap->SetAll();
    else
        pMap->ClearAll();
    Rebuild();
    ExecuteChildren();
    return true;
}

bool PassabilityClearCmd::UnExecute()
{
    // Children ran last in Execute, so they are undone first, before the map is restored.
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    V_BitArray* pMap = FindMap();
    if (pMap == nullptr)
        return false;
    *pMap = m_SavedMap;
    Rebuild();
    return true;
}

uint32_t PassabilityClearCmd::GetMemorySize() const
{
    return kClearFixedSize + 4 * m_ChildCmds.GetSize();
}

ClearImpassabilityCmd::ClearImpassabilityCmd() : PassabilityClearCmd(u"Clear Impassability", kClearedImpassability) {}

ClearPassabilityCmd::ClearPassabilityCmd() : PassabilityClearCmd(u"Clear Passability", kClearedPassability) {}
