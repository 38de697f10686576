#pragma once
// One tick of the Paint Water brush: the vertices under the brush become a new lake, or join the first lake the
// stroke touches after every other touched lake has been merged into it, and the bed under the brush is dug. The
// lakes as they were and every changed vertex are kept, so undo gives back the lakes with their IDs and settings
// and the ground byte for byte. The water surfaces are built when the stroke ends, not here.

#include "editor/document/MedBrush.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/LakeEditSnapshot.h"
#include "editor/terrain/TerrainBrushCmd.h"

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class PaintLakeCmd : public TerrainBrushCmd
{
public:
    PaintLakeCmd();
    ~PaintLakeCmd() override;

    void Reset();
    // The document's footprint, the 3D view's touched lakes, the brush, the deepest a lake may be, the lakes as
    // they stand and the current layer.
    void Init(CMedDoc* pDoc);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    V_CopyList<Editor_Water> m_LakeStates;
    V_CopyList<uint32_t> m_TouchedLakeIDs;
    LakeEditSnapshot m_Snapshot;
    float m_MaxDepth = 0.0f;
    MedBrush m_Brush;

private:
    // The lake this tick paints into: a new one, or the first touched one with the others merged into it. Null,
    // after the assertion, when a touched lake is gone or no lake is free; nothing is changed then.
    Editor_Water* TakeWorkingLake();
};
