/*
 * Raises or lowers hyper-terrain vertices for one brush tick, and gives a raise the patches it
 * needs first. Init takes the direction and the brush from the document, PrepareEntry decides
 * whether a point takes part and fills empty cells round it through PlacePatch, and EditHeight
 * gives the signed amount. The place commands that succeeded are owned by m_PlacedPatches until
 * EndUndo takes their patches back or the destructor frees them.
 */
#include "editor/terrain/PaintHyperTerrainHeightCmd.h"

#include "editor/terrain/PlaceHyperTerrainPatchCommand.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr uint32_t kPaintHyperTerrainFixedSize = 162073;
constexpr uint32_t kPlacedPatchSize = 224;
constexpr uint32_t kRaisedPatchSize = 8;
constexpr float kPatchCell = 8.0f;
// How far past its cell a raised point reaches for a neighbouring cell's patch.
constexpr float kPatchReach = 1.0f;

// Cells are counted from the corner as the patch grid counts them, truncated toward zero.
int32_t CellOf(float coordinate)
{
    // The reach is added before the division, so a point within 1.0 of the next cell already
    // counts as in it: 6.9 gives cell 0 and 7.0 gives cell 1.
    return static_cast<int32_t>((coordinate + kPatchReach) / kPatchCell);
}
} // namespace

PaintHyperTerrainHeightCmd::PaintHyperTerrainHeightCmd()
    : HyperTerrainHeightCmd(u"Paint HyperTerrain Height", 2, kPaintHyperTerrainFixedSize)
{
    m_PlacedPatches.Init(8, 8);
}

PaintHyperTerrainHeightCmd::~PaintHyperTerrainHeightCmd()
{
    // The list holds plain pointers, so each command has to be deleted here; the loop ends when
    // RemoveHead gives null.
    while (PlaceHyperTerrainPatchCommand* pPlace = m_PlacedPatches.RemoveHead())
        V_DeleteObject(pPlace);
}

void PaintHyperTerrainHeightCmd::Init(CMedDoc* pDoc, bool raise)
{
    if (!InitFrame(pDoc, true))
        return;
    m_Raise = raise;
    // The member is a copy, so a redo uses the rate of the stroke even when the document's brush
    // has changed since.
    m_Brush = pDoc->m_CurrentBrush;
}

bool PaintHyperTerrainHeightCmd::PrepareEntry(const Layers& layers, const Point& point, const BrushFootprintEntry&)
{
    const V_Terrain& terrain = *layers.pTerrain;
    const V_Vector& origin = terrain.GetOrigin();
    const float width = static_cast<float>(terrain.GetNumVertsAcross() - 1) * terrain.GetGridResolution();
    const float depth = static_cast<float>(terrain.GetNumVertsDeep() - 1) * terrain.GetGridResolution();
    // The far edges belong to no cell of the layer.
    if (point.x < 0.0f || point.x >= origin.x + width || point.y < 0.0f || point.y >= origin.y + depth)
        return false;
    if (!m_Raise)
        return true;
    const int32_t cellX = CellOf(point.x);
    const int32_t cellY = CellOf(point.y);
    if (layers.pHyperTerrain->GetPatchAt(point.x, point.y) == nullptr)
        PlacePatch(cellX, cellY);
    // One candidate for each side, which falls back to the point's own cell when that side is not
    // near. CellOf adds the reach to any coordinate, so the lower sides take off twice the reach:
    // they test x - spacing - 1 where the upper side tests x + spacing + 1, the same distance both
    // ways.
    const int32_t neighbours[4][2] = {
        {CellOf(point.x + HYPERTERRAIN_FOOTPRINT_SPACING) > cellX ? CellOf(point.x + HYPERTERRAIN_FOOTPRINT_SPACING)
                                                                  : cellX,
         cellY},
        {CellOf(point.x - HYPERTERRAIN_FOOTPRINT_SPACING - 2.0f * kPatchReach) < cellX
             ? CellOf(point.x - HYPERTERRAIN_FOOTPRINT_SPACING - 2.0f * kPatchReach)
             : cellX,
         cellY},
        {cellX, CellOf(point.y + HYPERTERRAIN_FOOTPRINT_SPACING) > cellY
                    ? CellOf(point.y + HYPERTERRAIN_FOOTPRINT_SPACING)
                    : cellY},
        {cellX, CellOf(point.y - HYPERTERRAIN_FOOTPRINT_SPACING - 2.0f * kPatchReach) < cellY
                    ? CellOf(point.y - HYPERTERRAIN_FOOTPRINT_SPACING - 2.0f * kPatchReach)
                    : cellY},
    };
    for (const auto& cell : neighbours)
    {
        if (cell[0] == cellX && cell[1] == cellY)
            continue;
        // The probe lies one footprint spacing inside the cell's low corner, for cell 2 at 16 plus
        // the spacing, and so off the edge shared with the cell before it.
        const float probeX = static_cast<float>(cell[0]) * kPatchCell + HYPERTERRAIN_FOOTPRINT_SPACING;
        const float probeY = static_cast<float>(cell[1]) * kPatchCell + HYPERTERRAIN_FOOTPRINT_SPACING;
        if (probeX > origin.x && probeX < origin.x + width && probeY > origin.y && probeY < origin.y + depth &&
            layers.pHyperTerrain->GetPatchAt(probeX, probeY) == nullptr)
            PlacePatch(cell[0], cell[1]);
    }
    return true;
}

void PaintHyperTerrainHeightCmd::PlacePatch(int32_t cellX, int32_t cellY)
{
    // The corner is unsigned below, where a cell of -1 would wrap round to a huge coordinate.
    if (cellX < 0 || cellY < 0)
        return;
    auto* pPlace = V_NewObject<PlaceHyperTerrainPatchCommand>(V_THIS_FILE, __LINE__);
    pPlace->Init(m_pDoc, static_cast<uint32_t>(cellX) * kRaisedPatchSize,
                 static_cast<uint32_t>(cellY) * kRaisedPatchSize, kRaisedPatchSize);
    // A refused command is not kept: its undo deletes by corner, size and type and could remove a
    // patch this tick did not place.
    if (pPlace->Execute())
        m_PlacedPatches.AddTail(pPlace);
    else
        V_DeleteObject(pPlace);
}

float PaintHyperTerrainHeightCmd::EditHeight(const Layers&, const Point&, const BrushFootprintEntry& entry, float)
{
    const float amount = m_Brush.m_Rate * entry.m_Weight;
    return m_Raise ? amount : -amount;
}

void PaintHyperTerrainHeightCmd::EndUndo()
{
    // The list ends up empty, so commands placed by a redo are not mixed with ones already undone.
    while (PlaceHyperTerrainPatchCommand* pPlace = m_PlacedPatches.RemoveHead())
    {
        pPlace->UnExecute();
        V_DeleteObject(pPlace);
    }
}

uint32_t PaintHyperTerrainHeightCmd::GetMemorySize() const
{
    return kPaintHyperTerrainFixedSize + kPlacedPatchSize * m_PlacedPatches.GetSize() + 4 * m_ChildCmds.GetSize();
}
