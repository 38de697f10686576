#pragma once
// What the brush benches share: the largest footprint the view lays out, and one brush step per iteration made as
// the tools' handlers make it, the steps joined into strokes so that the history drops whole strokes as it fills.

#include "editor/bench/EditorBenchSession.h"
#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The editor once its 3D view runs and a new level of the given size is open, the view the document's own. A bench
// finishes setting it up and then says it is ready.
struct BrushBenchEditor
{
    BrushBenchEditor(const std::string& folderPrefix, uint32_t mapSize)
        : m_Session(folderPrefix), m_NewLevel(mapSize)
    {
        if (!m_Session.MakeNewLevel(m_NewLevel) ||
            m_Session.Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP) == nullptr)
            return;
        m_Session.Doc().m_pRasterView = &m_View;
        m_HasLevel = true;
    }

    // The view goes before the document.
    ~BrushBenchEditor()
    {
        if (m_Session.IsReady())
            m_Session.Doc().m_pRasterView = nullptr;
    }

    // The document once the bench is ready; null before.
    CMedDoc* ReadyDocument() { return m_IsReady ? &m_Session.Doc() : nullptr; }

    EditorBenchSession m_Session;
    EditorBenchNewLevel m_NewLevel;
    CRasterView m_View;
    bool m_HasLevel = false;
    bool m_IsReady = false;
};

// The side × side vertices round the middle of a grid of that many columns, weighted by the document's brush of the
// same size. False when the grid is too small or the footprint not the largest.
inline bool StampLargestFootprint(CMedDoc& doc, uint32_t across, uint32_t side)
{
    if (across < side)
        return false;
    doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = side;
    doc.m_CurrentBrush.BuildWeights();
    const uint32_t first = across / 2 - side / 2;
    doc.m_NumBrushFootprint = 0;
    for (uint32_t row = 0; row < side && doc.m_NumBrushFootprint < CMedDoc::kMaxBrushFootprint; ++row)
        for (uint32_t column = 0; column < side && doc.m_NumBrushFootprint < CMedDoc::kMaxBrushFootprint; ++column)
            doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {doc.m_CurrentBrush.GetWeight(column, row),
                                                               (first + row) * across + first + column, first + column,
                                                               first + row, 0};
    return doc.m_NumBrushFootprint == CMedDoc::kMaxBrushFootprint;
}

// One step per iteration: made, set up, run and handed to the history; without a document the editor did not start.
template <typename Command, typename Setup>
void RunBrushSteps(benchmark::State& state, CMedDoc* pDoc, uint32_t strokeSteps, Setup setup)
{
    if (pDoc == nullptr)
    {
        state.SkipWithError("the editor did not start");
        return;
    }
    CMedDoc& doc = *pDoc;
    doc.ResetHistory(false);
    const uint32_t footprint = doc.m_NumBrushFootprint;
    uint32_t step = 0;
    for (auto _ : state)
    {
        // A step that fails leaves the footprint alone; the handlers would not ask it again.
        doc.m_NumBrushFootprint = footprint;
        Command* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        setup(*pCmd, doc);
        if (!doc.ExecuteCommand(pCmd, step % strokeSteps != 0))
        {
            state.SkipWithError("the step failed");
            return;
        }
        ++step;
    }
    doc.ResetHistory(false);
    state.counters["vertices"] = static_cast<double>(footprint);
}
