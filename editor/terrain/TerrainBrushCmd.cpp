/*
 * Gives the terrain brush commands their shared handling of document state. InitFrame records the
 * brush footprint and the layer, and the put-back methods write the footprint into the document
 * again. They share a flag that spares the first run a copy while the document still holds what
 * InitFrame took. Selections are saved by a snapshot and swapped in and out by a scope guard.
 */
#include "editor/terrain/TerrainBrushCmd.h"

#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cstring>

uint32_t BrushCmdBitWords(const V_BitArray& bits)
{
    // Rounds up: 32 bits give 1 word, 33 give 2. Zero is handled apart because 0 - 1 would wrap in
    // unsigned arithmetic.
    return bits.GetNumBits() == 0 ? 0 : (bits.GetNumBits() - 1) / 32 + 1;
}

uint32_t GatherTerrainSmoothingTaps(const V_Terrain& terrain, const BrushFootprintEntry& entry, float centreWeight,
                                    const V_TerrainVertex* pTaps[9], float weights[9])
{
    const uint32_t across = terrain.GetNumVertsAcross();
    uint32_t numTaps = 0;
    ForEachSmoothingTap(entry.m_Column, entry.m_Row, across, terrain.GetNumVertsDeep(), centreWeight,
                        [&](uint32_t column, uint32_t row, float weight)
                        {
                            // A missing record leaves no gap in the arrays. At corner (0, 0) of a
                            // larger grid, five of the nine taps fall off the grid and repeat the
                            // vertex, so its own weight adds up to centreWeight + 5.
                            if (const V_TerrainVertex* pVertex = terrain.GetVertex(row * across + column))
                            {
                                pTaps[numTaps] = pVertex;
                                weights[numTaps++] = weight;
                            }
                        });
    return numTaps;
}

void BrushStepFootprint::Take(const BrushFootprintEntry* pEntries, uint32_t count)
{
    // The footprint the last step took, while a step still holds it.
    static std::weak_ptr<const std::vector<BrushFootprintEntry>> s_pLastTaken;
    // The weak pointer does not keep the array alive, so it is freed with the last step that holds
    // it. Only the latest footprint is compared: going from A to B and back to A makes a new
    // array.
    const auto pLast = s_pLastTaken.lock();
    if (pLast != nullptr && pLast->size() == count &&
        (count == 0 || std::memcmp(pLast->data(), pEntries, count * sizeof(BrushFootprintEntry)) == 0))
    {
        m_pEntries = pLast;
        return;
    }
    auto pTaken = std::make_shared<const std::vector<BrushFootprintEntry>>(pEntries, pEntries + count);
    s_pLastTaken = pTaken;
    m_pEntries = std::move(pTaken);
}

void TerrainSelectionSnapshot::Take(const CMedDoc& doc)
{
    m_SelectedVertices.CopyFrom(doc.m_SelectedVertices);
    m_SelectedVertexBits = doc.m_SelectedVertexBits;
}

uint32_t TerrainSelectionSnapshot::GetMemorySize() const
{
    // Three entries and 100 bits give 3 * 20 + 4 * 4 = 76 bytes.
    return kBrushCmdSelectionEntrySize * m_SelectedVertices.GetSize() + 4 * BrushCmdBitWords(m_SelectedVertexBits);
}

ScopedTerrainSelection::ScopedTerrainSelection(CMedDoc& doc, const TerrainSelectionSnapshot& snapshot) : m_Doc(doc)
{
    m_SetAside.Take(doc);
    doc.m_SelectedVertices.CopyFrom(snapshot.m_SelectedVertices);
    doc.m_SelectedVertexBits = snapshot.m_SelectedVertexBits;
}

void ScopedTerrainSelection::Restore()
{
    // The destructor calls this again after an explicit Restore; without the flag that second call
    // would undo selection changes made in between.
    if (m_Restored)
        return;
    m_Restored = true;
    m_Doc.m_SelectedVertices.CopyFrom(m_SetAside.m_SelectedVertices);
    m_Doc.m_SelectedVertexBits = m_SetAside.m_SelectedVertexBits;
}

TerrainBrushCmd::TerrainBrushCmd(const char16_t* name, int32_t iconIndex)
{
    m_Name = name;
    m_IconIndex = iconIndex;
}

bool TerrainBrushCmd::InitFrame(CMedDoc* pDoc, bool needsView)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (needsView && pDoc->m_pRasterView == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc->m_pRasterView", V_THIS_FILE, __LINE__, u"");
    m_pDoc = pDoc;
    m_NumFootprintEntries =
        pDoc->m_NumBrushFootprint < kFootprintCapacity ? pDoc->m_NumBrushFootprint : kFootprintCapacity;
    m_Footprint.Take(pDoc->m_BrushFootprint, m_NumFootprintEntries);
    m_FootprintInDocument = true;
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
    return true;
}

void TerrainBrushCmd::PutFootprintBackForRun() const
{
    // The flag serves one run only: a redo finds it cleared and copies the footprint, as does a
    // first run when the document's count has changed.
    const bool inDocument = m_FootprintInDocument && m_pDoc->m_NumBrushFootprint == m_NumFootprintEntries;
    m_FootprintInDocument = false;
    if (!inDocument)
        PutFootprintBack();
}

void TerrainBrushCmd::PutFootprintBack() const
{
    m_FootprintInDocument = false;
    m_pDoc->m_NumBrushFootprint = m_NumFootprintEntries;
    std::copy_n(m_Footprint.GetData(), m_Footprint.GetSize(), m_pDoc->m_BrushFootprint);
}

bool TerrainBrushCmd::FindTerrains(Editor_Terrain*& pEditorTerrain, V_Terrain*& pTerrain,
                                   const char16_t* editorTerrainAssertion) const
{
    // Both outputs are written on failure too: pTerrain is then null, while pEditorTerrain may
    // still point to a terrain.
    pTerrain = nullptr;
    pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(Layer());
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(editorTerrainAssertion, V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}

void TerrainBrushCmd::CopyViewLakeList(V_CopyList<uint32_t>& lakeIDs) const
{
    // Without a view the caller gets an empty list instead of keeping its old ids.
    if (m_pDoc != nullptr && m_pDoc->m_pRasterView != nullptr)
        lakeIDs.CopyFrom(m_pDoc->m_pRasterView->m_TouchedLakeIDs);
    else
        lakeIDs.Clear();
}

void TerrainBrushCmd::PutViewLakeListBack(const V_CopyList<uint32_t>& lakeIDs) const
{
    // Needs both the document and its 3D view to exist, unlike CopyViewLakeList.
    m_pDoc->m_pRasterView->m_TouchedLakeIDs.CopyFrom(lakeIDs);
}
