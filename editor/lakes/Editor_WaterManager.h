#pragma once
// The document's lakes: a pool of a hundred lakes with the fixed IDs 1 to 100, handed out and taken back through a
// used and a free list, snapshots of the used lakes for undo, the lake lists rebuilt from the terrain's vertex
// flags, and the water depth the passability builders and the engine's water ask for.

#include "editor/lakes/Editor_Water.h"
#include "game/Level_Envmap.h"

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class CMedDoc;
class V_VertexHelper;
class V_Water;

class Editor_WaterManager
{
public:
    static constexpr uint32_t kNumLakes = 100;
    // The view hint of lakes created or restored.
    static constexpr uintptr_t kLakesChangedHint = 66;
    // The manager's buffers: position and colour, 300 quads.
    static constexpr uint32_t kVertexFormat = 66;
    static constexpr uint32_t kVertexCapacity = 1200;
    static constexpr uint32_t kIndexCapacity = 1800;
    static constexpr uint32_t kEnvmapSide = 128;

    Editor_WaterManager();
    ~Editor_WaterManager();
    Editor_WaterManager(const Editor_WaterManager&) = delete;
    Editor_WaterManager& operator=(const Editor_WaterManager&) = delete;

    // The pool of lakes 1 to 100, all free, and the defaults of new lakes from the document's tables. False when
    // the pool cannot be had.
    bool Init(CMedDoc* pDoc);
    // Every lake back to the free list, the pool deleted, the buffers released and the environment map reset.
    void Free();
    // What needs the view's device: the buffers and, where the device can draw into a cube map, the dynamic
    // environment map. The view calls it once its water runs.
    void CreateDeviceObjects();
    // After a device reset: the environment map's mesh filled again.
    void RestoreDeviceObjects();

    // The next free lake prepared as a new one; null when all are in use.
    Editor_Water* CreateLake();
    // The lake of that ID when it is free; null when it is in use or there is no such lake.
    Editor_Water* CreateLakeWithID(uint32_t lakeID);
    // The used lake of that ID, or null.
    Editor_Water* FindLake(uint32_t lakeID) const;
    // Back to the head of the free list, so it is the next one handed out.
    void FreeLake(Editor_Water* pLake);
    void FreeAllLakes();
    void FreeLakesOfLayer(uint32_t terrainLayer);
    // Lakes do not follow a layer's height change.
    void AdjustLayerHeight(uint32_t terrainLayer, float heightChange);
    // Reset, named "Lake <ID>", with the default animations.
    void InitNewLake(Editor_Water* pLake);

    // A copy of every used lake, in used-list order.
    void SaveLakeStates(V_CopyList<Editor_Water>& snapshot) const;
    // What such a copy adds to the size of the command that keeps it, in the 32-bit layout the history's limit
    // counts: 4 x (72 + the four vertex lists' counts + 8 per wave function + 12 per water effect) per lake.
    static uint32_t GetLakeStatesSize(const V_CopyList<Editor_Water>& snapshot);
    // The part of one lake's copy that grows with its lists: 4 per vertex, 32 per wave function, 48 per water effect.
    static uint32_t GetLakeStateListsSize(const Editor_Water& lake);
    static constexpr uint32_t kLakeStateFixedSize = 288;
    // Makes the used lakes the snapshot's: lakes not in it are freed, missing ones restored from it, and a surviving
    // lake takes only the snapshot's water level.
    void RestoreLakeStates(CMedDoc* pDoc, V_CopyList<Editor_Water>& snapshot);
    // Every used lake's vertex lists again from the lake IDs and states in the terrain vertices' flags.
    void RebuildLakesFromTerrain(CMedDoc* pDoc);
    // Every used lake rebuilt (after undo, redo and terrain edits).
    void RebuildAllLakes();
    // Each lake's water shows only on the document's current layer.
    void UpdateLakeVisibility();

    // The current layer's visible lakes, each with its reflectivity as the texture factor's alpha.
    void Draw();
    // A magenta wire sphere above each edge vertex of the lake (the Lakes mode's chosen lake).
    void DrawLakeEdgeVertices(CMedDoc* pDoc, uint32_t lakeID, const V_Color& color);
    // The per-tick step of every visible lake, and the ripples the water-ripple markers push.
    void Animate(CMedDoc* pDoc, uint32_t time);
    // The reflection source of every lake made from a texture-table row; -1 for none.
    void SetCubemapTexture(int32_t textureIndex);
    // A cube map and sphere map of that side drawn from the sky, again whenever the sky or the eye changed.
    void CreateDynamicEnvironmentMap(uint32_t sideLength);
    // The dynamic map's sky drawn again around the current eye, when it or the sky changed since the last drawing;
    // before the frame's scene begins.
    void UpdateDynamicEnvironmentMap();
    LevelEnvmap& GetEnvmap() { return m_Envmap; }
    HVVERTEXBUFFER GetVertexBuffer() const { return m_hVertexBuffer; }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }
    // The texture factor a lake is drawn with: its reflectivity, kept to 0..0.99, as a 32-bit fraction.
    static uint32_t ReflectivityFactor(float reflectivity);
    // The device can draw the lakes' dynamic cube map / use bump-environment textures.
    static bool AreCubeMapsUsable();
    static bool AreBumpMapsUsable();

    // The water detail level given to new lakes; -1 until a level was opened or saved.
    int32_t GetWaterQualityLevel() const { return m_WaterDetail; }
    // Also every lake's detail level (saving writes the waters at level 0).
    void SetWaterQualityLevel(int32_t level);

    // The water depth at a world point on the active document's current layer: 0 outside every lake. The level's
    // passability maps and regions take it as their water-depth callback.
    static float GetWaterDepthAt(float x, float y);
    // The same on the document's current layer.
    static float GetWaterDepthAt(CMedDoc* pDoc, float x, float y);
    // The engine water's callbacks: the depth under its lake's water, and the wind on the current layer.
    static float WaterDepthCallback(V_Water* pWater, float x, float y);
    static float WindCallback(V_Water* pWater);

    const V_PointerList<Editor_Water>& GetUsedList() const { return m_UsedList; }
    const V_PointerList<Editor_Water>& GetFreeList() const { return m_FreeList; }
    const V_CopyList<uint32_t>& GetUsedIDList() const { return m_UsedIDList; }

    int32_t m_CurrentLakeID = -1;
    CMedDoc* m_pDoc = nullptr;
    int32_t m_DefaultTextureAnimation = -1;
    int32_t m_DefaultBumpAnimation = -1;
    int32_t m_CubemapTexture = -1;
    bool m_DynamicEnvmap = false;

private:
    void ReleaseDeviceObjects();
    // Takes the lake out of the free list, prepares it and files it as used.
    Editor_Water* TakeLake(Editor_Water* pLake);
    // Lakes coming, going or changing change where the ground is under water.
    void NoteWaterEdit();
    void ForgetLakeID(uint32_t lakeID);
    static float DepthOfLakeAt(CMedDoc* pDoc, uint32_t lakeID, float terrainHeight);

    V_PointerList<Editor_Water> m_UsedList;
    Editor_Water* m_pWaters = nullptr;
    V_PointerList<Editor_Water> m_FreeList;
    V_CopyList<uint32_t> m_UsedIDList;
    HVVERTEXBUFFER m_hVertexBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
    V_VertexHelper* m_pVertexHelper = nullptr;
    uint32_t m_VertexFormat = kVertexFormat;
    uint32_t m_VertexCapacity = kVertexCapacity;
    uint32_t m_IndexCapacity = kIndexCapacity;
    uint32_t m_VerticesPerQuad = 4;
    uint32_t m_IndicesPerQuad = 6;
    LevelEnvmap m_Envmap;
    int32_t m_WaterDetail = -1;
    uint32_t m_LastCreationOrder = 0;
};
