#pragma once
// One tick of the hyper-terrain raise or lower brush: each vertex under the brush moves by the brush's rate times
// its weight. Raising first makes sure patches stand round the point: the 8 × 8 cell of the point and the
// neighbouring cells the point nearly reaches get a patch where they have none. Undo gives every vertex its height
// back and removes the patches the tick placed; a redo places them again.

#include "editor/document/MedBrush.h"
#include "editor/terrain/HyperTerrainHeightCmd.h"

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class PlaceHyperTerrainPatchCommand;

class PaintHyperTerrainHeightCmd : public HyperTerrainHeightCmd
{
public:
    PaintHyperTerrainHeightCmd();
    // Deletes the place commands still held; the patches they placed stay.
    ~PaintHyperTerrainHeightCmd() override;

    void Init(CMedDoc* pDoc, bool raise);
    uint32_t GetMemorySize() const override;

protected:
    bool PrepareEntry(const Layers& layers, const Point& point, const BrushFootprintEntry& entry) override;
    float EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry& entry, float height) override;
    void EndUndo() override;

private:
    // A patch of size 8 at the cell's corner unless a patch is there; kept when it was placed.
    void PlacePatch(int32_t cellX, int32_t cellY);

    bool m_Raise = true;
    MedBrush m_Brush;
    V_PointerList<PlaceHyperTerrainPatchCommand> m_PlacedPatches;
};
