#pragma once
// One hyper-terrain patch: a square height field of 0.125-unit cells laid over a terrain layer. Edits set the
// target heights, the animation walks the animated heights towards them, and the mesh shows the current heights,
// which take over the animated ones only where the terrain is lit. A patch with no vertex above the terrain is
// neither shown nor saved.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/scene/V_SortableObject.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_Rect.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_HyperTerrain2Layer;
class V_Terrain;

inline constexpr float V_HYPER_TERRAIN_GRID_STEP = 0.125f;
inline constexpr float V_HYPER_TERRAIN_CELLS_PER_UNIT = 8.0f;
inline constexpr uint32_t V_HYPER_TERRAIN_NO_TEXTURE = 0xFFFFFFFFu;
// The largest patch of the manager's size table; larger sizes are refused.
inline constexpr int32_t V_HYPER_TERRAIN_LARGEST_PATCH_SIZE = 46;
// Bytes of one vertex of the mesh (position, normal, diffuse, specular, three coordinate pairs) and its format.
inline constexpr uint32_t V_HYPER_TERRAIN_MESH_VERTEX_SIZE = 56;
inline constexpr DWORD V_HYPER_TERRAIN_MESH_FVF = 978;

struct V_HyperTerrain2Vertex
{
    float m_TargetHeight = 0.0f;
    float m_AnimatedHeight = 0.0f;
    float m_CurrentHeight = 0.0f;
    float m_TerrainHeight = 0.0f;
    uint32_t m_Color = 0xFFFFFFFFu;
};

struct V_HyperTerrain2MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    uint32_t specular;
    float u0, v0;
    float u1, v1;
    float u2, v2;
};
static_assert(sizeof(V_HyperTerrain2MeshVertex) == V_HYPER_TERRAIN_MESH_VERTEX_SIZE);

class V_HyperTerrain2 : public V_SortableObject
{
public:
    V_HyperTerrain2();
    ~V_HyperTerrain2() override;
    V_HyperTerrain2(const V_HyperTerrain2&) = delete;
    V_HyperTerrain2& operator=(const V_HyperTerrain2&) = delete;

    // Lifecycle (the layer calls these).
    bool Create(V_HyperTerrain2Layer* pLayer, V_Terrain* pTerrain, float x0, float y0, int32_t size,
                float initialHeightOffset, int32_t type, uint32_t updateInterval, uint32_t textureID);
    // False when the record is cut short or does not describe a patch of its size; the patch is then reset.
    bool Load(V_File& file, V_HyperTerrain2Layer* pLayer, V_Terrain* pTerrain);
    void PlaceInSort();
    void Reset();

    // V_SortableObject: a patch lives in its layer's sort only.
    bool AddToSort(V_ObjectSort* pSort, uint32_t id) override;
    void RemoveFromSortAt(uint32_t index) override;
    void RemoveFromSort(V_ObjectSort* pSort) override;
    uint16_t GetSortHandleAt(uint32_t index) const override;
    uint16_t GetSortHandle(const V_ObjectSort* pSort) const override;
    uint32_t GetNumSorts() const override;
    V_ObjectSort* GetSortAt(uint32_t index) const override;

    // Shape and placement.
    void InitVertices(float offset);
    void ComputeBounds();
    void UpdateBounds();
    void MoveTo(float x0, float y0);
    void RefreshTerrainHeights();
    void RebaseOnTerrain();
    void ConstrainHeights(float offset);
    void SetTexture(uint32_t textureID);
    void SetTexturePan(float u, float v);

    // Per-vertex edits at a world point; nothing outside the patch.
    void SetVertexColor(float x, float y, uint32_t color);
    void AdjustAnimatedHeight(float x, float y, float delta);
    void SetHeight(float x, float y, float height);
    void AdjustTargetHeight(float x, float y, float delta);
    void AdjustHeight(float x, float y, float delta);

    // Circle edits (V_HyperTerrain2Manipulation.cpp).
    void AdjustTargetHeightInCircle(float x, float y, float radius, float amount);
    void AdjustAnimatedHeightInCircle(float x, float y, float radius, float amount);
    void RaiseTargetHeightInCircle(float x, float y, float radius, float amount);
    void RaiseAnimatedHeightInCircle(float x, float y, float radius, float amount);
    void AdjustTargetHeightInRings(float x, float y, float radius, float amount);
    void AdjustAnimatedHeightInRings(float x, float y, float radius, float amount);

    // Value readers at a point the caller knows the patch contains.
    float GetTargetHeight(float x, float y) const;
    float GetHeight(float x, float y) const;
    float GetAnimatedHeight(float x, float y) const;
    float GetCurrentHeight(float x, float y) const;
    float SyncCurrentHeight(float x, float y);
    float GetTerrainHeight(float x, float y) const;
    uint32_t GetVertexColor(float x, float y) const;
    void GetCurrentNormal(float x, float y, V_Vector& normal) const;
    void GetAnimatedNormal(float x, float y, V_Vector& normal) const;

    // -1 outside the patch (the range test reaches one step past the far edges).
    int32_t GetVertexIndex(float x, float y) const;
    int32_t GetVertexIndex(float x, float y, uint32_t& column, uint32_t& row) const;
    bool Contains(float x, float y) const;
    bool HasRaisedVertex() const;
    bool IsInView() const;

    void Update(uint32_t time);
    // Level-of-detail mesh (V_HyperTerrain2Mesh.cpp).
    void InitMeshDepths();
    void Tessellate();
    void Draw();

    // The patch record of the layer block (V_HyperTerrain2SaveAndLoad.cpp).
    bool Write(V_File& file) const;
    bool Read(V_File& file);

    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    int32_t GetSize() const { return m_Size; }
    float GetWidth() const { return m_Width; }
    float GetDepth() const { return m_Depth; }
    const V_RectT<float>& GetRect() const { return m_Rect; }
    const V_Vector& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    uint32_t GetNumVertsAcross() const { return m_NumVertsAcross; }
    uint32_t GetNumVertsDeep() const { return m_NumVertsDeep; }
    uint32_t GetNumVerts() const { return m_NumVerts; }
    const V_HyperTerrain2Vertex* GetVertices() const { return m_pVertexHeightBuffer; }
    V_HyperTerrain2Vertex* GetVertices() { return m_pVertexHeightBuffer; }
    uint32_t GetFirstVertex() const { return m_FirstVertex; }
    uint32_t GetNumTriangles() const { return m_NumTriangles; }
    uint32_t GetTextureID() const { return m_TextureID; }
    HVTEXTURE GetTexture() const { return m_hTexture; }
    int32_t GetType() const { return m_Type; }
    uint32_t GetUpdateInterval() const { return m_UpdateInterval; }
    uint32_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    float GetReserved() const { return m_Reserved; }
    float GetNormalZ() const { return m_NormalZ; }
    bool IsVisible() const { return m_IsVisible; }
    void SetVisible(bool visible) { m_IsVisible = visible; }
    uint32_t GetMaxDepth() const { return m_MaxDepth; }
    uint32_t GetMinDepth() const { return m_MinDepth; }
    const float* GetSplitDistances() const { return m_pSplitDistances; }
    uint16_t GetSortID() const { return m_SortID; }
    float GetTexturePanU() const { return m_TexturePanU; }
    float GetTexturePanV() const { return m_TexturePanV; }

private:
    struct MeshPoint;
    enum class CircleTest
    {
        WeightedInside, // weight (r² − d²) / r², d² ≤ r²
        FlatInside      // full amount, d² < r²
    };
    using VertexEdit = void (V_HyperTerrain2::*)(float x, float y, float delta);

    void ComputeNormalZ();
    const V_HyperTerrain2Vertex& VertexAt(float x, float y) const;
    V_HyperTerrain2Vertex* VertexForEdit(float x, float y);
    void SetTarget(V_HyperTerrain2Vertex& vertex, float target, float belowGround, bool showAtOnce);
    void MarkRaised(const V_HyperTerrain2Vertex& vertex);
    void MarkLayerDirtyWhenInView();
    void EditCircle(float x, float y, float radius, float amount, CircleTest test, VertexEdit edit);
    void GetNormal(float x, float y, bool animated, V_Vector& normal) const;
    float GetMeshHeight(float x, float y);
    void TessellateNode(uint32_t depth, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, bool culling,
                        const V_Vector& eye);
    void WriteMeshVertex(V_HyperTerrain2MeshVertex& vertex, const MeshPoint& point, uint32_t specular) const;
    bool ReadVertices(V_File& file, float version);

    V_HyperTerrain2Layer* m_pLayer = nullptr;
    V_Terrain* m_pTerrain = nullptr;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    int32_t m_Size = 0;
    float m_Width = 0.0f;
    float m_Depth = 0.0f;
    V_RectT<float> m_Rect;
    V_Vector m_Center;
    float m_CenterW = 0.0f; // the centre's fourth component, kept for the record
    float m_Radius = 0.0f;
    uint32_t m_NumVertsAcross = 0;
    uint32_t m_NumVertsDeep = 0;
    uint32_t m_NumVerts = 0;
    V_HyperTerrain2Vertex* m_pVertexHeightBuffer = nullptr;
    uint32_t m_FirstVertex = 0;
    uint32_t m_NumTriangles = 0;
    V_HyperTerrain2MeshVertex* m_pWriteVertex = nullptr;
    uint32_t m_TextureID = V_HYPER_TERRAIN_NO_TEXTURE;
    HVTEXTURE m_hTexture = V_INVALID_HANDLE;
    float m_TexturePanU = 0.0f;
    float m_TexturePanV = 0.0f;
    int32_t m_Type = -1;
    uint32_t m_UpdateInterval = 0;
    uint32_t m_LastUpdateTime = 0;
    float m_Reserved = 0.0f;
    float m_NormalZ = 0.0f;
    bool m_IsVisible = false;
    uint32_t m_MaxDepth = 0;
    uint32_t m_MinDepth = 0;
    float* m_pSplitDistances = nullptr;
    uint16_t m_SortID = V_OBJECT_SORT_INVALID_HANDLE;
};
