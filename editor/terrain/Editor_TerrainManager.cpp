/*
 * Keeps the pool of editor terrains for one open document and ties each one in use to a terrain
 * layer of the document's level. CreateTerrains must come first: it stores the document and fills
 * the free list; setting up a layer moves a terrain to the used list, and removing the layer moves
 * it back. Per-frame, refresh and device work walks the used list, while queries and snapshots
 * look up a single layer through the level. The light callbacks at the end have no manager object
 * to work on, so they reach the lights and the active document through static calls.
 */
#include "editor/terrain/Editor_TerrainManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/placeables/Editor_LitPlaceable.h"
#include "editor/terrain/PlaceHyperTerrainPatchCommand.h"

#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <vector>

namespace
{
// Fill mode that DrawTerrain sets around a single draw when the document asks for wireframe.
constexpr uint32_t kWireframeFillMode = 2;
// A new layer's sky: the sky box, unwrapped, centred and unscaled; the dome (not used) tiled 16 times.
constexpr float kNewSkyDomeWrap = 16.0f;
// The fog of war over a new top or bottom layer: a dark slate at 30 %.
constexpr float kFogOfWarRed = 0x23 / 255.0f;
// The channels are written as bytes over 255, so 0x28 is 40 / 255, about 0.157.
constexpr float kFogOfWarGreen = 0x28 / 255.0f;
constexpr float kFogOfWarBlue = 0x30 / 255.0f;
} // namespace

// The lists are initialised before Clear runs, because Clear calls Free, which empties both of
// them.
Editor_TerrainManager::Editor_TerrainManager()
{
    m_UsedTerrains.Init(2, 2);
    m_FreeTerrains.Init(2, 2);
    Clear();
}

Editor_TerrainManager::~Editor_TerrainManager()
{
    Free();
    Clear();
}

// Puts the manager back to having no document. Both CreateTerrains and the destructor pass through
// here, so a new field that must not outlive a document belongs in this list.
void Editor_TerrainManager::Clear()
{
    // A pool still held is freed first: clearing must never leak the editor terrains.
    Free();
    m_pDoc = nullptr;
    m_IsInitialized = 0;
    // Heights reported for a layer until SetUpLayer stores the real one from the terrain's origin:
    // 0 for layer 0 and -30 for layer 1.
    m_LayerBaseHeight[0] = 0.0f;
    m_LayerBaseHeight[1] = -30.0f;
    // -1 means nothing has been copied. PasteHyperTerrainPatch tests only the type, so the copied
    // size needs no reset.
    m_CopiedPatchType = -1;
}

// May be called repeatedly: the array pointer is tested before deletion and nulled afterwards. The
// document pointer and the base heights are left alone; Clear resets those.
void Editor_TerrainManager::Free()
{
    m_NumTerrains = 0;
    // Both lists point into the m_pTerrains array, so they are emptied before the array is deleted
    // and never hold dangling entries.
    m_UsedTerrains.RemoveAll();
    m_FreeTerrains.RemoveAll();
    if (m_pTerrains != nullptr)
        V_DeleteArray(m_pTerrains);
    m_pTerrains = nullptr;
}

// Returns false when the document is null or the array cannot be allocated. In the second case the
// document is already stored, but both lists are empty, so SetUpLayer finds no free terrain and
// returns null.
bool Editor_TerrainManager::CreateTerrains(CMedDoc* pDoc, uint32_t count)
{
    // Any earlier pool is dropped before the new document is stored. Clear nulls m_pDoc, so it
    // cannot run after the assignment below.
    Free();
    Clear();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_pDoc = pDoc;
    m_IsInitialized = 1;
    // The editor shows the clouds drifting with the wind and the level's humidity.
    m_pDoc->m_LevelSystem.m_AnimateEnvironment = 1;
    // A count of zero is valid: the manager has its document but no terrains to hand out.
    if (count == 0)
        return true;
    m_pTerrains = V_NewArray<Editor_Terrain>(count, V_THIS_FILE, __LINE__);
    if (m_pTerrains == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrains", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_NumTerrains = count;
    // Each editor terrain is in one list at a time, so neither list has to hold more than count
    // entries.
    m_UsedTerrains.Init(count, 0);
    m_FreeTerrains.Init(count, 0);
    for (uint32_t j = 0; j < count; ++j)
    {
        // The number given here is only a starting value and reserves nothing: SetUpLayer takes
        // whichever terrain heads the free list and passes the real layer to Create.
        m_pTerrains[j].SetTerrainLayer(static_cast<int32_t>(j));
        m_FreeTerrains.AddTail(&m_pTerrains[j]);
    }
    return true;
}

// The parameter is unsigned, so a negative layer number converted to it becomes very large and is
// rejected by the same comparison.
bool Editor_TerrainManager::IsLayer(uint32_t terrainLayer) const
{
    return terrainLayer < V_TERRAIN_LAYER_TOTAL;
}

// Binds the first free editor terrain to a level terrain and returns its node in the used list. A
// defaultSlot of V_MAX_ULONG marks a layer that already has its content; any other value, 0
// included, marks a new level, which also gets a hyper terrain layer, a sky and a texture fill.
// Returns null if no terrain is free, no document is set, or the layer or terrain is invalid.
Editor_TerrainManager::TerrainNode* Editor_TerrainManager::SetUpLayer(uint32_t terrainLayer, V_Terrain* pTerrain,
                                                                      uint32_t defaultSlot)
{
    Editor_Terrain* pEditorTerrain = m_FreeTerrains.GetHeadNode() ? m_FreeTerrains.GetHeadNode()->element : nullptr;
    if (pEditorTerrain == nullptr || m_pDoc == nullptr)
        return nullptr;
    if (!IsLayer(terrainLayer) || pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const bool isNewLevel = defaultSlot != V_MAX_ULONG;
    TerrainObjectStruct& record = m_pDoc->m_LevelSystem.m_TerrainObjects[terrainLayer];
    // A layer record that already holds a handle keeps it, so a second hyper terrain layer is not
    // created over the first.
    if (isNewLevel && record.m_hHyperTerrainLayer == V_INVALID_HANDLE)
    {
        record.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(pTerrain);
        if (record.m_hHyperTerrainLayer == V_INVALID_HANDLE)
            V_Assert::RaiseAndBreak(
                u"m_pDoc->m_LevelSystem.m_TerrainObjects[ terrainLayer ].m_hHyperTerrainLayer != V_INVALID_HANDLE",
                V_THIS_FILE, __LINE__, u"");
        record.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(record.m_hHyperTerrainLayer);
        if (record.m_pHyperTerrainLayer == nullptr)
            V_Assert::RaiseAndBreak(u"m_pDoc->m_LevelSystem.m_TerrainObjects[ terrainLayer ].m_pHyperTerrainLayer",
                                    V_THIS_FILE, __LINE__, u"");
    }
    // Create receives the hyper terrain layer from the record, so the record has to be filled in
    // above first.
    pEditorTerrain->Create(m_pDoc, static_cast<int32_t>(terrainLayer), pTerrain, record.m_pHyperTerrainLayer);
    // RemoveLayer does not reset this value, so GetHeight goes on reporting the layer's last base
    // height after its terrain is gone.
    m_LayerBaseHeight[terrainLayer] = pTerrain->GetOrigin().z;
    // The terrain leaves the free list only now, past the early returns, so a rejected call does
    // not lose it from the pool.
    m_FreeTerrains.RemoveHead();

    if (isNewLevel)
    {
        SetNewLevelSky(terrainLayer);
        // Only a new level is filled. Doing this to a layer with existing content would replace
        // its texturing with the default slot.
        pEditorTerrain->FillWithTexture(defaultSlot);
        pEditorTerrain->RebuildAllBuffers();
        pEditorTerrain->InitVertexDefaults();
    }
    // New and existing layers alike need the light callbacks, as they supply the terrain with its
    // lights for each leaf node.
    pTerrain->InitLitLeafNodeDrawer(kMaxTerrainLights, CollectLights, DeactivateLights, ActivateLights);
    return m_UsedTerrains.AddTail(pEditorTerrain);
}

void Editor_TerrainManager::SetNewLevelSky(uint32_t terrainLayer)
{
    EnvironmentObjectStruct& environment = m_pDoc->m_LevelSystem.m_EnvironmentObjects[terrainLayer];
    environment.m_UseSkyBox = 1;
    environment.m_SkyColor = V_COLOR_WHITE;
    environment.m_SkyDomeWrapU = environment.m_SkyDomeWrapV = kNewSkyDomeWrap;
    environment.m_SkyBoxWrapU = environment.m_SkyBoxWrapV = 1.0f;
    environment.m_SkyBoxOffsetU = environment.m_SkyBoxOffsetV = 0.0f;
    environment.m_SkyBoxOffsetPercent.Set(0.5f, 0.5f, 0.5f);
    environment.m_SkyBoxScale.Set(1.0f, 1.0f, 1.0f);
    environment.m_SkyBoxRotation.SetIdentity();
    // V_MAX_ULONG is the answer when no sky record is valid. That raises an assert, but the rest
    // of the environment is still filled in.
    environment.m_SkyID = m_pDoc->FirstValidSkyRecord(true);
    if (environment.m_SkyID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_pDoc->m_LevelSystem.m_EnvironmentObjects[ terrainLayer ].m_SkyID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
    environment.m_FogOfWarColor = DefaultFogOfWarColor();
}

V_Color Editor_TerrainManager::DefaultFogOfWarColor()
{
    return V_Color(kFogOfWarRed, kFogOfWarGreen, kFogOfWarBlue, kFogOfWarAlpha);
}

// Returns the layer's editor terrain to the pool and destroys the level's terrain.
void Editor_TerrainManager::RemoveLayer(uint32_t terrainLayer)
{
    // The lookup goes through the level's terrain, so it has to happen before DestroyTerrain
    // below.
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_UsedTerrains.RemovePtr(pEditorTerrain);
    // The editor terrain is reset while the level's terrain still exists; DestroyTerrain comes
    // last.
    pEditorTerrain->Reset();
    pEditorTerrain->SetTerrainLayer(static_cast<int32_t>(terrainLayer));
    // It joins the tail, so terrains that were already free are handed out before it.
    m_FreeTerrains.AddTail(pEditorTerrain);
    m_pDoc->m_LevelSystem.DestroyTerrain(terrainLayer);
}

// Changes nothing: it raises an assert if the layer has no editor terrain or that terrain has no
// level terrain.
void Editor_TerrainManager::CheckLayer(uint32_t terrainLayer) const
{
    const Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
    else if (pEditorTerrain->GetTerrain() == nullptr)
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
}

// Finds the used entry whose terrain pointer equals the one the level holds for this layer; the
// entry's own layer number is not compared. Returns null without an assert for a missing document,
// an invalid layer or a layer with no terrain, so callers must test the result. A result that is
// not null has a terrain that is not null.
Editor_Terrain* Editor_TerrainManager::GetEditorTerrain(uint32_t terrainLayer) const
{
    if (m_pDoc == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist() || !IsLayer(terrainLayer))
        return nullptr;
    const V_Terrain* pCurrentTerrainObject = m_pDoc->m_LevelSystem.GetTerrain(terrainLayer);
    if (pCurrentTerrainObject == nullptr)
        return nullptr;
    for (auto* node = m_UsedTerrains.GetHeadNode(); node; node = node->next)
    {
        if (node->element->GetTerrain() == nullptr)
            V_Assert::RaiseAndBreak(u"pCurrentTerrainObject", V_THIS_FILE, __LINE__, u"");
        else if (node->element->GetTerrain() == pCurrentTerrainObject)
            return node->element;
    }
    return nullptr;
}

// Falls back to the layer's base height when it has no terrain, and to 0 when the layer number is
// invalid. After Clear, for example, layer 1 answers -30 at every position.
float Editor_TerrainManager::GetHeight(uint32_t terrainLayer, float x, float y) const
{
    const Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        return IsLayer(terrainLayer) ? m_LayerBaseHeight[terrainLayer] : 0.0f;
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return m_LayerBaseHeight[terrainLayer];
    }
    return pActualTerrain->GetHeightAt(x, y);
}

// Unlike GetHeight, this treats an invalid layer as an error and asserts before returning 0.
float Editor_TerrainManager::GetLayerBaseHeight(uint32_t terrainLayer) const
{
    if (!IsLayer(terrainLayer))
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < V_TERRAIN_LAYER_TOTAL", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    return m_LayerBaseHeight[terrainLayer];
}

// Gives the middle of the map at ground height. The position comes from the top layer's size
// whichever layer is asked for: a top layer 256 wide and 128 deep gives x = 128 and y = 64.
// Without a document the result is the zero vector.
void Editor_TerrainManager::GetMapCenter(uint32_t terrainLayer, V_Vector& center) const
{
    center.Set(0.0f, 0.0f, 0.0f);
    if (m_pDoc == nullptr)
        return;
    const float x = m_pDoc->m_LevelSystem.GetTopLayerWidth() * 0.5f;
    const float y = m_pDoc->m_LevelSystem.GetTopLayerDepth() * 0.5f;
    if (const Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer))
    {
        // No null check is needed on the terrain, since GetEditorTerrain returns only entries that
        // match an existing one.
        center.Set(x, y, pEditorTerrain->GetTerrain()->GetHeightAt(x, y));
        return;
    }
    // The layer's own terrains, when the level does not name one: the centre nearest the map's (the first wins a
    // tie).
    float nearest = V_MAX_FLOAT;
    // Stays false when no used terrain carries this layer number; the map centre is then given at
    // the layer's base height.
    bool found = false;
    for (auto* node = m_UsedTerrains.GetHeadNode(); node; node = node->next)
    {
        const V_Terrain* pTerrain = node->element->GetTerrain();
        if (pTerrain == nullptr || node->element->GetTerrainLayer() != static_cast<int32_t>(terrainLayer))
            continue;
        const float cx = pTerrain->GetOrigin().x + pTerrain->GetWorldWidth() * 0.5f;
        const float cy = pTerrain->GetOrigin().y + pTerrain->GetWorldDepth() * 0.5f;
        // Squared distance is enough to find the nearest. With the map centre at (128, 64), a
        // terrain centred at (131, 68) scores 9 + 16 = 25.
        const float distance = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (distance < nearest)
        {
            nearest = distance;
            center.Set(cx, cy, pTerrain->GetHeightAt(cx, cy));
            found = true;
        }
    }
    if (!found)
        center.Set(x, y, GetLayerBaseHeight(terrainLayer));
}

bool Editor_TerrainManager::PickTerrain(const V_Ray& ray, V_Vector& hit) const
{
    // The ray is const, so its direction is copied and the copy is normalised for the intersection
    // test.
    V_Vector direction = ray.m_Direction;
    direction.Normalize();
    return V_TerrainManager::IntersectRay(ray.m_Origin, direction, hit, nullptr);
}

// --- Per frame ----------------------------------------------------------------------------------------------------

template <typename Operation> void Editor_TerrainManager::ForEachTerrain(Operation operation) const
{
    // The next node is read after the operation returns, so an operation must not remove the
    // current terrain from the used list. With an empty list nothing is called.
    for (auto* node = m_UsedTerrains.GetHeadNode(); node; node = node->next)
        operation(*node->element);
}

void Editor_TerrainManager::UpdateClouds(bool extra)
{
    if (m_pDoc != nullptr)
        ForEachTerrain([&](Editor_Terrain& terrain) { terrain.UpdateClouds(m_pDoc, extra); });
}

void Editor_TerrainManager::SetCloudsVisible(bool on)
{
    if (m_pDoc != nullptr)
        ForEachTerrain([&](Editor_Terrain& terrain) { terrain.GetCloudMap().SetEnabled(on); });
}

void Editor_TerrainManager::UpdateMaterials()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.UpdateMaterials(); });
}

void Editor_TerrainManager::InvalidateHyperTerrainMeshes()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.InvalidateHyperTerrainMesh(); });
}

// Draws only terrains of the document's current layer; the others are skipped without an assert.
void Editor_TerrainManager::DrawTerrain()
{
    if (m_pDoc == nullptr)
        return;
    ForEachTerrain(
        [&](Editor_Terrain& terrain)
        {
            if (terrain.GetTerrainLayer() != static_cast<int32_t>(m_pDoc->m_CurrentTerrainLayer))
                return;
            V_Terrain* pActualTerrain = terrain.GetTerrain();
            if (pActualTerrain == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
                return;
            }
            if (!m_pDoc->m_DrawTerrainWireframe)
            {
                pActualTerrain->Draw();
                return;
            }
            // The previous fill mode is kept and put back right after the draw, otherwise whatever
            // is drawn next would be in wireframe too.
            const DWORD previousFillMode = V_Rasterizer::SetFillMode(kWireframeFillMode);
            pActualTerrain->Draw();
            V_Rasterizer::SetFillMode(previousFillMode);
        });
}

void Editor_TerrainManager::DrawHyperTerrain()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowHyperTerrain)
        return;
    ForEachTerrain(
        [&](Editor_Terrain& terrain)
        {
            if (terrain.GetTerrainLayer() != static_cast<int32_t>(m_pDoc->m_CurrentTerrainLayer))
                return;
            V_Terrain* pTerrain = terrain.GetTerrain();
            V_HyperTerrain2Layer* pHyperTerrainLayer = terrain.GetHyperTerrainLayer();
            // The two pointers are asserted separately so that each missing one is reported, and
            // only then is the terrain skipped.
            if (pTerrain == nullptr)
                V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
            if (pHyperTerrainLayer == nullptr)
                V_Assert::RaiseAndBreak(u"pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
            if (pTerrain == nullptr || pHyperTerrainLayer == nullptr)
                return;
            V_Matrix world;
            // Patches are drawn relative to the terrain's origin, so the world matrix is a plain
            // translation there. It stays set after the call.
            world.SetTranslation(pTerrain->GetOrigin().x, pTerrain->GetOrigin().y, pTerrain->GetOrigin().z);
            V_Rasterizer::SetWorldMatrix(world);
            pHyperTerrainLayer->Draw();
        });
}

// Visibility is stored on the terrains and patches rather than worked out at draw time, so this
// has to run again after the current layer changes. Terrains of other layers are hidden along with
// their patches.
void Editor_TerrainManager::ShowHyperTerrainOfCurrentLayer()
{
    if (m_pDoc == nullptr)
        return;
    ForEachTerrain(
        [&](Editor_Terrain& terrain)
        {
            V_HyperTerrain2Layer* pHyperTerrainLayer = terrain.GetHyperTerrainLayer();
            V_Terrain* pActualTerrain = terrain.GetTerrain();
            if (pHyperTerrainLayer == nullptr)
                V_Assert::RaiseAndBreak(u"pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
            if (pActualTerrain == nullptr)
                V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
            if (pHyperTerrainLayer == nullptr || pActualTerrain == nullptr)
                return;
            const bool isCurrent = terrain.GetTerrainLayer() == static_cast<int32_t>(m_pDoc->m_CurrentTerrainLayer);
            pActualTerrain->SetVisible(isCurrent);
            if (isCurrent)
                pHyperTerrainLayer->ShowPatches();
            else
                pHyperTerrainLayer->HidePatches();
        });
}

void Editor_TerrainManager::RefitHyperTerrainPatches()
{
    ForEachTerrain(
        [](Editor_Terrain& terrain)
        {
            // A terrain without a hyper terrain layer is passed over silently here, unlike in the
            // drawing methods.
            if (V_HyperTerrain2Layer* pHyperTerrainLayer = terrain.GetHyperTerrainLayer())
                pHyperTerrainLayer->RebaseAllOnTerrain();
        });
}

// Refills what the device holds for each used terrain: its static buffers and its cloud map. The
// hyper terrain layer is only marked dirty.
void Editor_TerrainManager::RestoreDeviceObjects()
{
    ForEachTerrain(
        [](Editor_Terrain& terrain)
        {
            if (terrain.GetTerrain() == nullptr)
                return;
            terrain.GetTerrain()->FillStaticBuffers();
            terrain.GetCloudMap().RestoreDeviceObjects();
            if (V_HyperTerrain2Layer* pHyperTerrainLayer = terrain.GetHyperTerrainLayer())
                pHyperTerrainLayer->m_IsDirty = true;
        });
}

// --- Refresh ------------------------------------------------------------------------------------------------------

void Editor_TerrainManager::ClearDirtySubQuadTrees()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.ClearDirtySubQuadTrees(); });
}

void Editor_TerrainManager::ClearChangedVertices()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.ClearChangedVertices(); });
}

void Editor_TerrainManager::UpdateDirtyBounds()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.UpdateDirtyBounds(); });
}

void Editor_TerrainManager::UpdateChangedNormals()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.UpdateChangedNormals(); });
}

// The order matters: bounds and normals are brought up to date before the buffers are rebuilt, and
// the patches are rebased last, once the terrain is finished. Passing false leaves the patches
// where they are.
void Editor_TerrainManager::RefreshAfterHeightEdits(bool refitHyperTerrain)
{
    UpdateDirtyBounds();
    UpdateChangedNormals();
    RebuildDirtyBuffers();
    if (refitHyperTerrain)
        RefitHyperTerrainPatches();
}

void Editor_TerrainManager::RebuildDirtyBuffers()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.RebuildDirtyBuffers(); });
}

void Editor_TerrainManager::RebuildDirtyTexturePasses()
{
    ForEachTerrain([](Editor_Terrain& terrain) { terrain.RebuildDirtyTexturePasses(); });
}

// --- Snapshots ----------------------------------------------------------------------------------------------------

namespace
{
// The bits go back only into arrays of their own size: an untouched snapshot holds none.
void RestoreBits(V_BitArray& bits, const V_BitArray& snapshot)
{
    // On a size mismatch the bits stay as they are, so the caller clears them beforehand. A
    // snapshot of 0 bits against an array of 256, for example, leaves the cleared array untouched.
    if (snapshot.GetNumBits() == bits.GetNumBits())
        bits.CopyBits(snapshot);
}

// The elements go back into the terrain's own list, which keeps the node blocks it was sized with.
template <typename T> void RestoreList(V_PointerList<T>& list, const V_PointerList<T>& snapshot)
{
    list.RemoveAll();
    for (auto* node = snapshot.GetHeadNode(); node; node = node->next)
        list.AddTail(node->element);
}

// The offsets go back in their order, each with its bit where the array has it.
void RestoreOffsets(V_BitArray& bits, std::vector<uint32_t>& list, const std::vector<uint32_t>& snapshot)
{
    bits.ClearAll();
    list = snapshot;
    // With 100 bits and a snapshot of {3, 250}, bit 3 is set and 250 is skipped, while the list
    // holds both offsets.
    for (const uint32_t offset : snapshot)
        if (offset < bits.GetNumBits())
            bits.SetBit(offset, true);
}
} // namespace

// The snapshot is emptied first, so it never keeps older content: a missing terrain or an empty
// dirty list gives an empty snapshot.
void Editor_TerrainManager::SaveDirtySubQuadTrees(ChangedVertexSet& snapshot, uint32_t terrainLayer) const
{
    snapshot.Clear();
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr || pEditorTerrain->GetDirtySubQuadTrees().IsEmpty())
        return;
    snapshot.m_Bits = pEditorTerrain->GetDirtySubQuadTreeBits();
    snapshot.m_List.CopyFrom(pEditorTerrain->GetDirtySubQuadTrees());
}

// Dirty sets are cleared on all used terrains, not just this layer's, so afterwards only this
// layer can hold restored entries. A layer with no terrain ends there without an assert.
void Editor_TerrainManager::RestoreDirtySubQuadTrees(const ChangedVertexSet& snapshot, uint32_t terrainLayer)
{
    ClearDirtySubQuadTrees();
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        return;
    RestoreBits(pEditorTerrain->GetDirtySubQuadTreeBits(), snapshot.m_Bits);
    RestoreList(pEditorTerrain->GetDirtySubQuadTrees(), snapshot.m_List);
}

void Editor_TerrainManager::SaveChangedVertices(uint32_t terrainLayer, ChangedVertexSets& snapshot) const
{
    snapshot.Clear();
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    // The changed tiles alone decide whether anything is saved; when there are none, the vertex
    // list is not looked at.
    if (pEditorTerrain == nullptr || pEditorTerrain->GetChangedTiles().empty())
        return;
    snapshot.m_ChangedCellList = pEditorTerrain->GetChangedTiles();
    snapshot.m_ChangedVertexList = pEditorTerrain->GetChangedVertices();
}

// Clears the changes of every used terrain, then rebuilds bits and lists for this layer from the
// saved offsets. The snapshot stores no bits for these, since the offsets are enough to set them
// again.
void Editor_TerrainManager::RestoreChangedVertices(const ChangedVertexSets& snapshot, uint32_t terrainLayer)
{
    ClearChangedVertices();
    Editor_Terrain* pCurrentTerrain = GetEditorTerrain(terrainLayer);
    if (pCurrentTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pCurrentTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    RestoreOffsets(pCurrentTerrain->GetChangedTileBits(), pCurrentTerrain->GetChangedTiles(),
                   snapshot.m_ChangedCellList);
    RestoreOffsets(pCurrentTerrain->GetChangedVertexBits(), pCurrentTerrain->GetChangedVertices(),
                   snapshot.m_ChangedVertexList);
}

// --- Copy and paste -----------------------------------------------------------------------------------------------

void Editor_TerrainManager::CopyPatch(const V_HyperTerrain2* pPatch)
{
    if (pPatch == nullptr)
        return;
    m_CopiedPatchSize = static_cast<uint32_t>(pPatch->GetSize());
    m_CopiedPatchType = pPatch->GetType();
}

// Places a patch of the copied size and type at the terrain vertex closest to the picked point, on
// the current layer. Does nothing if no patch has been copied.
void Editor_TerrainManager::PasteHyperTerrainPatch(const V_Vector& pickPoint)
{
    if (m_CopiedPatchType == -1 || m_pDoc == nullptr)
        return;
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(m_pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    uint32_t column = 0, row = 0;
    pActualTerrain->GetClosestVertexIndices(column, row, pickPoint.x, pickPoint.y);
    auto* pCommand = V_NewObject<PlaceHyperTerrainPatchCommand>(V_THIS_FILE, __LINE__);
    // Init takes no type argument, so the copied type is put in the document for the length of
    // that call. The user's own choice is restored before the command is executed.
    const int32_t currentType = m_pDoc->m_CurrentHyperTerrainType;
    m_pDoc->m_CurrentHyperTerrainType = m_CopiedPatchType;
    pCommand->Init(m_pDoc, column, row, m_CopiedPatchSize);
    m_pDoc->m_CurrentHyperTerrainType = currentType;
    m_pDoc->ExecuteCommand(pCommand, false);
}

// --- Light callbacks ----------------------------------------------------------------------------------------------

bool Editor_TerrainManager::CollectLights(V_LeafNodeSearchStruct* pSearchStruct)
{
    if (pSearchStruct == nullptr || pSearchStruct->m_pLightIDList == nullptr)
    {
        V_Assert::RaiseAndBreak(u"searchStruct.m_pLightIDList", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    V_LightIDList& lightIDs = *pSearchStruct->m_pLightIDList;
    // The list is emptied before the early returns below, so lights of a previous node cannot
    // carry over.
    lightIDs.Clear();
    Editor_LitPlaceableLights* pLights = Editor_LitPlaceable::GetLights();
    if (pLights == nullptr)
        return true;
    const uint32_t maxLights = V_Rasterizer::GetMaxActiveLightsSupported();
    V_CopyList<uint16_t> directionalLights;
    directionalLights.Init(4, 4);
    pLights->GetDirectionalLightIDs(directionalLights);
    for (auto* node = directionalLights.GetHeadNode(); node; node = node->next)
    {
        const V_Light* pLight = pLights->GetLight(node->element);
        // Disabled lights are skipped before the limit is tested, so they use up no place. With a
        // limit of 8 and ten enabled directional lights, eight are added and the ninth raises the
        // assert and ends the loop.
        if (pLight == nullptr || !pLight->m_IsEnabled)
            continue;
        // The list never grows past what the device lights at once: further directional lights are left out.
        if (lightIDs.GetSize() >= maxLights)
        {
            V_Assert::RaiseAndBreak(u"searchStruct.m_pLightIDList->GetSize() <= "
                                    u"V_Rasterizer::GetMaxActiveLightsSupported()",
                                    V_THIS_FILE, __LINE__, u"Too many directional lights!");
            break;
        }
        lightIDs.InsertSorted(node->element, true);
    }
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr || pDoc->m_CurrentTerrainLayer >= V_TERRAIN_LAYER_TOTAL)
        return true;
    // The search calls AddPointLight with each index it finds and passes the search structure
    // through as the parameter.
    pDoc->m_ObjectSorts[pDoc->m_CurrentTerrainLayer].FindObjectsInRegion(pSearchStruct->m_Left, pSearchStruct->m_Bottom,
                                                                         pSearchStruct->m_Right, pSearchStruct->m_Top,
                                                                         AddPointLight, pSearchStruct, false);
    return true;
}

// Adds one found light if it is an enabled point light whose range touches the node's bounding
// sphere. It returns true on every path, also when the light is left out.
bool Editor_TerrainManager::AddPointLight(uint32_t lightIndex, void* pParam)
{
    auto* pSearchStruct = static_cast<V_LeafNodeSearchStruct*>(pParam);
    if (pSearchStruct == nullptr || pSearchStruct->m_pLightIDList == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSearchStruct", V_THIS_FILE, __LINE__, u"");
        return true;
    }
    Editor_LitPlaceableLights* pLights = Editor_LitPlaceable::GetLights();
    const V_Light* pLight =
        pLights != nullptr && lightIndex <= 0xFFFFu ? pLights->GetLight(static_cast<uint16_t>(lightIndex)) : nullptr;
    if (pLight == nullptr || !pLight->m_IsEnabled || pLight->m_Type != V_LIGHT_TYPE_POINT)
        return true;
    const V_Vector offset = pLight->m_Position - pSearchStruct->m_SphereCenter;
    const float reach = pLight->m_Range + pSearchStruct->m_SphereRadius;
    // Both sides are squared to avoid a root. A range of 10 and a radius of 5 reach 15; an offset
    // of (9, 12, 0) gives 225 against 225, so a light that just touches the sphere is kept.
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > reach * reach)
        return true;
    Editor_LitPlaceable::InsertLight(*pSearchStruct->m_pLightIDList, static_cast<uint16_t>(lightIndex),
                                     V_Rasterizer::GetMaxActiveLightsSupported());
    return true;
}

void Editor_TerrainManager::DeactivateLights()
{
    V_LightManager::DeactivateAllLights();
}

void Editor_TerrainManager::ActivateLights(V_LightIDList* pLightIDList)
{
    // All lights go off first, so only those in this list are lit afterwards. A null list
    // therefore leaves everything off.
    V_LightManager::DeactivateAllLights();
    Editor_LitPlaceableLights* pLights = Editor_LitPlaceable::GetLights();
    if (pLights == nullptr || pLightIDList == nullptr)
        return;
    for (auto* node = pLightIDList->GetHeadNode(); node; node = node->next)
        if (const V_LightHandle hLight = pLights->GetLightHandle(node->element))
            V_LightManager::ActivateLight(hLight);
}
