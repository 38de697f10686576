// The lake re-fit after the ground under or beside lakes moved. Membership lives in the terrain vertices' flags
// (lake ID in the upper half, edge and interior state bits), and each lake keeps its edge and interior lists in
// step with them: wherever a vertex changes state here it also changes list. The water surfaces are not built
// here; the end of the stroke, or the caller, builds them.

#include "editor/shell/RasterView.h"

#include "editor/document/BrushFootprintEntry.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakeUndoRecorder.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>
#include <cfloat>
#include <deque>
#include <vector>

namespace
{
// The lake ID and the state bits are cleared and written together. A vertex with these bits clear
// has lake ID 0, which the tests below take as dry ground.
constexpr uint32_t kLakeBits = 0xFFFF0000u | LAKE_STATE_MASK;
constexpr float kLoweredShoreMargin = 0.5f;

// What one re-fit works with; the lists are kept between calls for their storage.
struct LakeRefitState
{
    LakeRefitState() { m_Neighbours.Init(8, 8); }

    V_Terrain* m_pTerrain = nullptr;
    // Vertex addresses become indices by subtraction from this pointer, so it must be set for the
    // current terrain before IndexOf or Record is used.
    V_TerrainVertex* m_pFirstVertex = nullptr;
    // The lakes that the spread, shore and combine passes walk through, by position, so the order
    // matters while they run.
    std::vector<uint32_t> m_AffectedLakeIDs;
    // Lakes that lost an interior vertex. Only these may have come apart, so only these are handed
    // to SplitLake.
    std::vector<uint32_t> m_LostVertexLakeIDs;
    V_PointerList<V_TerrainVertex> m_Neighbours;
    // By vertex index, how many lakes' shore candidate lists hold the vertex: most vertices are in none, so the
    // lists themselves are searched only for the few that are. The vertices counted since it was last cleared, so
    // that a re-fit under a brush clears those rather than a count per vertex of the whole terrain.
    std::vector<uint8_t> m_CandidateLists;
    std::vector<uint32_t> m_CountedVertices;
    // The vertices a re-fit looks at, kept for their storage.
    std::vector<uint32_t> m_Examined;
    // Points at a local of SmoothLakesOnTerrain and is null again once the re-fit ends. Whatever
    // calls Record, SplitLake included, must therefore run inside a re-fit.
    LakeUndoRecorder* m_pRecorder = nullptr;

    uint32_t IndexOf(const V_TerrainVertex* pVertex) const
    {
        return static_cast<uint32_t>(pVertex - m_pFirstVertex);
    }
    // Must be called before the vertex's flags, colour or height change, since the recorder copies
    // the vertex as it stands at that moment.
    void Record(const V_TerrainVertex* pVertex) const { m_pRecorder->Record(IndexOf(pVertex)); }
};

// Made on first use: the engine's allocator must be running before the lists are.
LakeRefitState& Refit()
{
    static LakeRefitState s_State;
    return s_State;
}

uint32_t RefitFlags(uint32_t flags, uint32_t lakeID, uint32_t state)
{
    // The shift binds tighter than the OR. Giving a vertex of lake 7 to lake 3 clears the 7 and
    // the old state bits first, so the two IDs never mix, and the flags outside kLakeBits stay as
    // they were.
    return (flags & ~kLakeBits) | state | lakeID << LAKE_ID_SHIFT;
}

bool IsLakeVertex(const V_TerrainVertex* pVertex, uint32_t lakeID, uint32_t state)
{
    // One matching bit of state is enough, so a mask of several states asks for a vertex in either
    // of them.
    return V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags) == lakeID && (pVertex->m_ApplicationFlags & state) != 0;
}

void AddOnce(std::vector<uint32_t>& ids, uint32_t id)
{
    // New IDs go to the end, so positions already walked by index stay valid while the list grows.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void RemoveID(std::vector<uint32_t>& ids, uint32_t id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void RemoveViewLakeID(CRasterView* pView, uint32_t id)
{
    // A re-fit may run without a view. With one, the ID of a freed lake has to leave its touched
    // list, because the next brush re-fit seeds its affected lakes from there and would look up a
    // lake that is gone.
    if (pView == nullptr)
        return;
    if (auto* hNode = pView->m_TouchedLakeIDs.Find(id))
        pView->m_TouchedLakeIDs.Remove(hNode);
}

Editor_Water* FindRefitLake(CMedDoc& doc, uint32_t lakeID, const char16_t* assertion)
{
    Editor_Water* pLake = doc.m_WaterManager.FindLake(lakeID);
    // The assertion doesn't end the function, so callers still have to handle null; they skip that
    // lake and carry on with the rest.
    if (pLake == nullptr)
        V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
    return pLake;
}

// The neighbours in the working list, refilled for each vertex.
V_PointerList<V_TerrainVertex>& Neighbours(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, V_TerrainVertex* pVertex)
{
    // There is one shared list, and each call empties and refills it. A loop over the result must
    // not call this again before it is done, directly or through a helper such as TouchesInterior.
    CRasterView::GetNeighbourVertices(pDoc, pEditorTerrain, pVertex, Refit().m_Neighbours);
    return Refit().m_Neighbours;
}

// A vertex that came out of the water: dry and white, or back as shore where it still touches water of its lake.
void LeaveLake(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water& lake, V_TerrainVertex* pVertex)
{
    const uint32_t lakeID = lake.GetLakeID();
    // Recorded ahead of the flag and colour changes, so undo brings back the wet vertex with its
    // old colour.
    Refit().Record(pVertex);
    AddOnce(Refit().m_LostVertexLakeIDs, lakeID);
    pVertex->m_ApplicationFlags &= ~kLakeBits;
    lake.m_InteriorList.RemovePtr(pVertex);
    Refit().m_pTerrain->SetDiffuseColor(Refit().IndexOf(pVertex), V_Color(0xFFFFFFFFu));
    // A neighbour counts as water only if it is interior and not above the level itself. At level
    // 10, a neighbour at 8 makes this vertex shore, while one raised to 10.5 doesn't, as it is due
    // to leave the lake too.
    const float level = lake.m_WaterLevel;
    for (auto* hNode = Neighbours(pDoc, pEditorTerrain, pVertex).GetHeadNode(); hNode; hNode = hNode->next)
        if (IsLakeVertex(hNode->element, lakeID, LAKE_STATE_INTERIOR) && hNode->element->m_Height <= level)
        {
            pVertex->m_ApplicationFlags = RefitFlags(pVertex->m_ApplicationFlags, lakeID, LAKE_STATE_EDGE);
            lake.m_EdgeList.AddTail(pVertex);
            break;
        }
    // Shore beside this vertex may just have lost its last water. It is only listed here, because
    // the spread that follows can still bring water back next to it; DropLoneShore decides
    // afterwards.
    for (auto* hNode = Neighbours(pDoc, pEditorTerrain, pVertex).GetHeadNode(); hNode; hNode = hNode->next)
        if (IsLakeVertex(hNode->element, lakeID, LAKE_STATE_EDGE) && !lake.m_EdgeCheckList.FindPtr(hNode->element))
            lake.m_EdgeCheckList.AddTail(hNode->element);
}

void AddShoreCandidate(Editor_Water& lake, V_TerrainVertex* pVertex)
{
    // A count of zero proves that the vertex is in no list and saves the search. A higher count
    // may come from another lake's list, so this lake's own list still has to be searched.
    uint8_t& lists = Refit().m_CandidateLists[Refit().IndexOf(pVertex)];
    if (lists != 0 && lake.m_ShoreCandidateList.FindPtr(pVertex))
        return;
    // The index is noted when the count leaves zero, so the next re-fit knows which counts to
    // reset. A vertex noted twice does no harm, as it is only set to zero twice.
    if (lists++ == 0)
        Refit().m_CountedVertices.push_back(Refit().IndexOf(pVertex));
    // SpreadLake appends here while it walks the same list, and that is how the water travels
    // outward from vertex to vertex.
    lake.m_ShoreCandidateList.AddTail(pVertex);
}

// A shore vertex that went under water: inside now, and its dry neighbours may be flooded too.
void GoUnder(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water& lake, V_TerrainVertex* pVertex)
{
    Refit().Record(pVertex);
    lake.m_EdgeList.RemovePtr(pVertex);
    pVertex->m_ApplicationFlags = RefitFlags(pVertex->m_ApplicationFlags, lake.GetLakeID(), LAKE_STATE_INTERIOR);
    lake.m_InteriorList.AddTail(pVertex);
    // Only ground without a lake becomes a candidate. Vertices of another lake are left alone
    // here, and CombineLakes deals with lakes that touch.
    for (auto* hNode = Neighbours(pDoc, pEditorTerrain, pVertex).GetHeadNode(); hNode; hNode = hNode->next)
        if (V_TERRAIN_GET_LAKE_ID(hNode->element->m_ApplicationFlags) == 0)
            AddShoreCandidate(lake, hNode->element);
}

void ClearWorkLists(Editor_Water& lake)
{
    // The counts go down while the list can still be walked; emptying it first would leave them
    // too high and cause needless searches.
    for (auto* hNode = lake.m_ShoreCandidateList.GetHeadNode(); hNode; hNode = hNode->next)
        --Refit().m_CandidateLists[Refit().IndexOf(hNode->element)];
    lake.m_ShoreCandidateList.RemoveAll();
    lake.m_EdgeCheckList.RemoveAll();
}

void TakeIntoLake(Editor_Water& lake, V_TerrainVertex* pVertex, uint32_t state)
{
    // The caller makes sure the vertex belongs to no lake yet, since it is added to a list here
    // without being taken out of another.
    Refit().Record(pVertex);
    pVertex->m_ApplicationFlags = RefitFlags(pVertex->m_ApplicationFlags, lake.GetLakeID(), state);
    (state == LAKE_STATE_EDGE ? lake.m_EdgeList : lake.m_InteriorList).AddTail(pVertex);
}

// The water spread over the shore candidates at or below its level, at most limit vertices; true when it fitted.
bool SpreadLake(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water& lake, uint32_t limit)
{
    const float level = lake.m_WaterLevel;
    // Both sets are gathered aside and no vertex is changed until the flood is known to fit. A
    // false result therefore leaves flags and vertex lists as they were, which LowerLake builds
    // on; only the candidate list has grown.
    std::vector<V_TerrainVertex*> newEdges;
    std::vector<V_TerrainVertex*> newInterior;
    for (auto* hNode = lake.m_ShoreCandidateList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // Exactly limit vertices still fit. With a limit of 50, the fifty-first flooded vertex
        // makes the spread fail.
        if (newInterior.size() > limit)
            return false;
        V_TerrainVertex* pCandidate = hNode->element;
        // The same vertex can be a candidate of two lakes, and the one that spread earlier in this
        // re-fit may have taken it already.
        if (V_TERRAIN_GET_LAKE_ID(pCandidate->m_ApplicationFlags) != 0)
            continue;
        // Ground exactly at the level floods. This matches the test in SmoothLakesOnTerrain, so a
        // vertex taken in here isn't thrown out again by the next re-fit. Higher ground becomes
        // shore and the water doesn't pass beyond it.
        if (pCandidate->m_Height > level)
        {
            newEdges.push_back(pCandidate);
            continue;
        }
        newInterior.push_back(pCandidate);
        for (auto* hNext = Neighbours(pDoc, pEditorTerrain, pCandidate).GetHeadNode(); hNext; hNext = hNext->next)
            if (V_TERRAIN_GET_LAKE_ID(hNext->element->m_ApplicationFlags) == 0)
                AddShoreCandidate(lake, hNext->element);
    }
    // Asked again because the last candidate may have gone over the limit after the check at the
    // top of the loop.
    if (newInterior.size() > limit)
        return false;
    for (V_TerrainVertex* pVertex : newEdges)
        TakeIntoLake(lake, pVertex, LAKE_STATE_EDGE);
    for (V_TerrainVertex* pVertex : newInterior)
        TakeIntoLake(lake, pVertex, LAKE_STATE_INTERIOR);
    return true;
}

bool TouchesInterior(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, V_TerrainVertex* pVertex)
{
    // Neighbours in all eight directions count, so shore that meets water only at a corner still
    // counts as touching it.
    for (auto* hNode = Neighbours(pDoc, pEditorTerrain, pVertex).GetHeadNode(); hNode; hNode = hNode->next)
        if ((hNode->element->m_ApplicationFlags & LAKE_STATE_INTERIOR) != 0)
            return true;
    return false;
}

// Shore left beside vertices that came out of the water, with no water next to it any more, becomes dry ground.
void DropLoneShore(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water& lake)
{
    // Must come after SpreadLake: shore that had lost its water but has newly flooded ground
    // beside it is kept.
    for (auto* hNode = lake.m_EdgeCheckList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        V_TerrainVertex* pVertex = hNode->element;
        // It may have gone under since it was listed; then it stays.
        if (!IsLakeVertex(pVertex, lake.GetLakeID(), LAKE_STATE_EDGE) || TouchesInterior(pDoc, pEditorTerrain, pVertex))
            continue;
        Refit().Record(pVertex);
        lake.m_EdgeList.RemovePtr(pVertex);
        pVertex->m_ApplicationFlags &= ~kLakeBits;
    }
}

// Too much would flood: the shore closes round the interior where it meets dry ground and the water drops to half a
// unit below the lowest shore, the ground inside flattened to it.
void LowerLake(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water& lake, LakeVertexUndo* pUndo)
{
    // Collected first and moved afterwards, because moving a vertex takes it out of the interior
    // list being walked.
    std::vector<V_TerrainVertex*> opened;
    for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        for (auto* hNext = Neighbours(pDoc, pEditorTerrain, hNode->element).GetHeadNode(); hNext; hNext = hNext->next)
            if (V_TERRAIN_GET_LAKE_ID(hNext->element->m_ApplicationFlags) == 0)
            {
                opened.push_back(hNode->element);
                break;
            }
    for (V_TerrainVertex* pVertex : opened)
    {
        Refit().Record(pVertex);
        lake.m_InteriorList.RemovePtr(pVertex);
        pVertex->m_ApplicationFlags = RefitFlags(pVertex->m_ApplicationFlags, lake.GetLakeID(), LAKE_STATE_EDGE);
        lake.m_EdgeList.AddTail(pVertex);
    }
    // Starting half a unit above the present level puts a cap on the result. At level 10 with all
    // shore at 12, lowest stays 10.5 and the level stays 10; with a shore vertex at 9.2 the level
    // becomes 8.7, as long as closing the diagonals hands back the same height.
    float lowest = lake.m_WaterLevel + kLoweredShoreMargin;
    for (auto* hNode = lake.m_EdgeList.GetHeadNode(); hNode; hNode = hNode->next)
        lowest = std::min(lowest, hNode->element->m_Height);
    // This step gets the undo record itself and may add vertices to it directly. The recorder
    // takes note of those at its next Record call, so none is stored twice.
    const float level = lake.CloseDiagonalGaps(pDoc, lowest, pUndo) - kLoweredShoreMargin;
    lake.m_WaterLevel = level;
    lake.ClearBuildExtent();
    // Interior ground must not stand above the water, or the next re-fit would take it out of the
    // lake. With the level lowered to 8.7, ground at 9.5 is set to 8.7 and ground at 6 is left
    // alone.
    for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        if (hNode->element->m_Height > level)
        {
            Refit().Record(hNode->element);
            Refit().m_pTerrain->SetVertexHeight(Refit().IndexOf(hNode->element), level);
        }
}

// A lake left without shore is gone; what was still inside it is dry ground again.
void FreeEmptiedLake(CRasterView* pView, CMedDoc& doc, Editor_Water& lake)
{
    if (!lake.m_InteriorList.IsEmpty())
    {
        V_Assert::RaiseAndBreak(u"pLake->m_InteriorList.IsEmpty()", V_THIS_FILE, __LINE__, u"");
        // RemoveHead hands back null once the list is empty, which ends the loop.
        while (V_TerrainVertex* pVertex = lake.m_InteriorList.RemoveHead())
        {
            Refit().Record(pVertex);
            pVertex->m_ApplicationFlags &= ~kLakeBits;
        }
    }
    // The ID is read, and taken out of all three lists, before the lake is freed. Left in one of
    // them, it would make a later pass or the next re-fit look for a lake that no longer exists.
    const uint32_t lakeID = lake.GetLakeID();
    RemoveID(Refit().m_AffectedLakeIDs, lakeID);
    RemoveID(Refit().m_LostVertexLakeIDs, lakeID);
    RemoveViewLakeID(pView, lakeID);
    ClearWorkLists(lake);
    doc.m_WaterManager.FreeLake(&lake);
}
} // namespace

bool CRasterView::SmoothLakes(uint32_t terrainLayer, CMedDoc* pDoc, CRasterView* pView, bool useSelection,
                              bool useSelectionUnderBrush, LakeVertexUndo* pUndo, const BrushFootprintEntry* pEntries,
                              uint32_t numEntries)
{
    Editor_Terrain* pEditorTerrain =
        pDoc != nullptr ? pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer) : nullptr;
    // A layer without an editor terrain isn't an error: the water is made visible, no lake is
    // touched and the caller gets true.
    if (pEditorTerrain == nullptr)
    {
        V_WaterManager::SetAllVisible(true);
        return true;
    }
    return SmoothLakesOnTerrain(pEditorTerrain, pDoc, pView, useSelection, useSelectionUnderBrush, pUndo, pEntries,
                                numEntries);
}

// The passes depend on their order. First the examined vertices change state against their lake's
// level, which fills the work lists. Then each affected lake spreads over its candidates, or is
// lowered if that floods too much, and loses stranded shore. Lakes that now touch are combined,
// and last of all, lakes that lost water are split. False means a bad argument or a missing
// terrain, and then nothing has changed; true is also the answer when there are no lakes.
bool CRasterView::SmoothLakesOnTerrain(Editor_Terrain* pEditorTerrain, CMedDoc* pDoc, CRasterView* pView,
                                       bool useSelection, bool useSelectionUnderBrush, LakeVertexUndo* pUndo,
                                       const BrushFootprintEntry* pEntries, uint32_t numEntries)
{
    if (pDoc == nullptr || pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!pDoc->m_LevelSystem.DoesTerrainExist())
    {
        V_Assert::RaiseAndBreak(u"pDoc->m_LevelSystem.DoesTerrainExist()", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // A null footprint is fine when its count is zero or when the whole selection is used, as the
    // entries aren't read for picking vertices then.
    if (pEntries == nullptr && numEntries != 0 && !useSelection)
    {
        V_Assert::RaiseAndBreak(u"pHoverArray || pSelectionList", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr || pTerrain->GetVertexForApplicationFlags(0) == nullptr)
    {
        V_Assert::RaiseAndBreak(pTerrain == nullptr ? u"pTerrainObject" : u"pVertexArray", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    CMedDoc& doc = *pDoc;
    // Without lakes there is nothing to re-fit: a height step on dry ground, once per input tick, stops here.
    if (doc.m_WaterManager.GetUsedList().IsEmpty())
        return true;
    // Lives as long as this call, so a vertex that several passes change is stored once, as it was
    // before the first of them.
    LakeUndoRecorder recorder(pUndo, *pTerrain);
    Refit().m_pTerrain = pTerrain;
    // The re-fit writes lake words through the array; heights and colours go through the setters.
    Refit().m_pFirstVertex = pTerrain->GetVertexForApplicationFlags(0);
    Refit().m_pRecorder = &recorder;
    Refit().m_AffectedLakeIDs.clear();
    Refit().m_LostVertexLakeIDs.clear();
    const uint32_t numVertices = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    std::vector<uint8_t>& candidateLists = Refit().m_CandidateLists;
    // A terrain of another size makes the old counts useless, so all are set anew. Otherwise the
    // noted indices cover every count that can be above zero.
    if (candidateLists.size() != numVertices)
        candidateLists.assign(numVertices, 0);
    else
        for (const uint32_t index : Refit().m_CountedVertices)
            candidateLists[index] = 0;
    Refit().m_CountedVertices.clear();

    // The vertices to look at, and the lakes they may change.
    std::vector<uint32_t>& examined = Refit().m_Examined;
    examined.clear();
    const bool fromSelection = useSelection || useSelectionUnderBrush;
    if (fromSelection)
    {
        for (auto* hNode = doc.m_SelectedVertices.GetHeadNode(); hNode; hNode = hNode->next)
        {
            const uint32_t index = hNode->element.m_VertexIndex;
            // With useSelection each selected vertex is taken. With only useSelectionUnderBrush, a
            // selected vertex must also lie in the footprint: vertices 4, 5 and 6 selected and a
            // footprint over 5 to 9 leave 5 and 6.
            if (!useSelection && !FootprintContainsVertex(numEntries, pEntries, index))
                continue;
            if (index >= numVertices)
            {
                V_Assert::RaiseAndBreak(u"pSelectionVertex", V_THIS_FILE, __LINE__, u"");
                continue;
            }
            examined.push_back(index);
            // Vertex state hasn't changed yet, so this is the lake the vertex belonged to before
            // the re-fit.
            if (const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(Refit().m_pFirstVertex[index].m_ApplicationFlags))
                AddOnce(Refit().m_AffectedLakeIDs, lakeID);
        }
    }
    else
    {
        // Entries past the end of the grid are dropped here, so the loop below can index the
        // vertex array without checking.
        for (uint32_t i = 0; i < numEntries; ++i)
            if (pEntries[i].m_VertexIndex < numVertices)
                examined.push_back(pEntries[i].m_VertexIndex);
        // For a brush the affected lakes come from the view's touched list, not from the examined
        // vertices.
        if (pView != nullptr)
            for (auto* hNode = pView->m_TouchedLakeIDs.GetHeadNode(); hNode; hNode = hNode->next)
                AddOnce(Refit().m_AffectedLakeIDs, hNode->element);
    }

    for (uint32_t index : examined)
    {
        V_TerrainVertex* pVertex = &Refit().m_pFirstVertex[index];
        const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags);
        if (lakeID == 0)
            continue;
        Editor_Water* pLake = FindRefitLake(doc, lakeID, u"pLake");
        if (pLake == nullptr)
            continue;
        const float level = pLake->m_WaterLevel;
        // At level 10, an interior vertex raised to 10.2 leaves the lake and a shore vertex
        // lowered to 10.0 goes under; every other case stays as it is. An index examined twice is
        // harmless, because after the first pass its state agrees with its height.
        if ((pVertex->m_ApplicationFlags & LAKE_STATE_INTERIOR) != 0 && pVertex->m_Height > level)
            LeaveLake(pDoc, pEditorTerrain, *pLake, pVertex);
        else if ((pVertex->m_ApplicationFlags & LAKE_STATE_EDGE) != 0 && pVertex->m_Height <= level)
            GoUnder(pDoc, pEditorTerrain, *pLake, pVertex);
    }

    // Two vertices per footprint entry: a brush over 25 vertices lets each lake spread to 50 more.
    // Shore that GoUnder has already flooded isn't counted.
    const uint32_t limit = 2 * numEntries;
    for (size_t i = 0; i < Refit().m_AffectedLakeIDs.size();)
    {
        const uint32_t lakeID = Refit().m_AffectedLakeIDs[i];
        Editor_Water* pLake = FindRefitLake(doc, lakeID, u"pLake");
        if (pLake == nullptr)
        {
            ++i;
            continue;
        }
        if (!SpreadLake(pDoc, pEditorTerrain, *pLake, limit))
        {
            // The shore is rebuilt from the interior instead of from the candidates, so the
            // candidates of the failed spread are simply thrown away afterwards.
            LowerLake(pDoc, pEditorTerrain, *pLake, pUndo);
            ClearWorkLists(*pLake);
            ++i;
            continue;
        }
        DropLoneShore(pDoc, pEditorTerrain, *pLake);
        if (pLake->m_EdgeList.IsEmpty())
        {
            // Its ID leaves the list, and the next one moves up to this place.
            FreeEmptiedLake(pView, doc, *pLake);
            continue;
        }
        ClearWorkLists(*pLake);
        ++i;
    }

    // Runs once all affected lakes have their new extent. With the list 3, 5, 8 and lake 5 at
    // position 1, merging lake 3 leaves 5, 8; lake 5 is found again at position 0, and the step
    // forward reaches 8 instead of jumping over it.
    for (size_t i = 0; i < Refit().m_AffectedLakeIDs.size(); ++i)
    {
        const uint32_t lakeID = Refit().m_AffectedLakeIDs[i];
        if (Editor_Water* pLake = FindRefitLake(doc, lakeID, u"pLake"))
            CombineLakes(pView, pDoc, pEditorTerrain, pLake, pUndo);
        // Lakes merged into this one left the list, which may have moved it.
        i = static_cast<size_t>(std::find(Refit().m_AffectedLakeIDs.begin(), Refit().m_AffectedLakeIDs.end(), lakeID) -
                                Refit().m_AffectedLakeIDs.begin());
    }
    // Splitting adds no lost lakes, but a copy keeps the walk safe from it.
    const std::vector<uint32_t> lost = Refit().m_LostVertexLakeIDs;
    // Splitting comes after combining, because pieces that a merge has joined again must not be
    // cut apart.
    for (uint32_t lakeID : lost)
        if (Editor_Water* pLake = FindRefitLake(doc, lakeID, u"pLake"))
            SplitLake(pView, pDoc, pEditorTerrain, pLake, pUndo);
    // The recorder is destroyed on return, so the pointer to it must not outlive this call.
    Refit().m_pRecorder = nullptr;
    return true;
}

void CRasterView::GetNeighbourVertices(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, V_TerrainVertex* pVertex,
                                       V_PointerList<V_TerrainVertex>& neighbours)
{
    // Emptied before the checks, so a failed call leaves an empty list and not the neighbours of
    // an earlier vertex.
    neighbours.RemoveAll();
    V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pDoc == nullptr || pVertex == nullptr || pTerrain == nullptr || pTerrain->GetVertex(0) == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr       ? u"pDoc"
                                : pVertex == nullptr  ? u"pVertex"
                                : pTerrain == nullptr ? u"pTerrainObject"
                                                      : u"pVertexArray",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_TerrainVertex* pFirst = pTerrain->GetVertex(0);
    // Signed and wide, so that column or row minus one gives -1 at the border, which the range
    // test can catch; unsigned values would wrap round.
    const int64_t across = pTerrain->GetNumVertsAcross();
    const int64_t deep = pTerrain->GetNumVertsDeep();
    // The vertex has to lie in this terrain's own array, or the difference means nothing. On a
    // grid five across, index 7 is column 2 of row 1.
    const int64_t index = pVertex - pFirst;
    const int64_t column = index % across;
    const int64_t row = index / across;
    for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx)
        {
            const int64_t x = column + dx;
            const int64_t y = row + dy;
            // Leaves out the vertex itself and whatever falls off the grid. An inner vertex gets
            // eight neighbours, one on a border five and one in a corner three, if the grid is at
            // least two vertices each way.
            if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= across || y >= deep)
                continue;
            neighbours.AddTail(pTerrain->GetVertex(static_cast<uint32_t>(y * across + x)));
        }
}

// The lake passed in survives and takes over every lake that one of its interior vertices touches,
// by shore or by water. Lakes whose shores merely lie side by side stay apart. It uses the
// re-fit's shared ID lists and keeps them in step with the lakes it frees.
void CRasterView::CombineLakes(CRasterView* pView, CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water* pLake,
                               LakeVertexUndo* pUndo)
{
    if (pDoc == nullptr || pEditorTerrain == nullptr || pLake == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pLake",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t lakeID = pLake->GetLakeID();
    std::vector<uint32_t> others;
    // The list grows as lakes are merged in; their vertices are walked too.
    for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // The other IDs are gathered before any merge, since merging changes lakes while the
        // shared neighbour list is being read.
        others.clear();
        for (auto* hNext = Neighbours(pDoc, pEditorTerrain, hNode->element).GetHeadNode(); hNext; hNext = hNext->next)
        {
            const uint32_t otherID = V_TERRAIN_GET_LAKE_ID(hNext->element->m_ApplicationFlags);
            if (otherID != 0 && otherID != lakeID)
                AddOnce(others, otherID);
        }
        for (uint32_t otherID : others)
        {
            Editor_Water* pOther = FindRefitLake(*pDoc, otherID, u"pCombineLake");
            if (pOther == nullptr)
                continue;
            // The merge reads the other lake, so it has to come before that lake is freed.
            pLake->Merge(pEditorTerrain, pDoc, pOther, pUndo);
            pDoc->m_WaterManager.FreeLake(pOther);
            RemoveID(Refit().m_AffectedLakeIDs, otherID);
            // If the lake merged in had lost water, its vertices may still be in separate pieces,
            // so the duty to check for a split passes to the surviving lake.
            if (std::find(Refit().m_LostVertexLakeIDs.begin(), Refit().m_LostVertexLakeIDs.end(), otherID) !=
                Refit().m_LostVertexLakeIDs.end())
            {
                RemoveID(Refit().m_LostVertexLakeIDs, otherID);
                AddOnce(Refit().m_LostVertexLakeIDs, lakeID);
            }
            RemoveViewLakeID(pView, otherID);
        }
    }
}

// Marks the piece of water that holds the first interior vertex, moves it with its shore to a new
// lake and calls itself for what remains. A lake in three pieces ends as two new lakes and the old
// one, which keeps the last piece. It calls Record, so it needs the recorder of a running re-fit.
void CRasterView::SplitLake(CRasterView* pView, CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water* pLake,
                            LakeVertexUndo* pUndo)
{
    V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pDoc == nullptr || pLake == nullptr || pTerrain == nullptr || pTerrain->GetVertex(0) == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : pLake == nullptr ? u"pLake" : u"pTerrainObject",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pLake->m_InteriorList.IsEmpty())
        return;
    V_TerrainVertex* pFirst = pTerrain->GetVertex(0);
    const uint32_t across = pTerrain->GetNumVertsAcross();
    const uint32_t deep = pTerrain->GetNumVertsDeep();
    V_BitArray& marks = pEditorTerrain->GetSplitVertexBits();
    if (marks.GetNumBits() != across * deep)
        marks.Create(across * deep);
    // The bits belong to the terrain and still hold the marks of the previous split. The fills
    // below add to one another and never clear them.
    marks.ClearAll();
    const auto index = [pFirst](const V_TerrainVertex* pVertex) { return static_cast<uint32_t>(pVertex - pFirst); };
    const auto fillFrom = [&](const V_TerrainVertex* pVertex)
    { FloodFillLakeInterior(pDoc, pEditorTerrain, index(pVertex) % across, index(pVertex) / across, pFirst, across, deep); };
    const uint32_t lakeID = pLake->GetLakeID();
    fillFrom(pLake->m_InteriorList.GetHeadNode()->element);

    // Interior regions that meet only at a shore vertex are one piece: fill across every such vertex.
    for (auto* hNode = pLake->m_EdgeList.GetHeadNode(); hNode;)
    {
        // True for both means that this shore vertex lies between water already reached and water
        // not yet reached.
        bool marked = false, unmarked = false;
        V_PointerList<V_TerrainVertex>& around = Neighbours(pDoc, pEditorTerrain, hNode->element);
        for (auto* hNext = around.GetHeadNode(); hNext; hNext = hNext->next)
            if (IsLakeVertex(hNext->element, lakeID, LAKE_STATE_INTERIOR))
                (marks.IsBitSet(index(hNext->element)) ? marked : unmarked) = true;
        if (!(marked && unmarked))
        {
            hNode = hNode->next;
            continue;
        }
        std::vector<V_TerrainVertex*> inner;
        for (auto* hNext = around.GetHeadNode(); hNext; hNext = hNext->next)
            if (IsLakeVertex(hNext->element, lakeID, LAKE_STATE_INTERIOR))
                inner.push_back(hNext->element);
        // Neighbours that are already marked cost nothing, because the fill returns at once for
        // them.
        for (V_TerrainVertex* pVertex : inner)
            fillFrom(pVertex);
        // The new marks may have turned a shore vertex passed earlier into a meeting point, so the
        // walk starts again. It comes to an end because each restart follows at least one newly
        // marked vertex.
        hNode = pLake->m_EdgeList.GetHeadNode();
    }
    uint32_t numMarked = 0;
    for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        numMarked += marks.IsBitSet(index(hNode->element)) ? 1 : 0;
    // All interior vertices reached means one piece. With 40 interior vertices, 40 marks end here,
    // while 25 marks send those 25 to a new lake and leave 15.
    if (numMarked >= pLake->m_InteriorList.GetSize())
        return;

    // Made before any vertex moves, so when no lake can be had the old one stays whole.
    Editor_Water* pNewLake = pDoc->m_WaterManager.CreateLake();
    if (pNewLake == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNewLake", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t newID = pNewLake->GetLakeID();
    const V_String newName = pNewLake->m_Name;
    *pNewLake = *pLake;
    // ID and name were saved before the assignment and are set again here, so the piece keeps the
    // old lake's settings under an identity of its own.
    pNewLake->SetLakeID(newID);
    pNewLake->m_Name = newName;
    // The vertices still belong to the old lake at this point. The lists start empty and are
    // filled below, each vertex together with its flags.
    pNewLake->m_EdgeList.RemoveAll();
    pNewLake->m_InteriorList.RemoveAll();
    pNewLake->m_ShoreCandidateList.RemoveAll();
    pNewLake->m_EdgeCheckList.RemoveAll();

    // A separate list, because the move takes vertices out of the interior list that this loop
    // walks.
    std::vector<V_TerrainVertex*> moving;
    for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        if (marks.IsBitSet(index(hNode->element)))
            moving.push_back(hNode->element);
    for (V_TerrainVertex* pVertex : moving)
    {
        Refit().Record(pVertex);
        pLake->m_InteriorList.RemovePtr(pVertex);
        // Only the ID changes; the state bits are read from the old flags and put back.
        pVertex->m_ApplicationFlags =
            RefitFlags(pVertex->m_ApplicationFlags, newID, pVertex->m_ApplicationFlags & LAKE_STATE_MASK);
        pNewLake->m_InteriorList.AddTail(pVertex);
    }
    // No shore vertex is needed by both lakes: water meeting at a common shore vertex was marked
    // as one piece above. Moved shore carries the new ID, so when another interior vertex meets it
    // again it fails the test and isn't added twice.
    for (auto* hNode = pNewLake->m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        for (auto* hNext = Neighbours(pDoc, pEditorTerrain, hNode->element).GetHeadNode(); hNext; hNext = hNext->next)
        {
            V_TerrainVertex* pShore = hNext->element;
            // Only the old lake's shore moves: another lake's stays its own.
            if (!IsLakeVertex(pShore, lakeID, LAKE_STATE_EDGE))
                continue;
            Refit().Record(pShore);
            pLake->m_EdgeList.RemovePtr(pShore);
            pShore->m_ApplicationFlags = RefitFlags(pShore->m_ApplicationFlags, newID, LAKE_STATE_EDGE);
            pNewLake->m_EdgeList.AddTail(pShore);
        }
    // The moved piece is whole and needs no further look. The old lake may still be in several
    // pieces, and the call returns once its first fill reaches all of its interior.
    SplitLake(pView, pDoc, pEditorTerrain, pLake, pUndo);
}

// Marks the interior vertices reached from the start by steps along rows and columns, not
// diagonally; SplitLake joins corners across the shore. It tests the interior bit and not the lake
// ID, so lakes whose water touches have to be combined beforehand. A queue takes the place of
// recursion, so a large lake can't exhaust the call stack.
void CRasterView::FloodFillLakeInterior(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, uint32_t column, uint32_t row,
                                        V_TerrainVertex* pFirstVertex, uint32_t numVertsAcross, uint32_t numVertsDeep)
{
    if (pDoc == nullptr || pFirstVertex == nullptr || pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : pFirstVertex == nullptr ? u"pVertexArray" : u"pEditorTerrain",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_BitArray& marks = pEditorTerrain->GetSplitVertexBits();
    const uint32_t count = numVertsAcross * numVertsDeep;
    // The bit array may be larger than the grid but not smaller, as each vertex index is used as a
    // bit number.
    if (marks.GetNumBits() < count || column >= numVertsAcross || row >= numVertsDeep)
    {
        V_Assert::RaiseAndBreak(u"pSplitVertexArray", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const auto isOpen = [&](uint32_t index)
    { return !marks.IsBitSet(index) && (pFirstVertex[index].m_ApplicationFlags & LAKE_STATE_INTERIOR) != 0; };
    std::deque<uint32_t> queue{row * numVertsAcross + column};
    while (!queue.empty())
    {
        const uint32_t index = queue.front();
        queue.pop_front();
        // A vertex can be queued by several neighbours before its turn comes, so it is tested
        // again here. The same test ends the fill at once when the start is marked already or
        // isn't interior.
        if (!isOpen(index))
            continue;
        marks.SetBit(index, true);
        const uint32_t x = index % numVertsAcross;
        // The column tests keep a step from running into the next row. On a grid five across,
        // index 5 starts row 1, and index 4 before it is the far end of row 0, not a neighbour.
        if (x > 0 && isOpen(index - 1))
            queue.push_back(index - 1);
        if (x + 1 < numVertsAcross && isOpen(index + 1))
            queue.push_back(index + 1);
        if (index >= numVertsAcross && isOpen(index - numVertsAcross))
            queue.push_back(index - numVertsAcross);
        // Going down needs only the total count: on a grid of 20 vertices, five across, index 14
        // may step to 19, while 15 would reach 20 and stops.
        if (index + numVertsAcross < count && isOpen(index + numVertsAcross))
            queue.push_back(index + numVertsAcross);
    }
}
