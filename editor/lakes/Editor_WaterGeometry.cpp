// Which terrain vertices form a lake: a new lake or more of one from the brush footprint, the shore closed across
// diagonals, two lakes merged and the bed dug under the brush. Every vertex these give a lake state or ID, lower or
// dig is kept whole in the caller's undo record before its first change, so that undo gives back every bit.

#include "editor/lakes/Editor_Water.h"

#include "editor/document/BrushFootprintEntry.h"
#include "editor/document/CMedDoc.h"
#include "editor/document/MedBrush.h"
#include "editor/lakes/LakeUndoRecorder.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Selects the low 16 bits of the vertex flags, the half that survives when a vertex changes lakes.
// The ID itself goes in above them through LAKE_ID_SHIFT.
constexpr uint32_t kLakeIDMask = 0xFFFFu;
// The height a new lake's level keeps below its lowest shore vertex. AddBrushVertices and
// DigLakeBed add it back to the level to get from the water to the nominal shore height.
constexpr float kNewLakeShoreMargin = 0.5f;

// The vertex's lake ID and state replaced, its translucency and the rest kept.
uint32_t LakeFlags(uint32_t flags, uint32_t lakeID, uint32_t state)
{
    // The old ID and state must be masked out before the new ones are ORed in. Otherwise a vertex
    // going from lake 1 to lake 2 would mix the bits of both and read as lake 3.
    return (flags & kLakeIDMask & ~LAKE_STATE_MASK) | state | lakeID << LAKE_ID_SHIFT;
}

uint32_t LakeVertexIndex(const V_Terrain& terrain, const V_TerrainVertex* pVertex)
{
    // The subtraction counts vertices, not bytes, and holds only for a pointer into this terrain's
    // own vertex array, which starts at vertex 0.
    return static_cast<uint32_t>(pVertex - terrain.GetVertex(0));
}

// Each footprint vertex, kept in the undo record before the visit changes it.
template <typename Visit>
void LakeForEachFootprintVertex(V_Terrain& terrain, const BrushFootprintEntry* pHoverArray, uint32_t numEntries,
                                LakeVertexUndo* pUndo, Visit visit)
{
    LakeUndoRecorder recorder(pUndo, terrain);
    for (uint32_t i = 0; i < numEntries; ++i)
    {
        const BrushFootprintEntry& entry = pHoverArray[i];
        V_TerrainVertex* pVertex = terrain.GetVertex(entry.m_VertexIndex);
        V_ASSERT(pVertex);
        if (!pVertex)
            continue;
        // The visit rewrites flags in place, so the record has to come first. Vertices the visit
        // then leaves alone are passed to the recorder as well.
        recorder.Record(entry.m_VertexIndex);
        visit(entry, pVertex);
    }
}

// Lowers every interior vertex above the level to it, each kept first.
void LakeCarveBed(V_Terrain& terrain, const V_PointerList<V_TerrainVertex>& interior, float level,
                  LakeVertexUndo* pUndo)
{
    LakeUndoRecorder recorder(pUndo, terrain);
    for (auto* hNode = interior.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // A bed that is already at or below the level keeps its shape and is not recorded by this
        // pass.
        if (hNode->element->m_Height <= level)
            continue;
        const uint32_t index = LakeVertexIndex(terrain, hNode->element);
        recorder.Record(index);
        terrain.SetVertexHeight(index, level);
    }
}
} // namespace

// Puts a vertex on one of the two lists and stamps the matching ID and state into its flags. List
// and flags have to change together, because CloseDiagonalGaps and CloseCorner rely on both.
void Editor_Water::TakeBrushVertex(V_TerrainVertex* pVertex, bool edge, float& lowest)
{
    // A vertex may stand on the lists only once. CreateFromBrush takes every entry without looking
    // at its ID, so its footprint must not name a vertex twice.
    V_ASSERT_MSG(!m_EdgeList.FindPtr(pVertex), u"!m_EdgeList.FindPtr( pVertex )");
    V_ASSERT_MSG(!m_InteriorList.FindPtr(pVertex), u"!m_InteriorList.FindPtr( pVertex )");
    (edge ? m_EdgeList : m_InteriorList).AddTail(pVertex);
    pVertex->m_ApplicationFlags =
        LakeFlags(pVertex->m_ApplicationFlags, m_LakeID, edge ? LAKE_STATE_EDGE : LAKE_STATE_INTERIOR);
    // Interior heights do not count, since the bed is cut down to the level afterwards. With shore
    // vertices at 12 and 10 and an interior one at 4, lowest becomes 10.
    if (edge)
        lowest = std::min(lowest, pVertex->m_Height);
}

// Null when the document, the footprint or the terrain is missing; the callers then return before
// anything is changed or recorded.
V_Terrain* Editor_Water::GetBrushTerrain(CMedDoc* pDoc, const BrushFootprintEntry* pHoverArray) const
{
    V_ASSERT(pDoc);
    V_ASSERT(pHoverArray);
    return pDoc && pHoverArray ? GetActualTerrain(pDoc) : nullptr;
}

// Takes the footprint, closes the shore, derives the level from the lowest shore vertex and then
// cuts the bed to it. With brush shore down to 10 and a closed corner at 9.2, the level is 8.7: an
// interior vertex at 9 drops to 8.7, one at 5 stays.
void Editor_Water::CreateFromBrush(const BrushFootprintEntry* pHoverArray, CMedDoc* pDoc, LakeVertexUndo* pUndo,
                                   uint32_t numEntries)
{
    V_Terrain* pTerrain = GetBrushTerrain(pDoc, pHoverArray);
    if (!pTerrain)
        return;
    // Starts above any real height so that the first shore vertex sets it.
    float lowest = FLT_MAX;
    LakeForEachFootprintVertex(*pTerrain, pHoverArray, numEntries, pUndo,
                               [&](const BrushFootprintEntry& entry, V_TerrainVertex* pVertex)
                               { TakeBrushVertex(pVertex, (entry.m_Edge & 0xFFu) != 0, lowest); });
    // This has to come before the level is set, because a corner added here can lie lower than
    // every shore vertex of the brush.
    lowest = CloseDiagonalGaps(pDoc, lowest, pUndo);
    const float level = lowest - kNewLakeShoreMargin;
    LakeCarveBed(*pTerrain, m_InteriorList, level, pUndo);
    m_WaterLevel = level;
    ClearBuildExtent();
}

// Extends the lake by the footprint vertices that do not carry its ID yet. The level can only stay
// or fall here, and the bed is cut last, when both the lists and the level are final.
void Editor_Water::AddBrushVertices(CMedDoc* pDoc, LakeVertexUndo* pUndo, const BrushFootprintEntry* pHoverArray,
                                    uint32_t numEntries)
{
    V_Terrain* pTerrain = GetBrushTerrain(pDoc, pHoverArray);
    if (!pTerrain)
        return;
    // Starts at the nominal shore height, so only shore below that has an effect. At level 10 it
    // starts at 10.5: new shore at 10.2 leaves the level alone, while shore at 9.6 brings it down
    // to 9.6.
    float lowest = m_WaterLevel + kNewLakeShoreMargin;
    LakeForEachFootprintVertex(*pTerrain, pHoverArray, numEntries, pUndo,
                               [&](const BrushFootprintEntry& entry, V_TerrainVertex* pVertex)
                               {
                                   const bool edgeEntry = (entry.m_Edge & 0xFFu) != 0;
                                   // The lake's own vertices are not taken a second time, which
                                   // keeps the lists free of duplicates. An interior vertex
                                   // touched by the rim of the brush stays interior.
                                   if (V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags) != m_LakeID)
                                       TakeBrushVertex(pVertex, edgeEntry, lowest);
                                   else if (!edgeEntry && m_EdgeList.FindPtr(pVertex))
                                   {
                                       // Painted over again with the inner part of the brush, a shore vertex goes
                                       // inside.
                                       m_EdgeList.RemovePtr(pVertex);
                                       // From here on the vertex counts as bed, so the carving at
                                       // the end lowers it if it stands above the water level.
                                       m_InteriorList.AddTail(pVertex);
                                       pVertex->m_ApplicationFlags =
                                           LakeFlags(pVertex->m_ApplicationFlags, m_LakeID, LAKE_STATE_INTERIOR);
                                   }
                               });
    lowest = CloseDiagonalGaps(pDoc, lowest, pUndo);
    if (lowest <= m_WaterLevel)
        m_WaterLevel = lowest;
    ClearBuildExtent();
    // Runs over the whole interior list, not just the new vertices, because a lower level can
    // leave older bed standing above the water.
    LakeCarveBed(*pTerrain, m_InteriorList, m_WaterLevel, pUndo);
    UpdateWaterVertexFlags(pDoc, GetEditorTerrain(pDoc));
}

// Looks from each interior vertex at its diagonal neighbours and lets CloseCorner turn a free one
// into shore when both vertices between them are shore. Returns the lower of startHeight and the
// lowest corner added. Only the shore list grows, so the walk over the interior list is not
// disturbed.
float Editor_Water::CloseDiagonalGaps(CMedDoc* pDoc, float startHeight, LakeVertexUndo* pUndo)
{
    V_ASSERT(pDoc);
    float lowest = startHeight;
    V_Terrain* pTerrain = pDoc ? GetActualTerrain(pDoc) : nullptr;
    if (!pTerrain)
        return lowest;
    const V_TerrainVertex* pFirstVertex = pTerrain->GetVertex(0);
    const uint32_t across = pTerrain->GetNumVertsAcross();
    const uint32_t deep = pTerrain->GetNumVertsDeep();
    struct Step
    {
        // Column and row offset to a diagonal neighbour, each -1 or 1.
        int32_t dx, dy;
    };
    // The diagonals of a vertex, in the order they are closed, by where the vertex lies.
    static constexpr Step kInner[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    static constexpr Step kLeftColumn[] = {{1, -1}, {1, 1}};
    static constexpr Step kRightColumn[] = {{-1, -1}, {-1, 1}};
    static constexpr Step kLastRow[] = {{-1, -1}, {1, -1}};
    static constexpr Step kFirstRow[] = {{-1, 1}, {1, 1}};
    for (auto* hNode = m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        V_TerrainVertex* pCurInteriorVert = hNode->element;
        V_ASSERT_MSG(!m_EdgeList.FindPtr(pCurInteriorVert), u"!m_EdgeList.FindPtr( pCurInteriorVert )");
        if ((pCurInteriorVert->m_ApplicationFlags & LAKE_STATE_INTERIOR) == 0)
            continue;
        // Vertices are numbered row by row. In a grid 5 across, index 13 is column 3, row 2.
        const auto index = static_cast<uint32_t>(pCurInteriorVert - pFirstVertex);
        const int32_t x = static_cast<int32_t>(index % across);
        const int32_t y = static_cast<int32_t>(index / across);
        const bool firstColumn = x == 0, lastColumn = x == static_cast<int32_t>(across) - 1;
        const bool firstRow = y == 0, lastRow = y == static_cast<int32_t>(deep) - 1;
        const Step* pSteps = kInner;
        size_t numSteps = std::size(kInner);
        if (firstColumn || lastColumn)
        {
            pSteps = firstColumn ? kLeftColumn : kRightColumn;
            // In a corner of the grid one diagonal is left: the first in the last row, the second in the first.
            numSteps = lastRow || firstRow ? 1 : 2;
            if (firstRow)
                ++pSteps;
        }
        else if (lastRow || firstRow)
        {
            pSteps = lastRow ? kLastRow : kFirstRow;
            numSteps = 2;
        }
        for (size_t s = 0; s < numSteps; ++s)
        {
            const int32_t dx = pSteps[s].dx, dy = pSteps[s].dy;
            // The tables fit grids of at least two columns and two rows. In a grid one vertex
            // wide, column 0 counts as the first column and its step to column 1 is dropped here.
            if (x + dx < 0 || y + dy < 0 || x + dx >= static_cast<int32_t>(across) ||
                y + dy >= static_cast<int32_t>(deep))
                continue;
            const auto at = [&](int32_t column, int32_t row)
            { return static_cast<uint32_t>(row) * across + static_cast<uint32_t>(column); };
            // The cell's corners: lower left, lower right, upper left, upper right.
            const int32_t left = std::min(x, x + dx), bottom = std::min(y, y + dy);
            // For column 3, row 2 in a grid 5 across and the step (-1, 1), left and bottom are
            // both 2 and the cell is 12, 13, 17, 18.
            const uint32_t cell[4] = {at(left, bottom), at(left + 1, bottom), at(left, bottom + 1),
                                      at(left + 1, bottom + 1)};
            // Bit 0 means the right side and bit 1 the upper side, matching the order of the cell
            // array. The step (-1, 1) gives corner 2, which is vertex 17 in the example above.
            const uint32_t corner = (dx > 0 ? 1u : 0u) + (dy > 0 ? 2u : 0u);
            CloseCorner(pDoc, &lowest, cell, corner, pUndo);
        }
    }
    return lowest;
}

// Makes the given corner of a cell shore if it carries no lake state, the opposite corner is
// interior and the two beside it are shore. In every other case nothing is changed or recorded.
void Editor_Water::CloseCorner(CMedDoc* pDoc, float* pLowest, const uint32_t cell[4], uint32_t corner,
                               LakeVertexUndo* pUndo)
{
    V_ASSERT(pDoc);
    V_Terrain* pTerrain = pDoc ? GetActualTerrain(pDoc) : nullptr;
    if (!pTerrain || corner > 3)
        return;
    const uint32_t count = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    V_TerrainVertex* pCorners[4] = {};
    static const char16_t* const kCornerNames[4] = {u"pLowerLeftVert", u"pLowerRightVert", u"pUpperLeftVert",
                                                    u"pUpperRightVert"};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // An index beyond the grid gives a null corner and ends the call below. V_MAX_ULONG is
        // accepted quietly as no vertex; other bad indices are reported first.
        pCorners[i] = cell[i] < count ? pTerrain->GetVertex(cell[i]) : nullptr;
        if (!pCorners[i] && cell[i] != V_MAX_ULONG)
            V_Assert::RaiseAndBreak(kCornerNames[i], V_THIS_FILE, __LINE__, u"");
    }
    // The interior vertex stands opposite the free corner; the other two are its shore neighbours.
    const uint32_t interior = 3 - corner;
    // Flipping one bit moves along one side of the cell. For corner 2 the sides are 3 and 0 and
    // the interior vertex is 1: vertices 18, 12 and 13 in the caller's example.
    const uint32_t sideA = corner ^ 1u, sideB = corner ^ 2u;
    V_TerrainVertex* pChangeVert = pCorners[corner];
    if (!pChangeVert || !pCorners[interior] || !pCorners[sideA] || !pCorners[sideB])
        return;
    if ((pCorners[interior]->m_ApplicationFlags & LAKE_STATE_INTERIOR) == 0 ||
        (pCorners[sideA]->m_ApplicationFlags & LAKE_STATE_EDGE) == 0 ||
        (pCorners[sideB]->m_ApplicationFlags & LAKE_STATE_EDGE) == 0 ||
        (pChangeVert->m_ApplicationFlags & LAKE_STATE_MASK) != 0)
        return;
    if (m_EdgeList.FindPtr(pChangeVert))
        return;
    // A free corner was not changed by this edit before: only a vertex the lake takes is ever kept.
    if (pUndo && std::find(pUndo->m_VertexIndices.begin(), pUndo->m_VertexIndices.end(), cell[corner]) ==
                     pUndo->m_VertexIndices.end())
        pUndo->Add(cell[corner], *pChangeVert);
    V_ASSERT_MSG(V_TERRAIN_GET_LAKE_ID(pChangeVert->m_ApplicationFlags) == 0,
                 u"V_TERRAIN_GET_LAKE_ID( pChangeVert->m_ApplicationFlags ) == 0");
    pChangeVert->m_ApplicationFlags = LakeFlags(pChangeVert->m_ApplicationFlags, m_LakeID, LAKE_STATE_EDGE);
    m_EdgeList.AddTail(pChangeVert);
    // The new corner is shore like any other, so the caller's water level has to take its height
    // into account.
    if (pLowest)
        *pLowest = std::min(*pLowest, pChangeVert->m_Height);
}

// Takes over all vertices of pLake and keeps the lower of the two levels. The lists of pLake are
// only read, so afterwards they still point at vertices that carry this lake's ID.
void Editor_Water::Merge(Editor_Terrain* pEditorTerrain, CMedDoc* pDoc, Editor_Water* pLake, LakeVertexUndo* pUndo)
{
    V_ASSERT(pDoc);
    V_ASSERT(pEditorTerrain);
    V_ASSERT(pLake);
    if (!pDoc || !pEditorTerrain || !pLake)
        return;
    V_ASSERT_MSG(pLake->GetLakeID() != m_LakeID, u"pLake->GetLakeID() != m_LakeID");
    V_ASSERT_MSG(pLake->GetTerrainLayer() == m_TerrainLayer, u"pLake->GetTerrainLayer() == m_TerrainLayer");
    V_Terrain* pTerrainObject = pEditorTerrain->GetTerrain();
    V_ASSERT(pTerrainObject);
    // Merging a lake with itself would append to the very list being walked, and the walk would
    // not end.
    if (!pTerrainObject || pLake == this)
        return;
    V_ASSERT(pTerrainObject->GetVertex(0));
    LakeUndoRecorder recorder(pUndo, *pTerrainObject);
    // With levels 12 and 9 the merged lake stands at 9, and the carving below brings the bed of
    // the higher lake down to it.
    const float level = std::min(pLake->m_WaterLevel, m_WaterLevel);
    const auto moveAll = [&](const V_PointerList<V_TerrainVertex>& from, V_PointerList<V_TerrainVertex>& to)
    {
        for (auto* hNode = from.GetHeadNode(); hNode; hNode = hNode->next)
        {
            V_TerrainVertex* pVertex = hNode->element;
            V_ASSERT(V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags) != m_LakeID);
            V_ASSERT(!m_EdgeList.FindPtr(pVertex));
            V_ASSERT(!m_InteriorList.FindPtr(pVertex));
            recorder.Record(LakeVertexIndex(*pTerrainObject, pVertex));
            to.AddTail(pVertex);
            // Unlike LakeFlags this leaves the state bits alone, so shore stays shore and interior
            // stays interior.
            pVertex->m_ApplicationFlags = (pVertex->m_ApplicationFlags & kLakeIDMask) | m_LakeID << LAKE_ID_SHIFT;
        }
    };
    moveAll(pLake->m_EdgeList, m_EdgeList);
    moveAll(pLake->m_InteriorList, m_InteriorList);
    m_WaterLevel = level;
    ClearBuildExtent();
    LakeCarveBed(*pTerrainObject, m_InteriorList, level, pUndo);
}

// Lowers the interior vertices under the brush by weight times rate, down to a floor tied to the
// water level. Shore and dry ground are passed over, and the water level does not change.
void Editor_Water::DigLakeBed(const LakeDigParams& params)
{
    V_ASSERT_MSG(params.m_pDoc, u"params.m_pDoc");
    V_ASSERT_MSG(params.m_pVertexUpdateStruct, u"params.m_pVertexUpdateStruct");
    V_ASSERT_MSG(params.m_pCurrentBrush, u"params.m_pCurrentBrush");
    V_ASSERT_MSG(params.m_pHoverArray, u"params.m_pHoverArray");
    if (!params.m_pDoc || !params.m_pCurrentBrush || !params.m_pHoverArray)
        return;
    V_Terrain* pTerrain = GetActualTerrain(params.m_pDoc);
    if (!pTerrain)
        return;
    LakeUndoRecorder recorder(params.m_pVertexUpdateStruct, *pTerrain);
    // The depth is measured from the nominal shore height, not from the water. At level 10 with a
    // maximum depth of 4 the floor is 6.5.
    const float floor = m_WaterLevel + kNewLakeShoreMargin - params.m_MaxDepth;
    const float rate = params.m_pCurrentBrush->m_Rate;
    for (uint32_t i = 0; i < params.m_NumHoverEntries; ++i)
    {
        const BrushFootprintEntry& entry = params.m_pHoverArray[i];
        const V_TerrainVertex* pVertex = pTerrain->GetVertex(entry.m_VertexIndex);
        V_ASSERT(pVertex);
        if (!pVertex || (pVertex->m_ApplicationFlags & LAKE_STATE_INTERIOR) == 0)
            continue;
        const float h = pVertex->m_Height;
        // Apart from rounding this is h minus weight times rate: height 9, weight 2 and rate 0.25
        // give 8.5. Adding and subtracting h rounds the weight to the precision available at that
        // height, so a shortened form can change the last bits.
        float lowered = h - ((h + entry.m_Weight) - h) * rate;
        // The floor holds for the result whatever the start, so a vertex that was already below it
        // comes up to it.
        if (lowered < floor)
            lowered = floor;
        recorder.Record(entry.m_VertexIndex);
        pTerrain->SetVertexHeight(entry.m_VertexIndex, lowered);
    }
}
