/*
 * Runs one step of a water translucency brush and takes it back. Execute walks the footprint,
 * records each vertex's flags and index side by side, and writes the value the derived brush
 * returns from NewValue. The lakes met on the way are collected by ID, and both directions end by
 * refreshing their surfaces. Undo depends on the lists of the last Execute, which stay filled
 * until the next one.
 */
#include "editor/lakes/LakeAlphaCmd.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr uint32_t kTranslucencyShift = 8;
constexpr uint32_t kTranslucencyMask = 0xFFu << kTranslucencyShift;

// The vertex of an index, or null after the assertion when the index lies outside the layer.
V_TerrainVertex* LakeAlphaVertex(V_Terrain& terrain, uint32_t index, const char16_t* assertion)
{
    if (index < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep())
        return terrain.GetVertex(index);
    V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
    return nullptr;
}
} // namespace

LakeAlphaCmd::LakeAlphaCmd(const char16_t* name) : TerrainBrushCmd(name, 7)
{
    m_OldFlags.Init(128, 128);
    m_VertexIndices.Init(128, 128);
    m_TouchedLakeIDs.Init(128, 128);
}

float LakeAlphaCmd::GetTranslucency(uint32_t flags)
{
    // The factor is about 1/255, so a byte of 128 reads as 0.502 and 255 as 1.
    return static_cast<float>((flags & kTranslucencyMask) >> kTranslucencyShift) * 0.003921569f;
}

uint32_t LakeAlphaCmd::SetTranslucency(uint32_t flags, float x)
{
    // x has to lie in 0..1: the mask would wrap a larger value rather than limit it. 0.5 gives
    // 127.5, stored as 127.
    return (flags & ~kTranslucencyMask) | (static_cast<uint32_t>(x * 255.0f) & 0xFFu) << kTranslucencyShift;
}

uint32_t LakeAlphaCmd::GetListEntries() const
{
    return m_OldFlags.GetSize() + m_VertexIndices.GetSize() + m_TouchedLakeIDs.GetSize();
}

bool LakeAlphaCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    if (m_ShowsFootprint)
        PutFootprintBack();
    // A redo runs through here too, so the records of the previous run are dropped before new ones
    // are taken.
    m_OldFlags.Clear();
    m_VertexIndices.Clear();
    m_TouchedLakeIDs.Clear();
    if (m_NumFootprintEntries == 0 && m_NeedsFootprint)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain") || !BeginValues())
        return false;
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        V_TerrainVertex* pVertex = LakeAlphaVertex(*pTerrain, entry.m_VertexIndex, u"pVertex");
        if (pVertex == nullptr)
            continue;
        const uint32_t flags = pVertex->m_ApplicationFlags;
        // Both lists grow together, one entry per vertex found, because UnExecute pairs them by
        // position. A skipped vertex enters neither.
        m_OldFlags.AddTail(flags);
        m_VertexIndices.AddTail(entry.m_VertexIndex);
        const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(flags);
        if (lakeID != 0 && m_TouchedLakeIDs.Find(lakeID) == nullptr)
            m_TouchedLakeIDs.AddTail(lakeID);
        pVertex->m_ApplicationFlags = SetTranslucency(flags, NewValue(*pTerrain, entry, GetTranslucency(flags)));
    }
    RefreshTouchedLakes();
    m_pDoc->SetModifiedFlag(TRUE);
    ExecuteChildren();
    return true;
}

bool LakeAlphaCmd::UnExecute()
{
    if (!CheckDocument(false))
        return false;
    // Children ran last in Execute, so they are undone first.
    UnExecuteChildren();
    PutFootprintBack();
    PutBrushBack();
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain"))
        return false;
    auto* hFlags = m_OldFlags.GetHeadNode();
    for (auto* hIndex = m_VertexIndices.GetHeadNode(); hIndex != nullptr && hFlags != nullptr;
         hIndex = hIndex->next, hFlags = hFlags->next)
        if (V_TerrainVertex* pVertex = LakeAlphaVertex(*pTerrain, hIndex->element, u"pTerrainVertex"))
            pVertex->m_ApplicationFlags = hFlags->element;
    RefreshTouchedLakes();
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}

void LakeAlphaCmd::RefreshTouchedLakes() const
{
    // Lakes are looked up again by ID, since a lake may have been freed since the step ran.
    for (auto* hNode = m_TouchedLakeIDs.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (Editor_Water* pLake = m_pDoc->m_WaterManager.FindLake(hNode->element); Found(pLake, u"pLake"))
            pLake->UpdateSurfaceAlpha(m_pDoc);
}
