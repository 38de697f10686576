#pragma once
// The first generation of the hyper-terrain: one fine grid of height vertices over a whole terrain, a − 1 cells along
// every tile edge, heights quantised to 256 levels between a lowest and a highest height. Every vertex keeps a
// target, a current and a previous level so that the surface can rise and fall over time. Textures are given per
// texture tile (the tiles of one terrain leaf node), and each texture tile draws at its own level of detail.
// Only older level files carry one; the patches of V_HyperTerrain2 took its place.

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Terrain;
class V_TerrainSubQuadTree;
class V_TerrainSubQuadTreeLeafNode;

inline constexpr uint32_t V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS = 256;
// Tiles one fill of the position buffer holds; the texture-coordinate and index buffers are laid out for as many.
inline constexpr uint32_t V_HYPER_TERRAIN_TILES_PER_FILL = 1280;
// Buffer indices 0 to 3 hold the levels of detail 0, 1, 2 and 5.
inline constexpr uint32_t V_HYPER_TERRAIN_NUM_LOD_BUFFERS = 4;
inline constexpr uint32_t V_HYPER_TERRAIN_COARSEST_LOD = 5;
// One texture spans 4 × 4 texture tiles: a texture-coordinate buffer per quadrant.
inline constexpr uint32_t V_HYPER_TERRAIN_NUM_QUADRANTS = 16;
inline constexpr uint32_t V_HYPER_TERRAIN_SEAM_VERTICES = 3840;
// Vertices along a tile edge: at least 2, and at most 7 so that 1280 tiles of vertices stay within 16-bit indices.
inline constexpr uint32_t V_HYPER_TERRAIN_MIN_TILE_VERTICES = 2;
inline constexpr uint32_t V_HYPER_TERRAIN_MAX_TILE_VERTICES = 7;
inline constexpr DWORD V_HYPER_TERRAIN_POSITION_FVF = 722;
inline constexpr uint32_t V_HYPER_TERRAIN_POSITION_VERTEX_SIZE = 48;
inline constexpr DWORD V_HYPER_TERRAIN_UV_FVF = 256;
inline constexpr uint32_t V_HYPER_TERRAIN_UV_VERTEX_SIZE = 8;

// One grid vertex, also its 16-byte form in the record.
struct V_HyperTerrainVertex
{
    float m_BaseHeight = 0.0f; // the terrain's height under the vertex
    float m_Offset = 0.0f;     // above the base
    uint8_t m_TargetLevel = 0;
    uint8_t m_CurrentLevel = 0;
    uint8_t m_PreviousLevel = 0;
    uint8_t m_CreationMarker = 0; // 255 from creation; nothing reads it
    uint8_t m_Unused[4] = {};
};

// One texture tile's strip in the index buffer of a fill: drawn with the texture whose list holds it.
struct V_HyperTerrainStrip
{
    uint32_t m_FirstIndex = 0;
    uint32_t m_TileX = 0;
    uint32_t m_TileY = 0;
};

struct V_HyperTerrainTexture
{
    HVTEXTURE m_hTexture = V_INVALID_HANDLE; // one reference, held by the entry
    uint32_t m_ResourceID = V_MAX_ULONG;
    V_PointerList<V_HyperTerrainStrip> m_Strips;
};

using HVHYPERTERRAINTEXTURE = V_PointerList<V_HyperTerrainTexture>::Node*;

struct V_HyperTerrainTextureTile
{
    HVHYPERTERRAINTEXTURE m_hTexture = V_INVALID_HANDLE;
    uint32_t m_ResourceID = V_MAX_ULONG;
};

struct V_HyperTerrainPositionVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    uint32_t specular;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(V_HyperTerrainPositionVertex) == V_HYPER_TERRAIN_POSITION_VERTEX_SIZE);

class V_HyperTerrain
{
public:
    V_HyperTerrain();
    ~V_HyperTerrain();
    V_HyperTerrain(const V_HyperTerrain&) = delete;
    V_HyperTerrain& operator=(const V_HyperTerrain&) = delete;

    // Releases the buffers, the material, the textures and the grid.
    void Reset();
    // a is clamped to 2..7. Returns true.
    bool Create(V_Terrain* pTerrain, uint32_t vertsPerTileEdge, float maxHeight, float minHeight, uint8_t initialLevel,
                uint8_t storedLevel, uint32_t animationStepTime, uint32_t userValue, uint32_t textureID);
    // Reads the record (V_HyperTerrainRecord.cpp) and builds the buffers. False, the object reset, when the record
    // is cut short, inconsistent or made for a terrain of other tile counts.
    bool CreateFromFile(V_Terrain* pTerrain, V_File& file);
    // The record alone: version 100 or 101, every count checked against the bytes left and the sizes against each
    // other. False leaves the file at an undefined position.
    bool Read(V_File& file);
    // Reads a record past without keeping it: what the level reader of older files needs.
    static bool SkipRecord(V_File& file);

    // Height levels and their animation.
    void BuildHeightLevels();
    void SetMaxHeight(float height);
    void SetMinHeight(float height);
    // A step time of 0 moves every vertex to its target at once.
    void AnimateHeights(uint32_t time);
    void CopyCurrentToPrevious();
    void CopyCurrentToPreviousInTile(uint32_t column, uint32_t row);
    void SetDirty() { m_IsDirty = true; }
    void ClearDirty() { m_IsDirty = false; }

    // Base heights from the terrain.
    void InitBaseHeights();
    void ResampleBaseHeights();
    void ResampleLeafNode(const V_TerrainSubQuadTreeLeafNode* pLeafNode);
    void ResampleSubQuadTrees(V_PointerList<V_TerrainSubQuadTree>* pSubQuadTrees);

    // Vertex queries; positions are terrain tile coordinates from the grid's corner (the terrain's origin is not
    // added). A position off the grid names vertex 0.
    float GetVertexBaseHeight(uint32_t index) const;
    float GetVertexHeight(uint32_t index) const;
    void GetVertexPosition(uint32_t index, V_Vector& position) const;
    uint32_t GetVertexIndexAt(float x, float y) const;
    uint8_t GetTargetLevelAt(float x, float y) const;
    float GetOffsetAt(float x, float y) const;
    float GetTargetHeightAt(float x, float y) const;
    float GetBaseOffsetHeightAt(float x, float y) const;
    float GetBaseHeightAt(float x, float y) const;
    float GetHeightAt(float x, float y) const;
    void GetNormal(uint32_t index, V_Vector& normal) const;
    void GetTargetNormal(uint32_t index, V_Vector& normal) const;
    void GetPreviousNormal(uint32_t index, V_Vector& normal) const;
    void GetCurrentNormal(uint32_t index, V_Vector& normal) const;
    void GetNormalAt(float x, float y, V_Vector& normal) const;
    void GetTargetNormalAt(float x, float y, V_Vector& normal) const;
    void GetPreviousNormalAt(float x, float y, V_Vector& normal) const;
    void GetCurrentNormalAt(float x, float y, V_Vector& normal) const;
    float GetEdgeFactor(uint32_t index) const;

    // Texture tiles. The slot operations take terrain tile coordinates.
    uint32_t GetTextureTileIndexAt(float x, float y) const;
    uint32_t GetTextureTileLOD(float x, float y) const;
    bool IsTextureTileVisible(float x, float y) const;
    void SetTextureTileVisible(float x, float y, uint8_t visible);
    void UpdateTextureTileVisibility();
    // Levels 3 and above draw at the coarsest level, 5.
    void SetFirstLODLevel(uint32_t level);
    uint32_t GetUserValue() const { return m_UserValue; }
    void SetUserValue(uint32_t value) { m_UserValue = value; }
    void SetAnimationStepTime(uint32_t time) { m_AnimationStepTime = time; }
    void SetStoredLevel(uint32_t level) { m_StoredLevel = level & 0xFF; }

    // Textures. AddTexture takes over the caller's reference to the texture.
    HVHYPERTERRAINTEXTURE AddTexture(HVTEXTURE hTexture);
    HVHYPERTERRAINTEXTURE AddTextureByID(uint32_t textureID);
    HVHYPERTERRAINTEXTURE FindTexture(uint32_t textureID) const;
    void SetTexture(HVHYPERTERRAINTEXTURE hTexture);
    void SetTextureTile(uint32_t index, HVHYPERTERRAINTEXTURE hTexture);
    void SetTextureAt(float x, float y, HVHYPERTERRAINTEXTURE hTexture);
    void SetTextureBlock(uint32_t block, HVHYPERTERRAINTEXTURE hTexture);
    void SetTextureBlockAt(float x, float y, HVHYPERTERRAINTEXTURE hTexture);

    // Levels of detail, buffers and drawing (V_HyperTerrainDraw.cpp).
    void SetLOD(uint32_t level);
    void CreateBuffers();
    void BuildLODBuffers();
    void ClearStrips();
    // Fill the position buffer for the current level from the terrain's visible leaf nodes, whole texture tiles
    // only; true when some visible texture tile wants a coarser level.
    bool FillVertexBuffer();
    bool FillVertexBufferBase();
    bool FillVertexBufferAnimated();
    void GetTerrainCornerSpecular(uint32_t terrainVertex, V_Color (&colors)[4]) const;
    void GetTerrainCornerDiffuse(uint32_t terrainVertex, V_Color (&colors)[4]) const;
    V_Color BlendCornerColors(uint32_t column, uint32_t row, const V_Color (&colors)[4]) const;
    static void GetDetailUV(float x, float y, float& u, float& v);
    static void GetFineUV(float x, float y, float& u, float& v);
    void UpdateTextureTileLOD(float x, float y);
    void UpdateTextureTileLODs();
    uint32_t BuildSeams();
    void Draw();
    void DrawBase();
    void DrawAnimated(uint32_t time);
    void SetTexturePan0(float u, float v);
    void SetTexturePan1(float u, float v);
    void SetDetailTexture(HVTEXTURE hTexture);
    // Takes the material the manager gives every object; the object's own one is destroyed.
    void SetMaterial(HVMATERIAL hMaterial);
    void Show(bool shown) { m_IsShown = shown; }

    V_Terrain* GetTerrain() const { return m_pTerrain; }
    uint32_t GetNumVertices() const { return m_TotalHyperTerrainVertexes; }
    uint32_t GetNumVertsAcross() const { return m_TotalVertexesHorizontal; }
    uint32_t GetNumVertsDeep() const { return m_TotalVertexesVertical; }
    uint32_t GetVertsPerTileEdge() const { return m_VertexesPerTileHorizontal; }
    float GetVertexSpacing() const { return m_VertexSpacing; }
    const V_HyperTerrainVertex* GetVertices() const { return m_pHyperTerrainVertexHeightBuffer; }
    V_HyperTerrainVertex* GetVertices() { return m_pHyperTerrainVertexHeightBuffer; }
    uint32_t GetNumTextureTiles() const { return m_TotalTextureTiles; }
    const V_HyperTerrainTextureTile* GetTextureTiles() const { return m_pTextureTiles; }
    uint32_t GetNumTextures() const { return m_NumTextures; }
    V_PointerList<V_HyperTerrainTexture>& GetTextureList() { return m_TextureList; }
    float GetHeightLevel(uint32_t level) const { return m_HeightLevels[level & 0xFF]; }
    float GetMinHeight() const { return m_MinHeight; }
    float GetMaxHeight() const { return m_MaxHeight; }
    uint32_t GetStoredLevel() const { return m_StoredLevel; }
    uint8_t GetStoredFlag() const { return m_StoredFlag; }
    uint32_t GetAnimationStepTime() const { return m_AnimationStepTime; }
    uint32_t GetLastAnimationTime() const { return m_LastAnimationTime; }
    uint32_t GetLOD() const { return m_LODLevel; }
    uint32_t GetFirstLODLevel() const { return m_FirstLODLevel; }
    uint32_t GetLODVertsPerTileEdge() const { return m_LODVertexesPerTileHorizontal; }
    uint32_t GetIndicesPerTile() const { return m_IndicesPerTile; }
    float GetNormalZ() const { return m_NormalZ; }
    bool IsDirty() const { return m_IsDirty; }
    bool IsShown() const { return m_IsShown; }
    HVMATERIAL GetMaterial() const { return m_hMaterial; }
    HVVERTEXBUFFER GetPositionVertexBuffer() const { return m_hPositionVertexBuffer; }
    HVVERTEXBUFFER GetSeamVertexBuffer() const { return m_hSeamVertexBuffer; }
    HVVERTEXBUFFER GetUVVertexBuffer(uint32_t buffer, uint32_t quadrant) const
    {
        return m_hUVVertexBuffers[buffer][quadrant];
    }
    HVINDEXBUFFER GetIndexBuffer(uint32_t buffer) const { return m_hMainIndexBuffers[buffer]; }
    const V_TerrainSubQuadTreeLeafNode* GetResumeLeafNode() const { return m_pResumeLeafNode; }

private:
    enum class Variant
    {
        Base,    // offset + base
        Target,  // the target level
        Previous // the previous level (drawn while a vertex is unlit)
    };
    float HeightOf(const V_HyperTerrainVertex& vertex, Variant variant) const;
    float LevelHeight(const V_HyperTerrainVertex& vertex, uint8_t level) const;
    void NormalOf(uint32_t index, float (V_HyperTerrain::*height)(const V_HyperTerrainVertex&) const,
                  V_Vector& normal) const;
    float BaseOffsetHeight(const V_HyperTerrainVertex& vertex) const;
    float TargetHeight(const V_HyperTerrainVertex& vertex) const;
    float PreviousHeight(const V_HyperTerrainVertex& vertex) const;
    float CurrentHeight(const V_HyperTerrainVertex& vertex) const;
    const V_HyperTerrainVertex& VertexAt(float x, float y) const;
    uint32_t CornerVertex(uint32_t tileX, uint32_t tileY) const;
    void ResampleTile(uint32_t tileX, uint32_t tileY);
    // The texture-tile slot of a tile coordinate; V_MAX_ULONG off the grid.
    uint32_t SlotAt(float x, float y) const;
    void SetLevelsForHeights(const float* pHeights);
    void AllocateTextureTileState();
    HVHYPERTERRAINTEXTURE AddLoadedTexture(HVTEXTURE hTexture, uint32_t textureID);
    void ReleaseTextures();
    void ReleaseBuffers();
    bool ReadRecord(V_File& file, bool keep);
    bool IsConsistent() const;
    // The grid position of the k-th of n vertices along a tile edge of a vertices: the same steps of 1, 2, 3 and 6
    // for a = 7, and both edges reached for any a.
    static uint32_t LODStep(uint32_t k, uint32_t n, uint32_t a);
    bool Fill(Variant variant, bool animated);
    void DrawPasses(Variant variant, bool animated);
    void DrawStrips(uint32_t buffer);
    uint32_t BuildSeam(V_HyperTerrain2MeshVertex*& pVertex, const V_HyperTerrain2MeshVertex* pEnd, uint32_t level,
                       uint32_t first, uint32_t step);
    void WriteSeamVertex(V_HyperTerrain2MeshVertex& vertex, uint32_t index) const;

    V_Terrain* m_pTerrain = nullptr;
    float m_TerrainWidth = 0.0f;
    float m_TerrainDepth = 0.0f;
    uint32_t m_TotalTerrainVertexes = 0;
    uint32_t m_TotalHyperTerrainVertexes = 0;
    uint32_t m_TotalVertexesHorizontal = 0;
    float m_InvVertexesHorizontal = 0.0f;
    uint32_t m_TotalVertexesVertical = 0;
    float m_VertexSpacing = 0.0f;
    V_HyperTerrainVertex* m_pHyperTerrainVertexHeightBuffer = nullptr;
    float m_GridResolution = 0.0f;
    uint32_t m_TotalTiles = 0;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint32_t m_VertexesPerTile = 0;
    uint32_t m_VertexesPerTileHorizontal = 0;
    uint32_t m_VertexesPerTileVertical = 0;
    float m_ColorBlendScaleU = 0.0f;
    float m_ColorBlendScaleV = 0.0f;
    uint32_t m_FirstLODLevel = 0;
    uint32_t m_LODLevel = 0;
    float m_LODVertexSpacing = 0.0f;
    uint32_t m_LODVertexesPerTile = 0;
    uint32_t m_LODVertexesPerTileHorizontal = 0;
    uint32_t m_LODVertexesPerTileVertical = 0;
    uint32_t m_TotalTextureTiles = 0;
    V_HyperTerrainTextureTile* m_pTextureTiles = nullptr;
    uint32_t m_TotalTilesPerTextureTile = 0;
    uint32_t m_NumTilesAcrossPerTextureTile = 0;
    uint32_t m_NumTilesDeepPerTextureTile = 0;
    float m_HeightLevels[V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS] = {};
    float m_HeightLevelStep = 0.0f;
    float m_MinHeight = 0.0f;
    float m_MaxHeight = 0.0f;
    uint32_t m_StoredLevel = 0;
    uint32_t m_AnimationStepTime = 0;
    uint32_t m_LastAnimationTime = 0;
    // Buffers of the levels of detail.
    HVVERTEXDECLARATION m_hVertexDeclaration = V_INVALID_HANDLE;
    DWORD m_VertexLayout[V_MAX_DATA_STREAMS] = {};
    V_StreamSet m_StreamSet;
    HVVERTEXBUFFER m_hPositionVertexBuffer = V_INVALID_HANDLE;
    uint32_t m_TotalIndicesInVertexBuffer = 0;
    uint32_t m_TotalIndicesInIndexBuffer = 0;
    HVVERTEXBUFFER m_hSeamVertexBuffer = V_INVALID_HANDLE;
    uint32_t m_IndicesPerTileLOD0 = 0;
    uint32_t m_IndicesPerTile = 0;
    HVVERTEXBUFFER m_hUVVertexBuffers[V_HYPER_TERRAIN_NUM_LOD_BUFFERS][V_HYPER_TERRAIN_NUM_QUADRANTS] = {};
    HVINDEXBUFFER m_hMainIndexBuffers[V_HYPER_TERRAIN_NUM_LOD_BUFFERS] = {};
    V_TerrainSubQuadTreeLeafNode* m_pResumeLeafNode = nullptr;
    bool m_IsDirty = true;
    uint32_t m_NumTextures = 0;
    V_PointerList<V_HyperTerrainTexture> m_TextureList;
    HVMATERIAL m_hMaterial = V_INVALID_HANDLE;
    bool m_OwnsMaterial = false;
    // Per texture tile (m_TotalTextureTiles of each).
    uint8_t* m_pTextureTileVisible = nullptr;
    uint32_t* m_pTextureTileLOD = nullptr;
    uint32_t m_UserValue = 0;
    uint8_t m_StoredFlag = 0;
    float m_NormalZ = 0.0f;
    float m_Brightness = 1.0f;
    bool m_IsShown = true;
};
