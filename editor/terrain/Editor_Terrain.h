#pragma once
// The editor's companion of one engine terrain layer: the layer's terrain set with its base and alpha textures, the
// bookkeeping of which sub-quad-trees, tiles and vertices an edit touched (so that only they are refreshed), the
// moving cloud map every terrain pass shades with, a strict passability map per pathing category, the passability
// overlay's buffers, a scratch bit per vertex for the lake tools, and the layer's slope node sets. The level owns
// the engine terrain and the hyper-terrain layer; this never does.

#include "editor/terrain/Editor_SlopeNodeManager.h"
#include "game/CloudMap.h"
#include "game/TerrainSet.h"

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_Rect.h"
#include "V_Standard/system/V_Time.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <functional>
#include <vector>

struct BrushFootprintEntry;
class CMedDoc;
class V_Decal;
class V_HyperTerrain2;
class V_HyperTerrain2Layer;
class V_Material;
class V_Terrain;
class V_TerrainSubQuadTree;

// The texture slots of a terrain set.
inline constexpr uint32_t MAX_TEXTURES = TerrainSet::kNumTiles;
// The alpha texture: a column per corner mask, and per alpha set this many variants of each.
inline constexpr uint32_t V_TERRAIN_ALPHA_TEXTURE_NUM_CELLS_ACROSS = 16;
inline constexpr uint32_t V_TERRAIN_NUM_ALPHA_TEXTURE_VARIANTS = 4;

// One pair of a switch of terrain sets: the cells of the old slot take the new one.
struct TileTypeMapping
{
    uint8_t m_OldTileType = 0;
    uint8_t m_NewTileType = 0;
};

// A vertex of the composition grid and a slot its cell held: the texture recomposition works round such vertices.
struct TextureCellRecord
{
    uint32_t m_VertexIndex = 0;
    uint8_t m_Slot = 0;
};

class Editor_Terrain
{
public:
    Editor_Terrain();
    ~Editor_Terrain();
    Editor_Terrain(const Editor_Terrain&) = delete;
    Editor_Terrain& operator=(const Editor_Terrain&) = delete;

    // Back to empty: no terrain, layer -1, every list, bit array, map, texture, buffer and the cloud map released.
    void Reset();
    V_Terrain* GetTerrain() const { return m_pTerrain; }
    V_HyperTerrain2Layer* GetHyperTerrainLayer() const { return m_pHyperTerrainLayer; }
    TerrainSet* GetTerrainSet() { return &m_TerrainSet; }
    // The set's sixteen textures in a 4 x 4 atlas.
    HVTEXTURE GetBaseTexture() const { return m_hTerrainBaseTexture; }
    int32_t GetTerrainLayer() const { return m_TerrainLayer; }
    // The manager numbers its pool entries by layer before any of them is built.
    void SetTerrainLayer(int32_t terrainLayer) { m_TerrainLayer = terrainLayer; }

    // --- Creation and textures (Editor_TerrainCreate.cpp) ----------------------------------------------------------
    // Builds the companion over the layer's engine terrain: bookkeeping sized to it, the cloud map, the strict
    // passability maps, the set's textures, four passes of three stages, the culling data, the pass materials, the
    // overlay buffers, the terrain set and the slope node sets.
    // The document is the one whose level holds the layer; the companion keeps it for its textures and materials.
    void Create(CMedDoc* pDoc, int32_t terrainLayer, V_Terrain* pTerrain, V_HyperTerrain2Layer* pHyperTerrainLayer);
    // False for a ground of fewer texture channels or coordinate sets than the editor draws a layer with (one not
    // laid out by the editor): Create would set up passes that ground has no room for.
    static bool CanShow(const V_Terrain& terrain);
    // The base and alpha textures of the set the engine terrain names, in place of the current ones, and the set's
    // tiles and groups from the same read.
    bool LoadBaseTextures();
    // Every pass material samples the base, cloud and alpha textures.
    void UpdateMaterials();
    // Every cell of the layer takes the slot, each tile drawing it fully in one pass.
    void FillWithTexture(uint32_t slot);
    // The base-texture coordinate of tile (x, y) in the slot's atlas cell; the slot texture repeats every 8 tiles.
    void GetBaseTextureCoords(uint32_t slot, uint32_t x, uint32_t y, float& u, float& v);
    // The alpha-texture coordinate of the slot's alpha cell for a corner mask; variant V_MAX_ULONG draws one.
    void GetAlphaTextureCoords(uint32_t slot, uint32_t cornerMask, uint32_t variant, float& u, float& v);
    // The layer takes another terrain set; every cell's slot goes through the mapping (unnamed slots become 0). The
    // new set and its textures are loaded before anything changes: false, with the layer on its old set, when they
    // cannot be.
    bool SwitchTerrainSet(uint32_t terrainSetID, const V_CopyList<TileTypeMapping>& mapping);
    // The second byte of every vertex's application word becomes 127.
    void InitVertexDefaults();
    // The water translucency of every vertex back to that default; nothing is redrawn.
    void ResetWaterTranslucency();

    // --- Vertex bookkeeping ---------------------------------------------------------------------------------------
    // Marks dirty the one, two or four sub-quad-trees that hold a tile touching the vertex.
    void UpdateVertex(uint32_t vertX, uint32_t vertY);
    // UpdateVertex of each vertex of row vertY from firstX to lastX, in that order: a brush reports its vertices a
    // row at a time, and most of a row lies inside one sub-quad-tree.
    void UpdateVertexRun(uint32_t firstX, uint32_t lastX, uint32_t vertY);
    // A height change at the vertex: the four tiles round it and the vertex with its six triangle neighbours.
    void MarkVertexChanged(uint32_t vertX, uint32_t vertY);
    // What UpdateVertex and MarkVertexChanged of each entry report, skipping those outside the grid: a brush step's
    // thousands of reports at once. The reports are the same; their order may differ.
    void MarkFootprintChanged(const BrushFootprintEntry* pEntries, uint32_t count);
    // MarkFootprintChanged on a worker while this thread runs edit(), which must keep off what the marks write (these
    // change records and dirty sub-quad-trees). With an entry off the grid the marks follow the edit here: their
    // assertions belong on this thread.
    void MarkFootprintChangedBeside(const BrushFootprintEntry* pEntries, uint32_t count,
                                    const std::function<void()>& edit);
    // The lowest and highest vertex index, column and row of a footprint's entries (and of the edge words, unused).
    struct FootprintBounds
    {
        uint32_t m_Lowest[4];
        uint32_t m_Highest[4];
    };
    // Indices past the last sub-quad-tree of an axis mean the last.
    void MarkSubQuadTreeDirty(uint32_t subQuadTreeX, uint32_t subQuadTreeY);
    void AddChangedTile(uint32_t offset);
    void AddChangedVertex(uint32_t offset);
    void ClearDirtySubQuadTrees();
    void ClearChangedVertices();

    // --- Refresh over what was reported (none clears the reports) --------------------------------------------------
    void UpdateDirtyBounds();
    void UpdateChangedNormals();
    void RebuildDirtyBuffers();
    void RebuildDirtyTexturePasses();
    void RebuildAllBuffers();

    // What the reports hold, for the snapshots of commands.
    V_PointerList<V_TerrainSubQuadTree>& GetDirtySubQuadTrees() { return m_DirtySubQuadTrees; }
    V_BitArray& GetDirtySubQuadTreeBits() { return m_DirtySubQuadTreeBits; }
    std::vector<uint32_t>& GetChangedTiles() { return m_ChangedTiles; }
    V_BitArray& GetChangedTileBits() { return m_ChangedTileBits; }
    std::vector<uint32_t>& GetChangedVertices() { return m_ChangedVertices; }
    V_BitArray& GetChangedVertexBits() { return m_ChangedVertexBits; }

    // --- Clouds ----------------------------------------------------------------------------------------------------
    // The cloud map follows the layer's humidity while the clouds are shown, and clears otherwise.
    void UpdateClouds(CMedDoc* pDoc, bool extra);
    CloudMap& GetCloudMap() { return m_CloudMap; }
    HVTEXTURE GetCloudTexture() const { return m_hCloudTexture; }
    float GetCloudCover() const { return m_CloudCover; }

    // --- The decal managers' water queries -------------------------------------------------------------------------
    // Whether the terrain vertex nearest the point belongs to a lake.
    static bool IsDecalPointInLake(V_Decal* pDecal, float x, float y);
    // The depth of the lake water over the terrain at the point; 0 outside lakes.
    static float GetDecalWaterDepth(V_Decal* pDecal, float x, float y);

    // --- Passability -----------------------------------------------------------------------------------------------
    // The passability of a pathing category from slope and water alone, one bit per tile; null (after its
    // assertion) past the categories.
    V_BitArray* GetStrictPassabilityMap(uint32_t pathingCategoryIndex);
    HVVERTEXBUFFER GetPassabilityVertexBuffer() const { return m_hPassabilityVertexBuffer; }
    HVINDEXBUFFER GetPassabilityIndexBuffer() const { return m_hPassabilityIndexBuffer; }
    uint32_t GetNumPassabilityVerts() const { return m_NumPassabilityVerts; }
    uint32_t GetNumPassabilityIndices() const { return m_NumPassabilityIndices; }
    // One bit per vertex, which the lake tools clear before each use.
    V_BitArray& GetSplitVertexBits() { return m_SplitVertexBits; }

    // --- Hyper-terrain patches -------------------------------------------------------------------------------------
    // A square patch of whole units at (x, y) of the type row; false when it would leave the top layer or overlap a
    // patch (sharing an edge is allowed).
    bool PlaceHyperTerrainPatch(CMedDoc* pDoc, float x, float y, uint32_t size, float startValue, int32_t typeIndex);
    void DeleteHyperTerrainPatch(V_HyperTerrain2* pPatch);
    // The first patch at exactly (x, y) of the size and type.
    void DeleteHyperTerrainPatchAt(float x, float y, uint32_t size, int32_t typeIndex);
    void MoveHyperTerrainPatch(float x, float y, uint32_t size, int32_t typeIndex, float newX, float newY);
    // Whether a patch other than the excepted one (or any) overlaps the rectangle, edges included.
    bool PatchOverlapsOthers(const V_RectT<float>& rect, const V_HyperTerrain2* pExceptPatch);
    bool PatchOverlapsAny(const V_RectT<float>& rect);
    // The patch in a slot of the layer's table; null for an empty slot.
    V_HyperTerrain2* GetPatchInSlot(uint32_t slot) const;
    // The next draw of the layer's patches refills the shared mesh.
    void InvalidateHyperTerrainMesh();

    // --- Slope node sets -------------------------------------------------------------------------------------------
    bool PickSlopeNode(const V_Vector& start, const V_Vector& end, bool add, bool toggle);
    void SelectSlopeNodesInFrustum(const RECT& rect);
    V_PointerList<Editor_Placeable>* GetSelectedSlopeNodes();
    void ClearVisibleSlopeNodes();
    // 0 for an empty name, 1 when a set has the name already, 2 when the set was made.
    uint32_t AddSlopeNodeSet(const V_String& name);
    bool RenameSlopeNodeSet(const V_String& newName, const V_String& oldName);
    // Unlinks the set without deleting it: its delete command keeps a copy to restore.
    bool RemoveSlopeNodeSet(const V_String& name);
    Editor_SlopeNodeManager& GetSlopeNodeManager() { return m_SlopeNodeManager; }
    // The document's current set turned into terrain, as one history step; nothing without a current set.
    void GenerateAdvancedSlope(CMedDoc* pDoc);

private:
    // The first patch at exactly (x, y) of the size and type; null when none.
    V_HyperTerrain2* FindPatch(float x, float y, uint32_t size, int32_t typeIndex) const;
    void ReleaseBaseTextures();
    void ReleasePassabilityBuffers();
    // Creation's steps.
    void SizeBookkeeping();
    void CreateClouds();
    void CreateStrictPassabilityMaps();
    void SetUpDrawPasses();
    void RebuildCullingData();
    void SetUpPassMaterials();
    // Samplers 0, 1 and 2 of a pass material: the base, cloud and alpha textures.
    void BindPassTextures(V_Material& material) const;
    void CreatePassabilityBuffers();
    class ChangedOffsetReport;
    // Whether the terrain is there and holds the vertex; asserts when not.
    bool IsVertexInGrid(uint32_t vertX, uint32_t vertY) const;
    // MarkFootprintChanged given the footprint's bounds.
    void MarkFootprint(const BrushFootprintEntry* pEntries, uint32_t count, const FootprintBounds& bounds);
    // UpdateVertex and MarkVertexChanged for a vertex known to be in the grid.
    void MarkTreesOfVertex(uint32_t vertX, uint32_t vertY);
    // Every sub-quad-tree of the columns and rows given, each marked dirty unless it is already.
    void MarkTreesOfSpans(uint32_t firstColumn, uint32_t numColumns, uint32_t firstRow, uint32_t numRows);
    void MarkRoundVertex(ChangedOffsetReport& tiles, ChangedOffsetReport& vertices, uint32_t vertX,
                         uint32_t vertY) const;
    // The dirty bit of a sub-quad-tree, indices past the last of an axis meaning the last; V_MAX_ULONG without trees.
    uint32_t SubQuadTreeBit(uint32_t subQuadTreeX, uint32_t subQuadTreeY) const;
    // The slot byte of each vertex position on the composition grid, last row and column included.
    template <typename Visit> void ForEachCellPosition(Visit visit);

    V_HyperTerrain2Layer* m_pHyperTerrainLayer = nullptr;
    V_Terrain* m_pTerrain = nullptr;
    CMedDoc* m_pDoc = nullptr;
    TerrainSet m_TerrainSet;
    int32_t m_TerrainLayer = -1;
    HVTEXTURE m_hTerrainBaseTexture = V_INVALID_HANDLE;
    HVTEXTURE m_hTerrainAlphaTexture = V_INVALID_HANDLE;
    V_PointerList<V_TerrainSubQuadTree> m_DirtySubQuadTrees;
    V_BitArray m_DirtySubQuadTreeBits;
    V_BitArray m_ChangedTileBits;
    V_BitArray m_ChangedVertexBits;
    // In report order; a brush step reports thousands, so they are kept in flat arrays.
    std::vector<uint32_t> m_ChangedTiles;
    std::vector<uint32_t> m_ChangedVertices;
    // MarkFootprintChanged's grid of the footprint and row of what it reaches, kept for their storage.
    std::vector<uint8_t> m_FootprintCells;
    std::vector<uint8_t> m_FootprintReach;
    CloudMap m_CloudMap;
    HVTEXTURE m_hCloudTexture = V_INVALID_HANDLE;
    float m_CloudCover = 0.0f;
    V_Time m_CloudTimer;
    // The clouds' time at their last update (0 before the first); their clock stands there while the world's
    // animation is off.
    uint32_t m_CloudTime = 0;
    HVVERTEXBUFFER m_hPassabilityVertexBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hPassabilityIndexBuffer = V_INVALID_HANDLE;
    uint32_t m_NumPassabilityVerts = 0;
    uint32_t m_NumPassabilityIndices = 0;
    V_BitArray* m_pStrictPassMap = nullptr;
    uint32_t m_TotalStrictPassMaps = 0;
    V_BitArray m_SplitVertexBits;
    Editor_SlopeNodeManager m_SlopeNodeManager;
};
