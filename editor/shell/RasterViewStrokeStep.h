#pragma once
// One tick's step of a brush stroke in the 3D view, shared by the brush modes: the command made, set up, run and
// kept as the stroke's entry or as a child of it, so one stroke undoes as one step.

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_MemoryManager.h"

template <typename Command, typename Setup>
bool CRasterView::TerrainStrokeStep(CMedDoc& doc, const RV_InputState& input, Setup setup)
{
    auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
    setup(*pCmd);
    return KeepStrokeStep(doc, input, pCmd);
}
