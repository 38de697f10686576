/*
 * Manages a fixed pool of editor lakes, each slot with its own ID, and answers how deep the water
 * is at a point. Init allocates the pool; after that a lake moves between the free and the used
 * list, with its ID listed while it is in use. The terrain's vertex flags name lakes by the same
 * IDs, which is how vertex lists are rebuilt and how a depth query finds its lake. Snapshots copy
 * the used lakes and are matched by ID when restored. The water callbacks take their data from a
 * source set for the current thread, or look it up through the active document.
 */
#include "editor/lakes/Editor_WaterManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lakes/LakeDepthSource.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_Water.h"

namespace
{
// Keeps depth queries just inside the far borders of the terrain.
constexpr float kLakeDepthEdgeMargin = 0.01f;
constexpr float kLakeWindScale = 0.01f;

float DepthBelow(float waterHeight, float terrainHeight)
{
    // Ground at or above the water gives 0, not a negative depth. Water at 10 over ground at 7.5
    // gives 2.5.
    return terrainHeight < waterHeight ? waterHeight - terrainHeight : 0.0f;
}
} // namespace

Editor_WaterManager::Editor_WaterManager()
{
    m_UsedList.Init(kNumLakes, 0);
    m_FreeList.Init(kNumLakes, 0);
    m_UsedIDList.Init(kNumLakes, 0);
}

Editor_WaterManager::~Editor_WaterManager()
{
    // The lakes go first, while the lists that point at them still work; the storage of the lists
    // follows.
    Free();
    m_UsedList.FreeAll();
    m_FreeList.FreeAll();
    m_UsedIDList.FreeAll();
}

// Can be called again, since it first drops the previous pool. Returns false only when the lakes
// cannot be allocated; a null document is asserted but leaves a working pool without the default
// textures.
bool Editor_WaterManager::Init(CMedDoc* pDoc)
{
    Free();
    V_ASSERT(pDoc);
    m_pDoc = pDoc;
    m_pWaters = V_NewArray<Editor_Water>(kNumLakes, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pWaters);
    if (!m_pWaters)
        return false;
    m_UsedList.Init(kNumLakes, 0);
    m_FreeList.Init(kNumLakes, 0);
    m_UsedIDList.Init(kNumLakes, 0);
    for (uint32_t i = 0; i < kNumLakes; ++i)
    {
        // IDs start at 1 because 0 in a vertex's flags means no lake. The slot at index 0 is lake
        // 1, and a lake keeps its slot's ID through every reuse.
        m_pWaters[i].SetLakeID(i + 1);
        m_FreeList.AddTail(&m_pWaters[i]);
    }
    if (pDoc)
    {
        V_String name;
        name = u"TEXTURE_ANIMATION_STILL_WATER_01";
        m_DefaultTextureAnimation = pDoc->FindTextureAnimationIndex(name);
        name = u"TEXTURE_SKYBOX_TILED02";
        m_CubemapTexture = pDoc->FindTextureIndex(name);
    }
    m_DefaultBumpAnimation = -1;
    m_DynamicEnvmap = false;
    return true;
}

// Empties the manager down to its lists. No lake can be created after this until Init has run
// again.
void Editor_WaterManager::Free()
{
    while (Editor_Water* pLake = m_UsedList.RemoveHead())
    {
        ForgetLakeID(pLake->GetLakeID());
        pLake->Reset();
        m_FreeList.AddTail(pLake);
    }
    m_UsedList.RemoveAll();
    // The lists hold pointers into the lake array, so they are emptied before it is deleted.
    m_FreeList.RemoveAll();
    m_UsedIDList.Clear();
    if (m_pWaters)
        V_DeleteArray(m_pWaters);
    // Creating and freeing lakes test this pointer, so it must not keep the deleted array's
    // address.
    m_pWaters = nullptr;
    m_DefaultTextureAnimation = -1;
    m_DefaultBumpAnimation = -1;
    // The buffers belong to the view's device, which the view stops after this.
    ReleaseDeviceObjects();
    m_CubemapTexture = -1;
}

void Editor_WaterManager::NoteWaterEdit()
{
    if (m_pDoc != nullptr)
        m_pDoc->NoteGroundEdit();
}

void Editor_WaterManager::InitNewLake(Editor_Water* pLake)
{
    NoteWaterEdit();
    // Reset has to leave the lake ID in place: the name below, TakeLake and FreeLake all read it
    // afterwards.
    pLake->Reset();
    pLake->m_Name.Format("Lake %u", pLake->GetLakeID());
    pLake->SetTextureAnimation(m_DefaultTextureAnimation);
    pLake->SetBumpAnimation(m_DefaultBumpAnimation);
}

// A level of -1 is stored as it is but handed to the lakes as 2. TakeLake maps it the same way, so
// lakes taken later match those in use now.
void Editor_WaterManager::SetWaterQualityLevel(int32_t level)
{
    m_WaterDetail = level;
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
        hUsed->element->SetDetailLevel(m_pDoc, level == -1 ? 2 : level);
}

// Moves a lake from the free to the used list, with fresh defaults and its ID registered. The
// caller must pass a lake that is on the free list; all ways of creating or restoring a lake come
// through here.
Editor_Water* Editor_WaterManager::TakeLake(Editor_Water* pLake)
{
    m_FreeList.RemovePtr(pLake);
    InitNewLake(pLake);
    // The counter only goes up, so a slot that is freed and taken again counts as newer than every
    // lake taken before it.
    pLake->m_CreationOrder = ++m_LastCreationOrder;
    pLake->SetDetailLevel(m_pDoc, m_WaterDetail == -1 ? 2 : m_WaterDetail);
    m_UsedList.AddTail(pLake);
    m_UsedIDList.AddTail(pLake->GetLakeID());
    return pLake;
}

// Takes the head of the free list, or returns null when all lakes are in use. FreeLake puts its
// lake at the head, so after freeing lake 3 the next one created is lake 3 again.
Editor_Water* Editor_WaterManager::CreateLake()
{
    auto* hFree = m_FreeList.GetHeadNode();
    if (!m_pWaters || !hFree)
        return nullptr;
    return TakeLake(hFree->element);
}

// Returns null when the ID is already in use or belongs to no slot; it does not fall back to
// another ID.
Editor_Water* Editor_WaterManager::CreateLakeWithID(uint32_t lakeID)
{
    if (!m_pWaters)
        return nullptr;
    // TakeLake removes the node this loop stands on, which works only because the loop returns at
    // once.
    for (auto* hFree = m_FreeList.GetHeadNode(); hFree; hFree = hFree->next)
        if (hFree->element->GetLakeID() == lakeID)
            return TakeLake(hFree->element);
    return nullptr;
}

// Searches only the lakes in use, so the ID of a free lake gives null, as does 0.
Editor_Water* Editor_WaterManager::FindLake(uint32_t lakeID) const
{
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
        if (hUsed->element->GetLakeID() == lakeID)
            return hUsed->element;
    return nullptr;
}

void Editor_WaterManager::ForgetLakeID(uint32_t lakeID)
{
    if (auto* hID = m_UsedIDList.Find(lakeID))
        m_UsedIDList.Remove(hID);
}

// Gives one lake back to the pool. A null lake or one not in use is asserted and otherwise
// ignored, so freeing twice cannot list a lake twice.
void Editor_WaterManager::FreeLake(Editor_Water* pLake)
{
    if (!m_pWaters)
        return;
    V_ASSERT(pLake);
    if (!pLake)
        return;
    auto* hUsed = m_UsedList.FindPtr(pLake);
    V_ASSERT_MSG(hUsed, u"m_UsedList.FindPtr( pLake )");
    // A lake that is not in use has nothing to give back.
    if (!hUsed)
        return;
    m_UsedList.RemoveAt(hUsed);
    NoteWaterEdit();
    pLake->Reset();
    m_FreeList.AddHead(pLake);
    ForgetLakeID(pLake->GetLakeID());
}

// Empties the used list but keeps the pool allocated, unlike Free, so lakes can be created again
// straight away.
void Editor_WaterManager::FreeAllLakes()
{
    if (!m_pWaters)
        return;
    NoteWaterEdit();
    while (Editor_Water* pLake = m_UsedList.RemoveHead())
    {
        ForgetLakeID(pLake->GetLakeID());
        pLake->Reset();
        m_FreeList.AddTail(pLake);
    }
}

void Editor_WaterManager::FreeLakesOfLayer(uint32_t terrainLayer)
{
    auto* hUsed = m_UsedList.GetHeadNode();
    while (hUsed)
    {
        // FreeLake removes the current node from the list, so its successor has to be read first.
        auto* hNext = hUsed->next;
        if (hUsed->element->GetTerrainLayer() == terrainLayer)
            FreeLake(hUsed->element);
        hUsed = hNext;
    }
}

void Editor_WaterManager::AdjustLayerHeight(uint32_t, float) {}

// Replaces the snapshot with full copies of the lakes in use. RestoreLakeStates takes it back.
void Editor_WaterManager::SaveLakeStates(V_CopyList<Editor_Water>& snapshot) const
{
    snapshot.FreeAll();
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
        snapshot.AddTail(*hUsed->element);
}

uint32_t Editor_WaterManager::GetLakeStatesSize(const V_CopyList<Editor_Water>& snapshot)
{
    uint32_t size = 0;
    for (auto* node = snapshot.GetHeadNode(); node; node = node->next)
        size += kLakeStateFixedSize + GetLakeStateListsSize(node->element);
    return size;
}

uint32_t Editor_WaterManager::GetLakeStateListsSize(const Editor_Water& lake)
{
    // Counts 4 for each list entry, 32 for each wave function and 48 for each effect. With 10
    // shore and 20 interior vertices, 2 wave functions, 1 effect and the other lists empty that is
    // 4 * (30 + 16 + 12) = 232.
    return 4 * (lake.m_EdgeList.GetSize() + lake.m_InteriorList.GetSize() + lake.m_ShoreCandidateList.GetSize() +
                lake.m_EdgeCheckList.GetSize() + 8 * lake.m_WaveFunctions.GetSize() +
                12 * lake.m_WaterEffects.GetSize());
}

// Brings the used lakes back to those of the snapshot, matched by ID. With lakes 1 and 2 in use
// and 2 and 3 in the snapshot, lake 1 is freed, lake 2 gets its old level and lake 3 is taken and
// copied whole.
void Editor_WaterManager::RestoreLakeStates(CMedDoc* pDoc, V_CopyList<Editor_Water>& snapshot)
{
    V_ASSERT(pDoc);
    NoteWaterEdit();
    bool changed = false;
    auto* hUsed = m_UsedList.GetHeadNode();
    while (hUsed)
    {
        auto* hNext = hUsed->next;
        Editor_Water* pLake = hUsed->element;
        bool kept = false;
        for (auto* hEntry = snapshot.GetHeadNode(); hEntry && !kept; hEntry = hEntry->next)
            kept = hEntry->element.GetLakeID() == pLake->GetLakeID();
        if (!kept)
        {
            FreeLake(pLake);
            changed = true;
        }
        hUsed = hNext;
    }
    for (auto* hEntry = snapshot.GetHeadNode(); hEntry; hEntry = hEntry->next)
    {
        const Editor_Water& entry = hEntry->element;
        if (Editor_Water* pLake = FindLake(entry.GetLakeID()))
        {
            // A lake present on both sides gets only its level back; its vertex lists stay as they
            // are. This alone does not count as a change for the views.
            if (pLake->m_WaterLevel != entry.m_WaterLevel)
            {
                pLake->m_WaterLevel = entry.m_WaterLevel;
                pLake->ClearBuildExtent();
            }
            continue;
        }
        Editor_Water* pFreeLake = nullptr;
        for (auto* hFree = m_FreeList.GetHeadNode(); hFree && !pFreeLake; hFree = hFree->next)
            if (hFree->element->GetLakeID() == entry.GetLakeID())
                pFreeLake = hFree->element;
        V_ASSERT(pFreeLake);
        if (!pFreeLake)
            continue;
        // Taking the lake resets and renames it, so it has to happen before the saved state is
        // copied over it.
        TakeLake(pFreeLake);
        *pFreeLake = entry;
        changed = true;
    }
    // The hint is a number carried in a pointer parameter; a view must compare it and not follow
    // it as an object.
    if (changed && pDoc)
        pDoc->UpdateAllViews(nullptr, MEDDOC_HINT_LEVEL, reinterpret_cast<CObject*>(kLakesChangedHint));
    V_WaterManager::SetAllVisible(true);
}

// Fills the shore and interior lists of the used lakes anew from the IDs and states in the vertex
// flags of every layer. The flags are only read, and the lists come out in vertex order, not in
// the order of painting.
void Editor_WaterManager::RebuildLakesFromTerrain(CMedDoc* pDoc)
{
    V_ASSERT(pDoc);
    if (!pDoc)
        return;
    pDoc->NoteGroundEdit();
    // All lists are emptied before the first layer is read; otherwise vertices already listed
    // would be added a second time.
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
    {
        hUsed->element->m_EdgeList.FreeAll();
        hUsed->element->m_InteriorList.FreeAll();
        hUsed->element->m_EdgeList.Reset(128, 128);
        hUsed->element->m_InteriorList.Reset(128, 128);
    }
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
        if (!pEditorTerrain)
            continue;
        V_Terrain* pCurrentTerrainObject = pEditorTerrain->GetTerrain();
        V_ASSERT(pCurrentTerrainObject);
        if (!pCurrentTerrainObject)
            continue;
        const uint32_t count = pCurrentTerrainObject->GetNumVertsAcross() * pCurrentTerrainObject->GetNumVertsDeep();
        V_TerrainVertex* pVertex = pCurrentTerrainObject->GetVertex(0);
        V_ASSERT(pVertex);
        if (!pVertex)
            continue;
        for (uint32_t i = 0; i < count; ++i)
        {
            V_TerrainVertex* pCurrent = pVertex + i;
            const uint32_t lakeID = V_TERRAIN_GET_LAKE_ID(pCurrent->m_ApplicationFlags);
            if (lakeID == 0)
                continue;
            // A lake the level keeps as read owns its vertices without an editor lake; vertices that name a lake the
            // level does not hold at all (a damaged file) keep their flags as read too.
            Editor_Water* pWater = FindLake(lakeID);
            if (!pWater)
                continue;
            // Shore is tested first, so a vertex with both state bits lands on the shore list
            // only.
            if (pCurrent->m_ApplicationFlags & LAKE_STATE_EDGE)
                pWater->m_EdgeList.AddTail(pCurrent);
            else if (pCurrent->m_ApplicationFlags & LAKE_STATE_INTERIOR)
                pWater->m_InteriorList.AddTail(pCurrent);
            else
                V_WARNING(u"Vertex has a lake ID, but no lake state!");
        }
    }
    // This pass only checks that each lake has a layer and a terrain; it changes nothing.
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
    {
        Editor_Water* pLake = hUsed->element;
        V_ASSERT_MSG(pLake->GetTerrainLayer() != V_MAX_ULONG, u"terrainLayer != V_TERRAIN_LAYER_INVALID");
        Editor_Terrain* pEditorTerrain = pLake->GetEditorTerrain(pDoc);
        V_ASSERT(pEditorTerrain);
        if (!pEditorTerrain)
            continue;
        V_ASSERT_MSG(pEditorTerrain->GetTerrain(), u"pActualTerrain");
        // The water vertices' flags follow the lists when the lake's water is built.
    }
}

void Editor_WaterManager::RebuildAllLakes()
{
    NoteWaterEdit();
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
        hUsed->element->Rebuild(m_pDoc);
}

void Editor_WaterManager::UpdateLakeVisibility()
{
    if (!m_pDoc)
        return;
    for (auto* hUsed = m_UsedList.GetHeadNode(); hUsed; hUsed = hUsed->next)
    {
        Editor_Water* pEditorWater = hUsed->element;
        // A lake too small for water has none to show or hide.
        V_Water* pActualWater = pEditorWater->GetWaterObject();
        V_ASSERT(pEditorWater->GetTerrainLayer() != V_MAX_ULONG);
        V_ASSERT(pEditorWater->GetEditorTerrain(m_pDoc));
        // Only lakes on the current terrain layer are shown, so this has to run again after the
        // layer changes.
        if (pActualWater)
            V_WaterManager::SetVisible(pEditorWater->m_hWaterObject,
                                       pEditorWater->GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer);
    }
}

float Editor_WaterManager::GetWaterDepthAt(float x, float y)
{
    return GetWaterDepthAt(Editor_Placeable::FindActiveDocument(), x, y);
}

// Looks for the lake among the editor's lakes first and then among the kept records. The document
// must not be null; GetWaterDepthAt checks it beforehand.
float Editor_WaterManager::DepthOfLakeAt(CMedDoc* pDoc, uint32_t lakeID, float terrainHeight)
{
    Editor_Water* pWater = pDoc->m_WaterManager.FindLake(lakeID);
    float waterHeight = 0.0f;
    if (pWater)
        waterHeight = pWater->GetWaterHeight(pDoc);
    else if (const LakeData* pKept = pDoc->m_KeptRecords.FindLake(lakeID))
    {
        // A lake the level keeps as read still holds its water, at the level it was stored with.
        const Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pKept->m_LakeValue);
        const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
        // The stored level is relative to the terrain's origin, while terrainHeight is a world
        // height. With the origin at 100 and a stored level of 5 the water stands at 105, so
        // ground at 102 is 3 deep.
        waterHeight = (pTerrain ? pTerrain->GetOrigin().z : 0.0f) + pKept->m_LakeFloat;
    }
    else
    {
        // A vertex naming a lake the level does not hold (a damaged file) has no water over it.
        return 0.0f;
    }
    return DepthBelow(waterHeight, terrainHeight);
}

// Works on the current terrain layer only. A missing document or terrain, a point outside the
// terrain and ground without a lake all give 0, so the result does not tell these cases apart.
float Editor_WaterManager::GetWaterDepthAt(CMedDoc* pDoc, float x, float y)
{
    if (!pDoc)
        return 0.0f;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    // Read only: a writer's access would have the buffers of the vertex filled again.
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    if (!pTerrain)
        return 0.0f;
    // On a terrain 100 wide, x may run from 0 to about 99.99. This comes before the vertex lookup
    // so that only points on the grid reach it.
    if (x < 0.0f || y < 0.0f || x > pTerrain->GetWorldWidth() - kLakeDepthEdgeMargin ||
        y > pTerrain->GetWorldDepth() - kLakeDepthEdgeMargin)
        return 0.0f;
    uint32_t index = 0;
    pTerrain->GetClosestVertexIndex(x, y, index);
    const V_TerrainVertex* pVertex = pTerrain->GetVertex(index);
    // With no bit set above the low 16 there is no lake ID, so the search for a lake is skipped.
    if (!pVertex || pVertex->m_ApplicationFlags <= 0xFFFFu)
        return 0.0f;
    // The closest vertex decides which lake applies, but the ground height is taken at the exact
    // point.
    return DepthOfLakeAt(pDoc, V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags), pTerrain->GetHeightAt(x, y));
}

namespace
{
float WindSpeedOf(CMedDoc& doc)
{
    // Uses the wind of the current terrain layer, whichever layer the lake is on. A level value of
    // 50 becomes 0.5.
    return doc.m_LevelSystem.GetWindSpeed(doc.m_CurrentTerrainLayer) * kLakeWindScale;
}

// Each thread has its own pointer, so a source set on one thread is not seen by callbacks running
// on another.
thread_local const LakeDepthSource* s_pAnimatedLakeDepthSource = nullptr;
} // namespace

void SetAnimatedLakeDepthSource(const LakeDepthSource* pSource)
{
    // Only the pointer is kept: the source has to outlive its use by the callbacks, and null must
    // be set before it goes away.
    s_pAnimatedLakeDepthSource = pSource;
}

// Collects what the callbacks need for one water object, whose user ID is the lake ID. The source
// is written only on success. With reportFaults off the same failures return false without an
// assert.
bool FindLakeDepthSource(V_Water* pWater, LakeDepthSource& source, bool reportFaults)
{
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (!pDoc || !pWater)
        return false;
    const uint32_t lakeID = pWater->GetUserID();
    if (reportFaults)
        V_ASSERT(lakeID != 0);
    if (lakeID == 0)
        return false;
    Editor_Water* pLake = pDoc->m_WaterManager.FindLake(lakeID);
    if (reportFaults)
        V_ASSERT_MSG(pLake, u"pWater");
    if (!pLake)
        return false;
    if (reportFaults)
        V_ASSERT_MSG(pLake->GetTerrainLayer() != V_MAX_ULONG, u"terrainLayer != V_TERRAIN_LAYER_INVALID");
    Editor_Terrain* pEditorTerrain = pLake->GetEditorTerrain(pDoc);
    if (reportFaults)
        V_ASSERT(pEditorTerrain);
    // Read only: a writer's access would have the buffers of the vertex filled again.
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    if (reportFaults)
        V_ASSERT(pTerrain);
    if (!pTerrain)
        return false;
    // Water height and wind speed are values from this moment, so a source that is kept does not
    // follow a later change of level. Ground heights are still read live through the terrain
    // pointer.
    source = {pWater, pTerrain, pLake->GetWaterHeight(pDoc), WindSpeedOf(*pDoc)};
    return true;
}

// The terrain's height is a world height already: the water's depth is the one the depth query gives.
float Editor_WaterManager::WaterDepthCallback(V_Water* pWater, float x, float y)
{
    LakeDepthSource found;
    const LakeDepthSource* pSource = s_pAnimatedLakeDepthSource;
    // A source set for another water does not apply. The lookup then fills the local one, which
    // searches the used lakes again on every call; a matching source avoids that.
    if (!pSource || pSource->pWater != pWater)
        pSource = FindLakeDepthSource(pWater, found, true) ? &found : nullptr;
    return pSource ? DepthBelow(pSource->waterHeight, pSource->pTerrain->GetHeightAt(x, y)) : 0.0f;
}

// Without a matching source the wind comes straight from the active document, so the lake itself
// need not be found. With no document there is no wind.
float Editor_WaterManager::WindCallback(V_Water* pWater)
{
    if (const LakeDepthSource* pSource = s_pAnimatedLakeDepthSource; pSource && pSource->pWater == pWater)
        return pSource->windSpeed;
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    return pDoc ? WindSpeedOf(*pDoc) : 0.0f;
}
