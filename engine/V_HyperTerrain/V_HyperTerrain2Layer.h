#pragma once
// All hyper-terrain patches of one terrain layer: created, read and removed here, sorted over the terrain for point
// and region queries, found by position through a grid of 8 × 8-unit cells, tessellated into the manager's shared
// vertex buffer and drawn.

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

using HVHYPERTERRAIN = V_PointerList<V_HyperTerrain2>::Node*;

inline constexpr uint32_t V_HYPER_TERRAIN_MAX_PATCHES = 256;
inline constexpr float V_HYPER_TERRAIN_CELL_SIZE = 8.0f;

class V_HyperTerrain2Layer
{
public:
    V_HyperTerrain2Layer();
    ~V_HyperTerrain2Layer();
    V_HyperTerrain2Layer(const V_HyperTerrain2Layer&) = delete;
    V_HyperTerrain2Layer& operator=(const V_HyperTerrain2Layer&) = delete;

    bool Init(V_Terrain* pTerrain);
    // False (the layer reset) when the block is cut short or holds a patch that does not fit the terrain.
    bool Load(V_File& file, V_Terrain* pTerrain);
    void Reset();

    // Null for a full layer or a patch whose origin is off the terrain's patch grid.
    HVHYPERTERRAIN CreatePatch(float x0, float y0, int32_t size, float initialHeightOffset, int32_t type,
                               uint32_t updateInterval, uint32_t textureID);
    // Null for a full layer or a record that does not read; the file is then at an undefined position.
    HVHYPERTERRAIN LoadPatch(V_File& file);
    void RemovePatch(V_HyperTerrain2* pPatch);
    void RemovePatchByHandle(HVHYPERTERRAIN hPatch);
    V_HyperTerrain2* GetPatchAt(float x, float y) const;
    void RebuildPatchGrid();
    uint16_t AssignSortID(HVHYPERTERRAIN hPatch);
    void ReleaseSortID(HVHYPERTERRAIN hPatch);
    void ClearSortHandles();
    HVHYPERTERRAIN FindPatchHandle(const V_HyperTerrain2* pPatch) const;
    void ShowPatches();
    void HidePatches();
    void RefreshTerrainHeights();
    void RebaseAllOnTerrain();
    void AddTextureID(uint32_t textureID);
    bool HasTextureID(uint32_t textureID) const;
    void SetPatchTexturePan(float u, float v, int32_t type);
    void SetCloudTexture(HVTEXTURE hTexture);
    void SetCloudTexturePan(float u, float v);
    // Rebuilds the mesh of the patches in view when dirty, then draws the patches of the last rebuild.
    void Draw();
    void UpdateAndDraw(uint32_t time);
    // The mesh rebuild of Draw without the drawing. A rebuild that would run past the shared buffer stops at its
    // end and leaves the layer dirty.
    void RebuildMesh();

    // Point queries (V_HyperTerrain2Query.cpp): the first patch the sort reports that contains the point answers;
    // elsewhere the terrain does.
    int32_t GetPatchTypeAt(float x, float y);
    // 0xFFFFFFFF (white, a patch's colour when created) where no patch lies.
    uint32_t GetVertexColorAt(float x, float y);
    float GetTargetHeight(float x, float y);
    float GetHeight(float x, float y);
    float GetCurrentHeight(float x, float y);
    float GetAnimatedHeight(float x, float y);
    void GetNormalAt(float x, float y, V_Vector& normal);
    void GetAnimatedNormalAt(float x, float y, V_Vector& normal);

    // Edits at one grid point (V_HyperTerrain2Manipulation.cpp): the patch of the point's cell and the neighbours
    // that share the point's edge or corner.
    void SetVertexColorAt(float x, float y, uint32_t color);
    void AdjustAnimatedHeightAt(float x, float y, float delta);
    void SetHeightAt(float x, float y, float height);
    void AdjustTargetHeightAt(float x, float y, float delta);
    void AdjustHeightAt(float x, float y, float delta);
    // Circle and region edits.
    void AdjustTargetHeightsInRings(float x, float y, float radius, float amount);
    void AdjustAnimatedHeightsInRings(float x, float y, float radius, float amount);
    void AdjustTargetHeightsInCircle(float x, float y, float radius, float amount);
    void AdjustAnimatedHeightsInCircle(float x, float y, float radius, float amount);
    void RaiseTargetHeightsInRegion(float x, float y, float radius, float amount);
    void RaiseAnimatedHeightsInRegion(float x, float y, float radius, float amount);
    void RaiseTargetHeights(float x, float y, float radius, float amount);
    void RaiseAnimatedHeights(float x, float y, float radius, float amount);

    // The layer block of the level file (V_HyperTerrain2SaveAndLoad.cpp).
    bool Write(V_File& file);
    bool Read(V_File& file);

    // The mesh writer's cursor in the locked buffer; null when the buffer is full.
    V_HyperTerrain2MeshVertex* ReserveMeshVertices(uint32_t count);
    void AddMeshTriangles(uint32_t count) { m_NumTriangles += count; }

    V_Terrain* GetTerrain() const { return m_pTerrain; }
    HVMATERIAL GetMaterial() const { return m_hMaterial; }
    uint32_t GetNumTriangles() const { return m_NumTriangles; }
    uint32_t GetNumPatches() const { return m_PatchList.GetSize(); }
    V_PointerList<V_HyperTerrain2>& GetPatchList() { return m_PatchList; }
    V_PointerList<V_HyperTerrain2>& GetDrawList() { return m_DrawList; }
    V_ObjectSort& GetObjectSort() { return m_ObjectSort; }
    const uint32_t* GetTextureIDs() const { return m_pTextureIDs; }
    uint32_t GetNumTextureIDs() const { return m_NumTextureIDs; }
    uint32_t GetNumCellsAcross() const { return m_NumCellsAcross; }
    uint32_t GetNumCellsDeep() const { return m_NumCellsDeep; }
    HVHYPERTERRAIN GetSortHandle(uint32_t id) const { return id < V_HYPER_TERRAIN_MAX_PATCHES ? m_SortHandles[id] : nullptr; }
    bool IsShown() const { return m_IsShown; }
    // True when an origin lies in a cell of the patch grid.
    bool IsOnPatchGrid(float x0, float y0) const;

    // Set by edits and by the view to force a rebuild before the next draw.
    bool m_IsDirty = true;
    float m_LODScale = 1.0f;

private:
    using CircleEdit = void (V_HyperTerrain2::*)(float x, float y, float radius, float amount);
    using PatchHeight = float (V_HyperTerrain2::*)(float x, float y) const;
    using PatchNormal = void (V_HyperTerrain2::*)(float x, float y, V_Vector& normal) const;
    struct QueryRecord;
    struct RegionRecord;

    bool BindTerrain(V_Terrain* pTerrain);
    bool AllocatePatchGrid();
    HVHYPERTERRAIN AddPatch(V_HyperTerrain2* pPatch);
    HVHYPERTERRAIN GetCell(uint32_t cx, uint32_t cy) const;
    V_HyperTerrain2* PatchOf(uint32_t id) const;
    // The first patch the sort reports that contains the point; null where none does.
    V_HyperTerrain2* FindPatchContaining(float x, float y);
    // The patch's answer where one contains the point, else the terrain's.
    float HeightAt(float x, float y, PatchHeight read);
    void NormalAt(float x, float y, PatchNormal read, V_Vector& normal);
    // edit(patch, gx, gy) on every patch that holds the snapped point.
    template <typename Edit> void EditGridPoint(float x, float y, Edit edit);
    void EditGridReach(float x, float y, float radius, float amount, float cornerDistance, CircleEdit edit);
    void EditRegion(float x, float y, float radius, float amount, CircleEdit edit);

    V_Terrain* m_pTerrain = nullptr;
    HVVERTEXBUFFER m_hVertexBuffer = V_INVALID_HANDLE;
    V_HyperTerrain2MeshVertex* m_pLockedVertexBuffer = nullptr;
    V_HyperTerrain2MeshVertex* m_pLockedVertexBufferEnd = nullptr;
    uint32_t m_NumTriangles = 0;
    HVMATERIAL m_hMaterial = V_INVALID_HANDLE;
    uint32_t* m_pTextureIDs = nullptr;
    uint32_t m_NumTextureIDs = 0;
    HVHYPERTERRAIN m_SortHandles[V_HYPER_TERRAIN_MAX_PATCHES] = {};
    V_PointerList<V_HyperTerrain2> m_PatchList;
    V_PointerList<V_HyperTerrain2> m_DrawList;
    HVHYPERTERRAIN* m_pPatchGrid = nullptr;
    uint32_t m_NumCellsAcross = 0;
    uint32_t m_NumCellsDeep = 0;
    V_ObjectSort m_ObjectSort;
    bool m_IsShown = true;
    bool m_MeshOverflowed = false;
};
