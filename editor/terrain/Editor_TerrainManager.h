#pragma once
// The document's owner of the editor terrains of the level's terrain layers, and the editor's one way to reach them:
// a layer's editor terrain, its height at a point and its base height. It sets the layers up when a level is made
// or opened, drives their per-frame work (clouds, materials, drawing of the current layer and its hyper-terrain),
// runs the refresh after vertex edits on every layer, keeps the snapshots commands take for undo, the patch copied
// for paste, and the light search the engine lights terrain leaves with.

#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <cstdint>

class CMedDoc;
class V_HyperTerrain2;
class V_Terrain;
struct ChangedVertexSet;
struct ChangedVertexSets;

class Editor_TerrainManager
{
public:
    using TerrainNode = V_PointerList<Editor_Terrain>::Node;
    // The most lights the terrain's lit leaves are drawn with.
    static constexpr uint32_t kMaxTerrainLights = 256;
    // The see-through of the fog of war over unexplored ground.
    static constexpr float kFogOfWarAlpha = 0.3f;

    Editor_TerrainManager();
    ~Editor_TerrainManager();
    Editor_TerrainManager(const Editor_TerrainManager&) = delete;
    Editor_TerrainManager& operator=(const Editor_TerrainManager&) = delete;

    // Releases the pool (its editor terrains reset) and forgets the document and the copied patch; base heights
    // back to 0 (top) and -30 (bottom).
    void Clear();
    void Free();
    // A pool of count editor terrains, entry j for layer j, all free; the document calls it with 2 on New and Open.
    bool CreateTerrains(CMedDoc* pDoc, uint32_t count);
    // The first free editor terrain built over the layer's engine terrain; null when none is free. A new level's
    // layer (a default slot, not V_MAX_ULONG) is also given its hyper-terrain layer, its sky and the slot on every
    // cell; an opened level's has read them.
    TerrainNode* SetUpLayer(uint32_t terrainLayer, V_Terrain* pTerrain, uint32_t defaultSlot);
    // The layer's editor terrain goes back to the pool, then the level's terrain of the layer (with its pathing
    // data).
    void RemoveLayer(uint32_t terrainLayer);
    // Before a layer's placed items follow a height change: the layer must have its ground. Its ground stays.
    void CheckLayer(uint32_t terrainLayer) const;
    bool IsInitialized() const { return m_IsInitialized != 0; }

    // Null when the level has no terrain on that layer.
    Editor_Terrain* GetEditorTerrain(uint32_t terrainLayer) const;
    // The ground height of a layer at (x, y); the layer's base height without terrain.
    float GetHeight(uint32_t terrainLayer, float x, float y) const;
    // The base height of the layer's ground; without ground the height it had last (0 top, -30 bottom at first).
    float GetLayerBaseHeight(uint32_t terrainLayer) const;
    uint32_t GetNumEditorTerrains() const { return m_UsedTerrains.GetSize(); }
    // The ground at the middle of the top layer's extent, on the layer: where the camera is centred.
    void GetMapCenter(uint32_t terrainLayer, V_Vector& center) const;
    // The nearest hit of the ray on any visible terrain.
    bool PickTerrain(const V_Ray& ray, V_Vector& hit) const;

    // --- Per frame, over every layer (the drawing: the document's current layer) ----------------------------------
    void UpdateClouds(bool extra);
    void SetCloudsVisible(bool on);
    // A new layer's fog-of-war colour: dark blue-grey, with the fog's see-through as its alpha.
    static V_Color DefaultFogOfWarColor();
    void UpdateMaterials();
    void InvalidateHyperTerrainMeshes();
    // With the document's terrain wireframe option on, only this draw is wireframe.
    void DrawTerrain();
    // Only with Show HyperTerrain on.
    void DrawHyperTerrain();
    // The current layer's terrain and patches shown, the other layer's hidden.
    void ShowHyperTerrainOfCurrentLayer();
    // Every patch keeps its height above the terrain that moved under it.
    void RefitHyperTerrainPatches();
    // After a device reset: every layer's buffers and cloud map filled again and its hyper-terrain mesh rebuilt
    // before it is next drawn.
    void RestoreDeviceObjects();

    // --- The refresh after vertex edits, over every layer ------------------------------------------------------------
    void ClearDirtySubQuadTrees();
    void ClearChangedVertices();
    void UpdateDirtyBounds();
    void UpdateChangedNormals();
    void RebuildDirtyBuffers();
    void RebuildDirtyTexturePasses();
    // Bounds, normals and buffers after height edits; the shown HyperTerrain's patches follow the ground.
    void RefreshAfterHeightEdits(bool refitHyperTerrain);

    // --- Snapshots commands keep for undo, one layer each -----------------------------------------------------------
    void SaveDirtySubQuadTrees(ChangedVertexSet& snapshot, uint32_t terrainLayer) const;
    void RestoreDirtySubQuadTrees(const ChangedVertexSet& snapshot, uint32_t terrainLayer);
    void SaveChangedVertices(uint32_t terrainLayer, ChangedVertexSets& snapshot) const;
    void RestoreChangedVertices(const ChangedVertexSets& snapshot, uint32_t terrainLayer);

    // --- Copy and paste of a hyper-terrain patch ---------------------------------------------------------------------
    // The terrain mode's Copy keeps the patch's size and type (-1: nothing copied).
    void CopyPatch(const V_HyperTerrain2* pPatch);
    // A patch of the copied size and type at the current layer's vertex nearest the pick point, as a new history
    // step; nothing when nothing was copied or the placement is refused.
    void PasteHyperTerrainPatch(const V_Vector& pickPoint);
    uint32_t GetCopiedPatchSize() const { return m_CopiedPatchSize; }
    int32_t GetCopiedPatchType() const { return m_CopiedPatchType; }

    // --- The lit leaves' light callbacks (also the lake water's)
    // ------------------------------------------------------ The enabled directional lights, then the point lights of
    // the current layer that reach the leaf, most important kept when there are more than the device lights at once;
    // directional lights are never displaced.
    static bool CollectLights(V_LeafNodeSearchStruct* pSearchStruct);
    // One light of the region query.
    static bool AddPointLight(uint32_t lightIndex, void* pParam);
    static void DeactivateLights();
    static void ActivateLights(V_LightIDList* pLightIDList);

private:
    template <typename Operation> void ForEachTerrain(Operation operation) const;
    bool IsLayer(uint32_t terrainLayer) const;
    void SetNewLevelSky(uint32_t terrainLayer);

    uint32_t m_NumTerrains = 0;
    Editor_Terrain* m_pTerrains = nullptr;
    V_PointerList<Editor_Terrain> m_UsedTerrains;
    V_PointerList<Editor_Terrain> m_FreeTerrains;
    CMedDoc* m_pDoc = nullptr;
    uint8_t m_IsInitialized = 0;
    float m_LayerBaseHeight[2] = {0.0f, -30.0f};
    uint32_t m_CopiedPatchSize = 0;
    int32_t m_CopiedPatchType = -1;
};
