// The Passability mode's input handlers of the 3D view: strokes of the three passability brushes, and at their end
// the rebuild of what they changed.

#include "editor/shell/RasterView.h"
#include "editor/shell/RasterViewStrokeStep.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/PassabilityPaintCmd.h"
#include "game/Level.h"

namespace
{
// These are the values of the document's m_PassabilityTool that paint; with any other, such as 3,
// a press only redraws the view.
constexpr uint32_t kPathingImpassabilityTool = 1;
constexpr uint32_t kPathingPassabilityTool = 2;
constexpr uint32_t kPathingRoadblocksTool = 4;
constexpr uintptr_t kPathingRegionsCode = 53;

// A stroke paints only with a terrain and a pathing category chosen.
bool PathingCanPaint(const CMedDoc& doc)
{
    return doc.m_LevelSystem.DoesTerrainExist() && doc.m_CurrentPathingCategory != V_MAX_ULONG;
}
} // namespace

void CRasterView::OnPassabilityInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || pDoc->m_PlaceSelectMode != 1)
        return;
    if (input.IsPress())
        OnPathingButtonDown(input);
    else if (input.IsRelease())
        OnPathingButtonUp(input);
    // Not an else branch: a press that also moved paints through both handlers, while a release
    // that moved paints nothing more, as OnPathingDrag wants the left button down.
    if (input.HasMoved())
        OnPathingDrag(input);
}

void CRasterView::OnPathingButtonDown(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    // Read again on each press and drag step; holding Ctrl passes false to the brush.
    const bool paint = !input.m_Ctrl;
    switch (pDoc->m_PassabilityTool)
    {
    case kPathingImpassabilityTool:
        PaintImpassabilityStroke(*pDoc, input, paint);
        break;
    case kPathingPassabilityTool:
        PaintPassabilityStroke(*pDoc, input, paint);
        break;
    case kPathingRoadblocksTool:
        PaintRoadblocksStroke(*pDoc, input, paint);
        break;
    default:
        break;
    }
    // Invalidate needs a window, so a view without one is skipped.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CRasterView::OnPathingDrag(const RV_InputState& input)
{
    // A drag step is handled just like a press, so both go through the same choice of tool.
    if (input.m_LeftButton)
        OnPathingButtonDown(input);
}

void CRasterView::OnPathingButtonUp(const RV_InputState&)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    CMedDoc& doc = *pDoc;
    // Done once at the end of the stroke and not on each step. Roadblocks rebuild the regions
    // whatever the category; the other tools rebuild only the current layer and category, and
    // nothing when no category is chosen. The views are told in each case.
    if (doc.m_PassabilityTool == kPathingRoadblocksTool)
        doc.m_LevelSystem.BuildRegions(Editor_WaterManager::GetWaterDepthAt, doc.m_LevelSystem.GetUnusedRoadblockGroupID());
    else if (doc.m_CurrentPathingCategory != V_MAX_ULONG)
        doc.RebuildPassability(doc.m_CurrentTerrainLayer, doc.m_CurrentPathingCategory);
    doc.UpdateAllViews(this, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(kPathingRegionsCode));
}

namespace
{
template <typename Command>
void PathingStroke(CRasterView& view, CMedDoc& doc, const RV_InputState& input, bool paint)
{
    if (!PathingCanPaint(doc))
        return;
    // The lambda holds doc by reference, so it must not be kept beyond this call. PathingCanPaint
    // has already turned away the value for no category, so the cast gets a real one.
    view.TerrainStrokeStep<Command>(doc, input, [&doc, paint](Command& cmd)
                                    { cmd.Init(&doc, static_cast<int32_t>(doc.m_CurrentPathingCategory), paint); });
}
} // namespace

void CRasterView::PaintImpassabilityStroke(CMedDoc& doc, const RV_InputState& input, bool paint)
{
    PathingStroke<PaintImpassabilityCmd>(*this, doc, input, paint);
}

void CRasterView::PaintPassabilityStroke(CMedDoc& doc, const RV_InputState& input, bool paint)
{
    PathingStroke<PaintPassabilityCmd>(*this, doc, input, paint);
}

void CRasterView::PaintRoadblocksStroke(CMedDoc& doc, const RV_InputState& input, bool paint)
{
    PathingStroke<PaintRoadblocksCmd>(*this, doc, input, paint);
}
