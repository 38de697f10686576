// The Lakes mode's input handler of the 3D view: while the left button is down each tick makes one step of the
// current lake tool's command, the first tick of a stroke a new history entry and the later ones its children. The
// lakes' water is built again once, when the stroke ends; with the button up the mouse may ripple the water.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/PaintLakeAlphaCmd.h"
#include "editor/lakes/PaintLakeCmd.h"
#include "editor/lakes/RoughenLakeAlphaCmd.h"
#include "editor/lakes/SmoothLakeAlphaCmd.h"
#include "editor/resources/EditorResources.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterManager.h"

namespace
{
enum LakeTool : uint32_t
{
    kLakePaintWater = 0,
    kLakePaintAlpha = 1,
    kLakeSmoothAlpha = 2,
    kLakeRoughenAlpha = 3,
};

// The least brush that makes a lake: a shore all round and something inside it.
constexpr uint32_t kLeastLakeBrush = 4;
constexpr float kMouseRippleRadius = 2.0f;
constexpr float kMouseRippleDepth = 0.5f;
} // namespace

void CRasterView::OnLakesInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    CMedDoc& doc = *pDoc;
    if (input.m_LeftButton)
    {
        switch (doc.m_LakeTool)
        {
        case kLakePaintWater:
            OnLakePaintWater(doc, input);
            break;
        case kLakePaintAlpha:
            OnLakePaintAlpha(doc, input);
            break;
        // Ctrl swaps smoothing and roughening.
        case kLakeSmoothAlpha:
            input.m_Ctrl ? OnLakeRoughenAlpha(doc, input) : OnLakeSmoothAlpha(doc, input);
            break;
        case kLakeRoughenAlpha:
            input.m_Ctrl ? OnLakeSmoothAlpha(doc, input) : OnLakeRoughenAlpha(doc, input);
            break;
        default:
            break;
        }
        RequestRedraw();
    }
    else if (input.m_LeftButtonLastTick)
    {
        doc.m_WaterManager.RebuildAllLakes();
        doc.RebuildLayerPassability(doc.m_CurrentTerrainLayer);
        RefreshMiniMap(doc);
    }
    else if (doc.m_RippleWaterWithMouse)
    {
        if (input.m_MouseDeltaX == 0 && input.m_MouseDeltaY == 0)
            return;
        RippleLakesUnderBrush(doc);
    }
    V_WaterManager::SetAllVisible(true);
}

void CRasterView::OnLakePaintWater(CMedDoc& doc, const RV_InputState& input)
{
    const MedBrush& brush = doc.m_CurrentBrush;
    const bool smallBrush = brush.m_Width < kLeastLakeBrush || brush.m_Height < kLeastLakeBrush;
    if (!smallBrush && doc.m_LevelSystem.DoesTerrainExist() && doc.m_NumBrushFootprint != 0)
    {
        auto* pCmd = V_NewObject<PaintLakeCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc);
        KeepStrokeStep(doc, input, pCmd);
        return;
    }
    AfxMessageBox(smallBrush ? IDS_LAKE_BRUSH_TOO_SMALL : IDS_LAKE_NEEDS_TERRAIN, MB_OK);
    // The click is spent: the next tick sees the button up, so the box does not come again and the next press
    // starts a stroke of its own.
    m_IgnoreButtonsOnce = true;
}

void CRasterView::OnLakePaintAlpha(CMedDoc& doc, const RV_InputState& input)
{
    auto* pCmd = V_NewObject<PaintLakeAlphaCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, input.m_Ctrl);
    KeepStrokeStep(doc, input, pCmd);
}

void CRasterView::OnLakeSmoothAlpha(CMedDoc& doc, const RV_InputState& input)
{
    auto* pCmd = V_NewObject<SmoothLakeAlphaCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, static_cast<int32_t>(doc.m_CurrentBrush.m_Rate * 100.0f));
    if (!KeepStrokeStep(doc, input, pCmd))
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
}

void CRasterView::OnLakeRoughenAlpha(CMedDoc& doc, const RV_InputState& input)
{
    auto* pCmd = V_NewObject<RoughenLakeAlphaCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, doc.m_LakeRoughenRange * 0.2f);
    if (!KeepStrokeStep(doc, input, pCmd))
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
}

void CRasterView::RippleLakesUnderBrush(CMedDoc& doc)
{
    const Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pTerrain == nullptr)
        return;
    const uint32_t numVertices = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    const float resolution = pTerrain->GetGridResolution();
    for (uint32_t i = 0; i < doc.m_NumBrushFootprint; ++i)
    {
        const BrushFootprintEntry& entry = doc.m_BrushFootprint[i];
        const V_TerrainVertex* pVertex =
            entry.m_VertexIndex < numVertices ? pTerrain->GetVertex(entry.m_VertexIndex) : nullptr;
        if (pVertex == nullptr || (pVertex->m_ApplicationFlags & LAKE_STATE_INTERIOR) == 0)
            continue;
        const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags);
        const Editor_Water* pLake = lakeID != 0 ? doc.m_WaterManager.FindLake(lakeID) : nullptr;
        // A lake whose water is not built yet has nothing to ripple.
        V_Water* pWater = pLake != nullptr ? pLake->GetWaterObject() : nullptr;
        if (pWater == nullptr)
            continue;
        const float x = static_cast<float>(entry.m_Column) * resolution;
        const float y = static_cast<float>(entry.m_Row) * resolution;
        if (pWater->GetRippleHeightAt(x, y) >= 0.0f && pWater->GetRippleVelocityAt(x, y) <= 0.0f)
            pWater->PushRipple(x, y, kMouseRippleRadius, kMouseRippleDepth);
    }
}
