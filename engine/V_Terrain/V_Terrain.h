#pragma once
// The terrain of one terrain layer: a height field of vertices on a square grid of tiles, each tile split into two
// triangles along its P10–P01 diagonal, with colours, shadows, texture channels, texture coordinate sets, a
// composition channel and draw passes, culled through a two-level quad tree. Queries are short and allocate
// nothing: the editor asks them from everywhere.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"
#include "V_Terrain/V_TerrainCompositionChannel.h"
#include "V_Terrain/V_TerrainDrawCall.h"
#include "V_Terrain/V_TerrainLitLeafNodeDrawer.h"
#include "V_Terrain/V_TerrainSuperQuadTree.h"
#include "V_Terrain/V_TerrainTypes.h"
#include "V_Terrain/V_TerrainVertex.h"

#include <cstdint>
#include <vector>

class V_File;
class V_Frustum;
class V_Material;
class V_Terrain;
class V_TerrainCoordinateLookupData;
class V_TerrainGridShape;
class V_TerrainGridSurface;
class V_TerrainInitParams;
class V_VertexHelper;
class V_TerrainTextureChannel;
class V_TerrainTextureCoordinateSet;
class V_VertexBlockReader;

inline constexpr uint32_t V_TERRAIN_NUM_SHADOW_COLORS = 64;
// Texture coordinate sets the passes can name in all, and the most a vertex layout streams.
inline constexpr uint32_t V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS = 16;
inline constexpr uint32_t V_TERRAIN_MAX_STREAMED_COORDINATE_SETS = 8;
// Position and normal, the layout of every sub-quad-tree's static vertex buffer.
inline constexpr uint32_t V_TERRAIN_STATIC_VERTEX_FORMAT = 0x12;
// One dynamic texture-coordinate buffer per draw pass, for the first eight passes.
inline constexpr uint32_t V_TERRAIN_MAX_DYNAMIC_BUFFERS = 8;
// Per vertex of a dynamic buffer: three (u, v) pairs.
inline constexpr uint32_t V_TERRAIN_DYNAMIC_VERTEX_FORMAT = 0x300;
inline constexpr uint32_t V_TERRAIN_DYNAMIC_VERTEX_STRIDE = 24;
// The section of the level file written now.
inline constexpr uint32_t V_TERRAIN_SECTION_VERSION = 105;

// The coordinate lookups of every coordinate set, which the level data describes after a level is loaded.
class V_TerrainCoordinateLookupInit
{
public:
    uint32_t m_NumTextureCoordinateSets = 0;
    const V_TerrainCoordinateLookupData* m_pLookupDataStructs = nullptr;
};
inline constexpr uint32_t V_TERRAIN_NUM_COMPOSITION_KEYS = 256;
// Far beyond any level; it keeps a terrain read from a file within memory.
inline constexpr uint32_t V_TERRAIN_MAX_TILES = 4096;
inline constexpr uint32_t V_TERRAIN_MAX_SUB_QUAD_TREES = 1024;

// The tile under a world position, for the grids of cells that ride on a terrain: a point before the origin is in
// the first row or column; past the far edge the index runs on, for the grid to clamp. (0, 0) without a terrain.
void V_GetTerrainTileAt(const V_Terrain* pTerrain, float x, float y, uint32_t& tileX, uint32_t& tileY);

class V_Terrain
{
public:
    V_Terrain();
    ~V_Terrain();
    V_Terrain(const V_Terrain&) = delete;
    V_Terrain& operator=(const V_Terrain&) = delete;

    // Releases everything the terrain owns and puts every member back to its empty default.
    void Kill();
    // Makes the terrain from the parameters: grid, channels, coordinate sets, composition, quad trees, pass
    // materials and buffers. False on a parameter that cannot make a terrain or a failed allocation.
    bool Init(const V_TerrainInitParams& initParams);

    // The level file's terrain section. Writing marks in the coordinate sets which leaves draw fewer passes;
    // reading replaces the whole terrain and rebuilds everything derived. False on any failure; a terrain that
    // failed to read is left partly filled for the caller to discard. A vertex block packed beforehand (by
    // PackVertexBlock, which only reads the vertices and so may run on another thread) is written in place of
    // packing it here; an empty one fails the write.
    bool WriteToFile(V_File& file, const std::vector<uint8_t>* pPackedVertexBlock = nullptr);
    std::vector<uint8_t> PackVertexBlock() const;
    // The stored words of every vertex that PackVertexBlock packs, unpacked.
    std::vector<uint8_t> GetVertexRecords() const;
    bool ReadFromFile(V_File& file);
    // ReadFromFile in two steps, so that the vertex blocks of several terrains explode side by side while the caller
    // reads on: the section (after it the grid's size is known, but not its vertices), then the build, which waits
    // for the vertices. A read that fails waits for its explode before it returns; Kill drops a read not yet built.
    bool ReadFromFileUnbuilt(V_File& file);
    bool BuildAfterRead();
    bool IsBuildPending() const { return m_BuildPending; }

    // --- Set-up steps shared by creation and loading -------------------------------------------------------------
    // Kill, then a grid of default vertices with its planes and normals: false for a resolution or extent that is
    // not above 0, or a grid larger than V_TERRAIN_MAX_TILES on a side.
    bool InitGrid(float gridResolution, float worldWidth, float worldDepth, const V_Vector& origin);
    bool InitTextureChannels(const V_TerrainInitParams& initParams);
    bool InitTextureCoordinateSets(const V_TerrainInitParams& initParams);
    // The leaf size (from the channels and the limits) and the quad trees over the grid, with every leaf's
    // textures. False for a layout the trees cannot hold: square sub-quad-trees of the leaf size times a power of
    // two (at least 2), whole leaves over the terrain, at most 65,536 vertices to a sub-quad-tree and
    // V_TERRAIN_MAX_SUB_QUAD_TREES to the terrain.
    bool InitQuadTrees(uint32_t numTilesAcrossPerSubQuadTree, uint32_t numTilesDeepPerSubQuadTree,
                       uint32_t maxTilesAcrossPerLeafNode, uint32_t maxTilesDeepPerLeafNode);
    void ComputeLeafNodeSize();
    bool BuildShadowColorMap();
    // The vertex layout, declaration and per-pass texture-coordinate buffers of the drawing, then every
    // sub-quad-tree's static buffers, made anew and filled whole from the vertices.
    void CreateBuffers();
    // As CreateBuffers for the current passes, but static buffers the sub-quad-trees hold are kept and only take
    // the noted vertex changes: for set-up steps that change the passes after the terrain was built.
    void CreatePassBuffers();
    // The coordinate sets' lookup tables from the level data, then the pass buffers and every leaf's lookups.
    void InitTextureCoordinateLookups(const V_TerrainCoordinateLookupInit& initStruct);
    // The terrain set by name and resource ID, its composition types read from the terrain-set archive.
    void SetTerrainSet(const V_String& name, uint32_t ID);

    // --- Static buffers of the sub-quad-trees (all, a list, or the visible ones) -------------------------------
    void FillStaticBuffers();
    void FillStaticBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateStaticDiffuseBuffers();
    void UpdateStaticDiffuseBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateVisibleStaticDiffuseBuffers();
    void UpdateStaticSpecularBuffers();
    void UpdateStaticSpecularBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateVisibleStaticSpecularBuffers();
    const V_VertexHelper* GetStaticVertexHelper() const { return m_pStaticVertexHelper; }
    HVVERTEXDECLARATION GetVertexDeclaration() const { return m_hVertexDeclaration; }
    HVVERTEXBUFFER GetDynamicTextureCoordinateBuffer(uint32_t passIndex) const;
    uint32_t GetBufferMemory() const { return m_BufferMemory; }

    // --- Grid geometry ------------------------------------------------------------------------------------------
    float GetGridResolution() const { return m_GridResolution; }
    float GetInvGridResolution() const { return m_InvGridResolution; }
    float GetWorldWidth() const { return m_WorldWidth; }
    float GetWorldDepth() const { return m_WorldDepth; }
    const V_Vector& GetOrigin() const { return m_Origin; }
    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    uint32_t GetNumVertsAcross() const { return m_NumVertsAcross; }
    uint32_t GetNumVertsDeep() const { return m_NumVertsDeep; }
    bool IsEmpty() const { return m_pTerrainVertices == nullptr; }

    // World to grid; all truncate toward zero and clamp as their comments say.
    // Offsets before the origin count as 0; at most the last vertex.
    void GetVertexIndicesAt(float x, float y, uint32_t& column, uint32_t& row) const;
    uint32_t GetVertexIndexAt(float x, float y, uint32_t& index) const;
    // As GetVertexIndicesAt, at most the last tile.
    void GetTileAt(float x, float y, uint32_t& column, uint32_t& row) const;
    // The nearest vertex.
    void GetClosestVertexIndices(uint32_t& column, uint32_t& row, float x, float y) const;
    void GetClosestVertexIndex(float x, float y, uint32_t& index) const;
    // Corner P00 of the tile, the tile clamped to the grid first.
    void GetTilePosition(uint32_t column, uint32_t row, float& x, float& y) const;

    // --- Height and normal queries ------------------------------------------------------------------------------
    // The surface under the point; before the origin the offset counts as 0, past the far edges the last triangle
    // is extended.
    float GetHeightAt(float x, float y) const;
    void GetNormalAt(float x, float y, V_Vector& normal) const;
    // 0, with the normal untouched, for a point a tile or more outside the grid.
    float GetHeightAndNormalAt(float x, float y, V_Vector& normal) const;
    float GetNearestVertexHeight(float x, float y) const;
    float GetVertexHeight(uint32_t vertIndex) const;
    float GetVertexHeight(uint32_t tileX, uint32_t tileY) const;
    void GetVertexPosition(uint32_t vertexIndex, V_Vector& position) const;
    void GetVertexPosition(uint32_t tileX, uint32_t tileY, V_Vector& position) const;
    void GetVertexPositionAt(float x, float y, V_Vector& position) const;
    void GetVertexNormal(uint32_t vertIndex, V_Vector& normal) const;
    // Clamped to the last tile, so the last vertex row and column are not reached.
    void GetVertexNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const;
    void GetVertexNormalAt(float x, float y, V_Vector& normal) const;
    void GetUpperRightTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const;
    void GetLowerLeftTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const;
    // The specular alpha bilinearly across the tile, into the colour's alpha byte.
    void GetInterpolatedSpecularAlpha(float x, float y, V_Color& color) const;

    // --- Per-vertex accessors: index, (column, row) and world forms ---------------------------------------------
    // Heights are stored relative to the base height (the origin's z).
    // Inline, as a brush step sets thousands.
    void SetVertexHeight(uint32_t vertIndex, float height)
    {
        if (FindVertex(vertIndex))
            StoreVertexHeight(vertIndex % m_NumVertsAcross, vertIndex / m_NumVertsAcross, vertIndex, height);
    }
    void SetVertexHeight(uint32_t tileX, uint32_t tileY, float height)
    {
        if (FindVertex(tileX, tileY))
            StoreVertexHeight(tileX, tileY, tileY * m_NumVertsAcross + tileX, height);
    }
    // The heights of count vertices along a row from (column, row), noted as one change: a brush step writes its
    // footprint a row at a time. A run that leaves the grid is written vertex by vertex through the single setter.
    void SetVertexHeightRun(uint32_t column, uint32_t row, uint32_t count, const float* pHeights)
    {
        if (count == 0)
            return;
        if (row >= m_NumVertsDeep || column >= m_NumVertsAcross || count > m_NumVertsAcross - column ||
            !m_pTerrainVertices)
        {
            for (uint32_t k = 0; k < count; ++k)
                SetVertexHeight(column + k, row, pHeights[k]);
            return;
        }
        const uint32_t first = row * m_NumVertsAcross + column;
        V_TerrainVertex* const pVertices = m_pTerrainVertices + first;
        V_TerrainVertexShape* const pShapes = m_pVertexShapes + first;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float height = pHeights[k];
            pVertices[k].m_Height = height;
            pShapes[k].m_Height = height;
        }
        m_ChangedVertices.Add(column, row, column + count - 1, row);
        m_StaleSphereVertices.Add(column, row, column + count - 1, row);
    }
    void SetVertexHeightAt(float x, float y, float height);
    void GetDiffuseColor(uint32_t vertexIndex, V_Color& color) const;
    void GetDiffuseColor(uint32_t tileX, uint32_t tileY, V_Color& color) const;
    void GetDiffuseColorAt(float x, float y, V_Color& color) const;
    void SetDiffuseColor(uint32_t vertexIndex, const V_Color& color);
    void SetDiffuseColor(uint32_t tileX, uint32_t tileY, const V_Color& color);
    void SetDiffuseColorAt(float x, float y, const V_Color& color);
    float GetDiffuseAlpha(uint32_t vertexIndex) const;
    float GetDiffuseAlpha(uint32_t tileX, uint32_t tileY) const;
    float GetDiffuseAlphaAt(float x, float y) const;
    // Clamped to [0, 1]; red, green and blue are kept.
    void SetDiffuseAlpha(uint32_t vertexIndex, float alpha);
    void SetDiffuseAlpha(uint32_t tileX, uint32_t tileY, float alpha);
    void SetDiffuseAlphaAt(float x, float y, float alpha);
    void GetSpecularColor(uint32_t vertexIndex, V_Color& color) const;
    void GetSpecularColor(uint32_t tileX, uint32_t tileY, V_Color& color) const;
    void GetSpecularColorAt(float x, float y, V_Color& color) const;
    void SetSpecularColor(uint32_t vertexIndex, const V_Color& color);
    void SetSpecularColor(uint32_t tileX, uint32_t tileY, const V_Color& color);
    void SetSpecularColorAt(float x, float y, const V_Color& color);
    void SetVertexFlags(uint32_t tileX, uint32_t tileY, uint32_t flags);
    void SetVertexFlagsAt(float x, float y, uint32_t flags);
    // The application flags of the vertex at the tile's lower-left corner.
    uint32_t GetNearestVertex(float x, float y) const;
    void SetApplicationFlags(uint32_t tileX, uint32_t tileY, uint32_t flags);
    void SetApplicationFlagsAt(float x, float y, uint32_t flags);
    // The application word of a vertex by (column, row) or index; 0, after the assertion, outside the grid.
    uint32_t GetVertexAppFlagsAt(uint32_t tileX, uint32_t tileY) const;
    uint32_t GetVertexAppFlags(uint32_t vertexIndex) const;
    V_TerrainVertex* GetVertex(uint32_t vertexIndex);
    // For writers of the application word alone, which nothing drawn reads: nothing is noted, so the buffers and
    // bounds stay as they are.
    V_TerrainVertex* GetVertexForApplicationFlags(uint32_t vertexIndex) { return FindVertex(vertexIndex); }
    // Inline, as brushes read every vertex they cover and its neighbours.
    const V_TerrainVertex* GetVertex(uint32_t vertexIndex) const { return FindVertex(vertexIndex); }
    // Copies the stored fields and the derived ones: height, colours, normal, both planes, both flag words.
    void SetVertex(uint32_t vertexIndex, const V_TerrainVertex* pVertex);

    // Shadow values (bits 16 to 21 of the flags word) as floats. The (column, row) forms clamp to the last tile.
    float GetShadowValue(uint32_t tileX, uint32_t tileY) const;
    float GetShadowValueAt(float x, float y) const;
    float GetShadowValue(uint32_t vertIndex) const;
    // Clamped to [0, 63] and truncated; the other flag bits are kept.
    void SetShadowValue(uint32_t tileX, uint32_t tileY, float value);
    void SetShadowValueAt(float x, float y, float value);
    void SetShadowValue(uint32_t vertIndex, float value);
    void ClearShadowValues();

    // --- Surface rebuilds and shadows -----------------------------------------------------------------------------
    // Both triangle planes of every vertex, then every vertex normal.
    void RebuildSurface();
    // The planes of the first list's vertices, then the normals of the second's: the vertices an edit made stale.
    void RebuildSurface(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices);
    void RebuildSurface(const std::vector<uint32_t>& planeVertices, const std::vector<uint32_t>& normalVertices);
    void SetShadowColor(const V_Color& color);
    const V_Color& GetShadowColor() const { return m_ShadowColor; }
    const V_Color* GetShadowColorMap() const { return m_pShadowColorMap; }
    bool GetUseShadowColorMap() const { return m_UseShadowColorMap != 0; }
    // Bakes the shadow values into the diffuse colours (the values stay).
    void ApplyShadowColorMap();

    // --- Intersections -------------------------------------------------------------------------------------------
    // The segment must be vertical; its ends are inside.
    bool IntersectVerticalLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    // The first triangle hit walking the tiles under the segment from its start.
    bool IntersectLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal = nullptr) const;
    // The segment of 1,000 units along a unit direction.
    bool IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                      V_Vector* pNormal = nullptr) const;
    // The first triangle closer to the centre than the radius; the hit is its point nearest the centre.
    bool IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal = nullptr) const;

    // --- Quad trees and visibility ------------------------------------------------------------------------------
    V_TerrainSuperQuadTree& GetSuperQuadTree() { return m_SuperQuadTree; }
    uint32_t GetNumSubQuadTreesAcross() const { return m_SuperQuadTree.GetNumSubQuadTreesAcross(); }
    uint32_t GetNumSubQuadTreesDeep() const { return m_SuperQuadTree.GetNumSubQuadTreesDeep(); }
    uint32_t GetNumSubQuadTrees() const { return m_SuperQuadTree.GetNumSubQuadTrees(); }
    uint32_t GetNumLeafNodes() const { return m_SuperQuadTree.GetNumLeafNodes(); }
    V_TerrainSubQuadTree* GetSubQuadTree(uint32_t i, uint32_t j) { return m_SuperQuadTree.GetSubQuadTree(i, j); }
    uint32_t GetNumTilesAcrossPerSubQuadTree() const { return m_NumTilesAcrossPerSubQuadTree; }
    uint32_t GetNumTilesDeepPerSubQuadTree() const { return m_NumTilesDeepPerSubQuadTree; }
    uint32_t GetNumTilesAcrossPerLeafNode() const { return m_NumTilesAcrossPerSubQuadTreeLeafNode; }
    uint32_t GetNumTilesDeepPerLeafNode() const { return m_NumTilesDeepPerSubQuadTreeLeafNode; }
    uint32_t GetNumVertsPerLeafNode() const { return m_NumVertsPerLeafNode; }
    uint32_t GetNumIndicesPerLeafNode() const { return m_NumIndicesPerLeafNode; }
    uint32_t GetNumVertsPerSubQuadTree() const { return m_NumVertsPerSubQuadTree; }
    uint32_t GetNumIndicesPerSubQuadTree() const { return m_NumIndicesPerSubQuadTree; }
    // The leaf node that holds the tile, or null outside the grid.
    V_TerrainSubQuadTreeLeafNode* GetLeafNodeAt(uint32_t column, uint32_t row);
    // Walks the quad trees against the rasterizer's view frustum, or another: the visible leaf nodes (sorted by
    // texture), the visible sub-quad-trees and the tile rectangle they cover.
    void UpdateVisibility();
    void UpdateVisibility(const V_Frustum& frustum);
    // Listed and sorted on the first call after a walk: the drawing of the ground reads the sub-quad-trees' own
    // lists, and an edit may walk many times before anything reads this one.
    V_PointerList<V_TerrainSubQuadTreeLeafNode>& GetVisibleLeafNodes();
    V_PointerList<V_TerrainSubQuadTree>& GetVisibleSubQuadTrees() { return m_VisibleSubQuadTrees; }
    uint32_t GetMinVisibleTileX() const { return m_MinVisibleTileX; }
    uint32_t GetMinVisibleTileY() const { return m_MinVisibleTileY; }
    uint32_t GetMaxVisibleTileX() const { return m_MaxVisibleTileX; }
    uint32_t GetMaxVisibleTileY() const { return m_MaxVisibleTileY; }
    bool IsVisible() const { return m_IsVisible != 0; }
    // Debug drawing: a red wire sphere around every visible leaf node while m_ShowLeafNodeSpheres is set.
    void DrawLeafNodeSpheres();
    void SetShowLeafNodeSpheres(bool show) { m_ShowLeafNodeSpheres = show ? 1 : 0; }
    void SetShowQuadTree(bool show) { m_ShowQuadTree = show ? 1 : 0; }
    // Debug drawing over the visible leaf nodes, lifted a little off the ground: their outlines while m_ShowQuadTree
    // is set (yellow, the sub-quad-trees' borders red), and when asked the vertex grid (white) and a short line along
    // each vertex normal (blue).
    void DrawDebugLines(bool grid, bool normals);
    bool GetShowQuadTree() const { return m_ShowQuadTree != 0; }
    void SetVisible(bool visible) { m_IsVisible = visible ? 1 : 0; }
    // Each leaf node fetches its textures again.
    void RefreshLeafNodeTextures();
    // Newly laid out leaves fetch their textures only when one is first asked for (or all are refreshed): a level's
    // editor gives the channels and stages their textures after the load and then refreshes every leaf.
    void BringLeafTexturesUpToDate()
    {
        if (m_LeafTexturesPending)
            RefreshLeafNodeTextures();
    }
    bool AreLeafTexturesPending() const { return m_LeafTexturesPending; }
    // The sub-quad-trees of the list recompute the spheres of their leaves whose heights were written since (the
    // super quad tree keeps its own until UpdateSuperQuadTreeBounds, which recomputes every one); both then update
    // the visibility. The list's form walks only its own trees again unless the view has moved since the last walk:
    // an edit under a brush refreshes a few trees of a terrain whose visible leaves may number tens of thousands.
    void UpdateBoundingSpheres(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateBoundingSpheres(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, const V_Frustum& frustum);
    void UpdateSuperQuadTreeBounds();
    void SetLeafNodeSinglePass(uint32_t column, uint32_t row);
    void SetLeafNodeSinglePassAt(float x, float y);

    // --- Drawing (V_TerrainDraw.cpp) -------------------------------------------------------------------------------
    // The visible leaf nodes from the static buffers, with the third pass record's material (passes change only the
    // texture coordinates); through the lit drawer while lit drawing is on.
    void Draw();
    // Lit drawing with the caller's light limit and callbacks; on only when the drawer could start.
    bool InitLitLeafNodeDrawer(uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                               V_DeactivateAllLightsFunc pDeactivateAllLightsFunc,
                               V_ActivateLightsFunc pActivateLightsFunc);
    void ShutdownLitLeafNodeDrawer();
    bool IsLitLeafNodeDrawerReady() const { return m_IsLitLeafNodeDrawerReady != 0; }
    V_TerrainLitLeafNodeDrawer& GetLitLeafNodeDrawer() { return m_LitLeafNodeDrawer; }
    // Draw calls of the last Draw.
    uint32_t GetDrawCallCounter() const { return m_DrawCallCounter; }
    // What the drawers share: the stream set filled for a sub-quad-tree (with its leaves' texture coordinates of
    // every pass, stream 3 on the first pass), stream 3 moved to a pass (false for a pass without a buffer), one
    // leaf node's passes, the leaf nodes of a list pass by pass with the runs of adjacent index ranges merged, and
    // one counted draw of an index range of a sub-quad-tree that reads only the vertices from firstVertex up to
    // endVertex.
    V_StreamSet* GetStreamSet() { return &m_StreamSet; }
    void FillStreamSet(V_TerrainSubQuadTree* pSubQuadTree);
    bool SetPassStream(uint32_t passIndex);
    void DrawLeafNodePasses(V_TerrainSubQuadTreeLeafNode* pLeafNode);
    void DrawLeafNodeRuns(V_PointerList<V_TerrainSubQuadTreeLeafNode>& leafNodes);
    void DrawIndexRange(V_TerrainSubQuadTree* pSubQuadTree, uint32_t firstIndex, uint32_t numTriangles,
                        uint32_t firstVertex, uint32_t endVertex);

    // --- Draw passes ---------------------------------------------------------------------------------------------
    uint32_t GetNumDrawPasses() const { return m_NumDrawPasses; }
    // At most V_TERRAIN_MAX_DRAW_PASSES.
    void SetNumDrawPasses(uint32_t numPasses);
    const V_TerrainDrawPass& GetDrawPassRecord(uint32_t passIndex) const { return m_pDrawPasses[passIndex]; }
    HVMATERIAL GetDrawPass(uint32_t passIndex) const;
    // The pass's material; null (after its assertion) for a pass without one.
    V_Material* GetDrawPassMaterial(uint32_t passIndex) const;
    uint32_t GetNumStages(uint32_t passIndex) const;
    uint32_t GetStageTextureChannel(uint32_t passIndex, uint32_t textureStage) const;
    uint32_t GetStageTexCoordSet(uint32_t passIndex, uint32_t textureStage) const;
    void SetNumStages(uint32_t passIndex, uint32_t numStages);
    // V_MAX_ULONG passes the checks but leaves the stage as it was.
    void SetStageTextureChannel(uint32_t passIndex, uint32_t textureStage, uint32_t textureChannelIndex);
    void SetStageTexCoordSet(uint32_t passIndex, uint32_t textureStage, uint32_t texCoordSetIndex);

    // --- Texture channels -----------------------------------------------------------------------------------------
    uint32_t GetNumTextureChannels() const { return m_NumTextureChannels; }
    uint32_t GetNumNonCommonTextureChannels() const { return m_NumNonCommonTextureChannels; }
    V_TerrainTextureChannel* GetTextureChannel(uint32_t textureChannelIndex);
    uint32_t GetNumTilesAcrossPerTexture(uint32_t textureChannelIndex) const;
    uint32_t GetNumTilesDeepPerTexture(uint32_t textureChannelIndex) const;
    bool IsChannelCommonToEntireTerrain(uint32_t textureChannelIndex) const;
    HVTEXTURE GetChannelTextureAt(uint32_t textureChannelIndex, uint32_t x, uint32_t y) const;
    int32_t GetChannelTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const;
    int32_t GetChannelTextureIDAtPosition(uint32_t textureChannelIndex, float x, float y) const;
    void SetChannelEnabled(uint32_t textureChannelIndex, bool enabled);
    void SetChannelTextureID(uint32_t textureChannelIndex, int32_t textureID);
    void SetChannelTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, int32_t textureID);
    void SetChannelTextureIDAtPosition(uint32_t textureChannelIndex, float x, float y, int32_t textureID);
    void SetChannelTexture(uint32_t textureChannelIndex, HVTEXTURE hTexture);
    void SetChannelTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture);
    void SetChannelTextureAtPosition(uint32_t textureChannelIndex, float x, float y, HVTEXTURE hTexture);
    void SetChannelTilesPerTexture(uint32_t textureChannelIndex, uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SwapTextureChannels(uint32_t sourceTextureChannelIndex, uint32_t targetTextureChannelIndex);

    // --- Texture coordinate sets --------------------------------------------------------------------------------
    // The distinct coordinate sets the passes use, in order of first use, the first of them (up to the active
    // count, at least one) given stream positions, and the dynamic vertex format that streams them.
    void CollectActiveTextureCoordinateSets();
    uint32_t GetNumActiveTextureCoordinateSets() const { return m_NumActiveTextureCoordinateSets; }
    void SetNumActiveTextureCoordinateSets(uint32_t numSets) { m_NumActiveTextureCoordinateSets = numSets; }
    uint32_t GetNumDistinctTextureCoordinateSets() const { return m_NumDistinctTextureCoordinateSets; }
    uint32_t GetDistinctTextureCoordinateSet(uint32_t position) const;
    // The set fed at a stream position, or null for a free position.
    V_TerrainTextureCoordinateSet* GetStreamedTextureCoordinateSet(uint32_t position) const;
    uint32_t GetDynamicVertexFormat() const { return m_DynamicVertexFormat; }
    uint32_t GetStaticVertexFormat() const { return m_StaticVertexFormat; }
    // Every leaf's texture-coordinate lookups invalid, or looked up afresh (all sub-quad-trees or a list).
    void ResetTextureCoordinateLookups();
    void UpdateTextureCoordinateLookups();
    void UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    // The list's form for the leaves over tiles whose patch offsets or pass counts SetTextureOffsets and
    // SetLeafNodeSinglePass wrote since their lookups were made: what a brush's texture painting changes. Other
    // writers of coordinate sets or pass counts need one of the whole forms.
    void RefreshTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    uint32_t GetNumTextureCoordinateSets() const { return m_NumTextureCoordinateSets; }
    V_TerrainTextureCoordinateSet* GetTextureCoordinateSet(uint32_t texCoordSetIndex);
    uint32_t GetTexCoordSetTilesAcross(uint32_t texCoordSetIndex) const;
    uint32_t GetTexCoordSetTilesDeep(uint32_t texCoordSetIndex) const;
    uint32_t GetNumTextureCoordinates(uint32_t texCoordSetIndex) const;
    float GetTexCoordU(uint32_t vertX, uint32_t vertY, uint32_t texCoordSetIndex) const;
    float GetTexCoordV(uint32_t vertX, uint32_t vertY, uint32_t texCoordSetIndex) const;
    void GetTextureOffsets(uint32_t texCoordSetIndex, uint32_t column, uint32_t row, float& u, float& v) const;
    void GetTextureOffsetsAt(uint32_t texCoordSetIndex, float x, float y, float& u, float& v) const;
    void ResetTextureCoordinateSets();
    void ResetTextureCoordinateSet(uint32_t texCoordSetIndex);
    void SetTextureCoordinateRange(uint32_t texCoordSetIndex, float startU, float startV, float endU, float endV);
    void SetTextureCoordinateSetTiles(uint32_t texCoordSetIndex, uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetTextureCoordinateU(uint32_t texCoordSetIndex, uint32_t vertX, uint32_t vertY, float value);
    void SetTextureCoordinateV(uint32_t texCoordSetIndex, uint32_t vertX, uint32_t vertY, float value);
    // Also raises the passes the leaf at the tile draws to the last pass that uses the set.
    void SetTextureOffsets(uint32_t texCoordSetIndex, uint32_t column, uint32_t row, float u, float v);
    void SetTextureOffsetsAtPosition(uint32_t texCoordSetIndex, float x, float y, float u, float v);

    // --- Composition ---------------------------------------------------------------------------------------------
    V_TerrainCompositionChannel& GetCompositionChannel() { return m_CompositionChannel; }
    uint32_t GetNumTilesAcrossPerComposition() const;
    uint32_t GetNumTilesDeepPerComposition() const;
    void SetComposition(uint32_t column, uint32_t row, uint8_t value);
    void SetCompositionAt(float x, float y, uint8_t value);
    // The value of the composition type whose key the channel holds at the point; 0 when the terrain set has no
    // type with that key.
    uint32_t GetCompositionTypeValueAt(float x, float y) const;
    // The terrain set's composition types, each found by its key.
    void CopyCompositionTypes(const V_TerrainInitParams& initParams);
    // Another terrain set by its parameters: ID, name and composition types.
    void SetTerrainSet(const V_TerrainInitParams& initParams);
    V_CopyList<V_TerrainCompositionType>& GetCompositionTypes() { return m_CompositionTypes; }
    const V_String& GetTerrainSetName() const { return m_TerrainSetName; }
    uint32_t GetTerrainSetID() const { return m_TerrainSetID; }
    // The level's terrain layer (0 top, 1 bottom), which the level stores when it creates the terrain.
    uint32_t GetLayerIndex() const { return m_LayerIndex; }
    void SetLayerIndex(uint32_t layerIndex) { m_LayerIndex = layerIndex; }

private:
    friend class V_TerrainSubQuadTree;
    friend class V_TerrainSuperQuadTree;

    // Kill, then the grid and its default vertices, without planes: creation and loading rebuild them later. With a
    // file, the vertices come from its vertex block, whose head is checked here; the block is left exploding
    // (m_pPendingVertexBlock) and BuildAfterRead allocates the vertices once it has exploded whole.
    bool AllocateGrid(float gridResolution, float worldWidth, float worldDepth, const V_Vector& origin,
                      V_File* pVertexBlock = nullptr);
    // Default vertices, each with the stored words of its record when records (V_TERRAIN_VERTEX_RECORD_SIZE bytes a
    // vertex) are given.
    void AllocateVertices(const uint8_t* pRecords = nullptr);
    void FreeBuffers();
    bool CreatePassMaterials(uint32_t firstPass);
    bool IsSoundQuadTreeLayout() const;
    void MarkPassesToDraw();
    void RestorePassesToDraw();
    void FinishLoad();
    // With shapesGood the compact copy of heights and normals is known to match every vertex record (the surface was
    // just rebuilt whole), so the static fill does not write it again.
    void MakeBuffers(bool remakeStaticBuffers, bool shapesGood = false);
    void LoadCompositionTypes();
    void TableCompositionTypes();
    bool ReadSection(V_File& file, uint32_t version);
    bool ReadTextureChannels(V_File& file);
    bool ReadTextureCoordinateSets(V_File& file);
    bool ReadLegacyTextures(V_File& file, uint32_t version);
    bool ReadPasses(V_File& file);
    bool ReadCompositionTypes(V_File& file);
    bool WritePasses(V_File& file) const;
    // The vertex at an index or at (column, row); null, after the assertion, outside the grid.
    V_TerrainVertex* FindVertex(uint32_t vertexIndex) const;
    V_TerrainVertex* FindVertex(uint32_t tileX, uint32_t tileY) const;
    // Fills of the static buffers rewrite only what changed since the last: every writer of vertex records notes
    // what it writes, as heights and normals (the position stream), colours and shadows (the colour streams) or
    // holes (which change the index runs and need whole fills).
    enum class VertexChange
    {
        Shape,
        Colors,
        Holes
    };
    void StoreVertexHeight(uint32_t column, uint32_t row, uint32_t vertexIndex, float height)
    {
        m_pTerrainVertices[vertexIndex].m_Height = height;
        m_pVertexShapes[vertexIndex].m_Height = height;
        NoteVertexChanged(column, row, VertexChange::Shape);
    }
    // FindVertex for a writer, noting the vertex.
    V_TerrainVertex* ChangeVertex(uint32_t vertexIndex, VertexChange change);
    V_TerrainVertex* ChangeVertex(uint32_t tileX, uint32_t tileY, VertexChange change);
    void NoteVertexChanged(uint32_t column, uint32_t row, VertexChange change)
    {
        (change == VertexChange::Shape    ? m_ChangedVertices
         : change == VertexChange::Colors ? m_ChangedColors
                                          : m_ChangedHoles)
            .Add(column, row, column, row);
        // Shape and whole-vertex writes may move a height, which the leaves' spheres follow.
        if (change != VertexChange::Colors)
            m_StaleSphereVertices.Add(column, row, column, row);
        // Only the setters of heights and normals keep the compact copy; other writers may have moved a height.
        if (change == VertexChange::Holes)
            m_UnsyncedShapes.Add(column, row, column, row);
    }
    // The compact copy made good where writers other than the setters reached the records, before the sphere and
    // surface refreshes of an edit read heights from it.
    void SyncVertexShapes();
    void NoteAllVerticesChanged();
    // Hands the notes to the sub-quad-trees that hold the vertices, before one fills its buffers.
    void DistributeVertexChanges();
    // Hands the notes of moved heights, or of changed lookups, to the sub-quad-trees that hold the vertices or
    // tiles, before one refreshes its spheres or lookups.
    void DistributeSphereChanges();
    void DistributeLookupChanges();
    void HandOutChanges(V_TerrainVertexRect& changed, void (V_TerrainSubQuadTree::*note)(const V_TerrainVertexRect&));
    // The tiles whose patch offsets or pass count changed, for the lookups of their leaves.
    void NoteLookupsChanged(const V_TerrainVertexRect& tiles)
    {
        m_StaleLookupTiles.Add(tiles.x0, tiles.y0, tiles.x1, tiles.y1);
    }
    // visit(tree) for each sub-quad-tree holding a vertex of the rectangle.
    template <typename Visit> void ForEachSubQuadTreeHolding(const V_TerrainVertexRect& vertices, Visit visit);
    V_TerrainVertex& VertexAt(uint32_t column, uint32_t row)
    {
        return m_pTerrainVertices[row * m_NumVertsAcross + column];
    }
    const V_TerrainVertex& VertexAt(uint32_t column, uint32_t row) const
    {
        return m_pTerrainVertices[row * m_NumVertsAcross + column];
    }
    // World x or y to a column or row by truncation, unclamped (a point before the origin wraps out of range).
    uint32_t ToColumn(float x) const;
    uint32_t ToRow(float y) const;
    float GetWorldHeight(uint32_t column, uint32_t row) const { return VertexAt(column, row).m_Height + m_Origin.z; }
    V_TerrainGridSurface GetGridSurface() const;
    // The grid surface reading heights from the compact copy, for rebuilds after SyncVertexShapes.
    V_TerrainGridSurface GetShapeHeightSurface() const;
    V_TerrainGridShape GetGridShape() const;
    bool IntersectTile(const V_Segment& segment, uint32_t column, uint32_t row, bool lowerLeftFirst, V_Vector& hit,
                       V_Vector* pNormal) const;
    bool CheckTextureChannel(uint32_t textureChannelIndex) const;
    bool CheckTextureCoordinateSet(uint32_t texCoordSetIndex) const;
    void FreeTextureChannels();
    void FreeTextureCoordinateSets();

    // Empties the visible leaves' list and their walk order.
    void ClearVisibleLeafNodes();

    V_PointerList<V_TerrainSubQuadTreeLeafNode> m_VisibleLeafNodes;
    // The visible leaves in the order of the last walk; the list above is made from them when it is asked for.
    std::vector<V_TerrainSubQuadTreeLeafNode*> m_VisibleLeafWalk;
    bool m_VisibleLeafNodesListed = true;
    // The planes of the frustum the visible lists were last made for; none before the first walk.
    bool m_HasVisibilityFrustum = false;
    V_Plane m_VisibilityPlanes[V_FRUSTUM_PLANE_TOTAL];
    uint8_t m_IsVisible = 1;
    uint8_t m_SpecularChanged = 0;
    float m_GridResolution = 0.0f;
    float m_InvGridResolution = 0.0f;
    float m_WorldWidth = 0.0f;
    float m_WorldDepth = 0.0f;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint32_t m_NumVertsAcross = 0;
    uint32_t m_NumVertsDeep = 0;
    uint32_t m_NumTilesAcrossPerSubQuadTree = 0;
    uint32_t m_NumTilesDeepPerSubQuadTree = 0;
    V_Vector m_Origin;
    uint32_t m_NumTextureChannels = 0;
    uint32_t m_NumNonCommonTextureChannels = 0;
    V_TerrainTextureChannel* m_pTextureChannels = nullptr;
    uint32_t m_NumTextureCoordinateSets = 0;
    V_TerrainTextureCoordinateSet* m_pTextureCoordinateSets = nullptr;
    V_TerrainCompositionChannel m_CompositionChannel;
    V_String m_TerrainSetName;
    uint32_t m_TerrainSetID = V_MAX_ULONG;
    V_CopyList<V_TerrainCompositionType> m_CompositionTypes;
    V_CopyList<V_TerrainCompositionType>::Node* m_CompositionTypeTable[V_TERRAIN_NUM_COMPOSITION_KEYS] = {};
    V_Color m_ShadowColor;
    uint8_t m_UseShadowColorMap = 1;
    V_TerrainSuperQuadTree m_SuperQuadTree;
    uint32_t m_NumTilesAcrossPerSubQuadTreeLeafNode = 0;
    uint32_t m_NumTilesDeepPerSubQuadTreeLeafNode = 0;
    uint32_t m_NumVertsAcrossPerLeafNode = 0;
    uint32_t m_NumVertsDeepPerLeafNode = 0;
    uint32_t m_NumVertsPerLeafNode = 0;
    uint32_t m_NumIndicesPerLeafNode = 0;
    uint32_t m_NumVertsPerSubQuadTree = 0;
    uint32_t m_NumIndicesPerSubQuadTree = 0;
    uint32_t m_MaxTilesAcrossPerLeafNode = V_MAX_ULONG;
    uint32_t m_MaxTilesDeepPerLeafNode = V_MAX_ULONG;
    uint32_t m_NumActiveTextureCoordinateSets = 0;
    V_PointerList<V_TerrainSubQuadTree> m_VisibleSubQuadTrees;
    V_TerrainDrawPass m_pDrawPasses[V_TERRAIN_MAX_DRAW_PASSES];
    uint32_t m_NumDrawPasses = 0;
    uint32_t m_ActiveTextureCoordinateSets[V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS] = {};
    uint32_t m_NumDistinctTextureCoordinateSets = 0;
    uint32_t m_TextureCoordinateSetStreams[V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS] = {};
    uint32_t m_StaticVertexFormat = 0;
    uint32_t m_DynamicVertexFormat = 0;
    V_VertexHelper* m_pStaticVertexHelper = nullptr;
    HVVERTEXDECLARATION m_hVertexDeclaration = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hDynamicTextureCoordinateBuffers[V_TERRAIN_MAX_DYNAMIC_BUFFERS] = {};
    uint32_t* m_pBaseTextureChannelVertexX = nullptr;
    uint32_t* m_pBaseTextureChannelVertexY = nullptr;
    uint32_t* m_pTextureIndex = nullptr;
    uint32_t m_BufferMemory = 0;
    uint32_t m_StaticBufferMemory = 0;
    V_TerrainDrawCall* m_pDrawCalls = nullptr;
    V_TerrainLitLeafNodeDrawer m_LitLeafNodeDrawer;
    V_StreamSet m_StreamSet;
    uint8_t m_IsLitLeafNodeDrawerReady = 0;
    uint32_t m_DrawCallCounter = 0;
    float m_LowestVertexHeight = 0.0f;
    float m_HighestVertexHeight = 0.0f;
    uint32_t m_MinVisibleTileX = V_MAX_ULONG;
    uint32_t m_MinVisibleTileY = V_MAX_ULONG;
    uint32_t m_MaxVisibleTileX = 0;
    uint32_t m_MaxVisibleTileY = 0;
    V_TerrainVertex* m_pTerrainVertices = nullptr;
    // Height and normal of each record again, for the partial fills of the position stream and for what an edit
    // refreshes (leaf spheres, planes), which so read 16 bytes a vertex, not 112. The height setters and the normal
    // rebuilds write both; writes that reach the records by other ways (through a vertex pointer, a whole vertex)
    // are noted as holes and made good by SyncVertexShapes, or by the whole fill their note brings.
    V_TerrainVertexShape* m_pVertexShapes = nullptr;
    // Vertices written since the copy above was last made good, by writers that do not keep it.
    V_TerrainVertexRect m_UnsyncedShapes;
    // The vertex block of a section read but not yet built, exploding on its own thread.
    V_OwnedPtr<V_VertexBlockReader> m_pPendingVertexBlock;
    bool m_BuildPending = false;
    // The leaves were laid out and have not fetched their textures since.
    bool m_LeafTexturesPending = false;
    // Vertices changed since the sub-quad-trees last heard of it: heights and normals, colours, holes.
    V_TerrainVertexRect m_ChangedVertices;
    V_TerrainVertexRect m_ChangedColors;
    V_TerrainVertexRect m_ChangedHoles;
    // Vertices whose heights may have moved since the sub-quad-trees last heard of it, for their spheres; tiles
    // whose texture-coordinate lookups may have changed, for their leaves'.
    V_TerrainVertexRect m_StaleSphereVertices;
    V_TerrainVertexRect m_StaleLookupTiles;
    uint32_t m_LayerIndex = 0;
    V_Color* m_pShadowColorMap = nullptr;
    uint8_t m_ShowQuadTree = 0;
    uint8_t m_ShowLeafNodeSpheres = 0;
};

inline V_TerrainVertex* V_Terrain::FindVertex(uint32_t vertexIndex) const
{
    V_ASSERT(m_pTerrainVertices);
    V_ASSERT(vertexIndex < m_NumVertsAcross * m_NumVertsDeep);
    if (!m_pTerrainVertices || vertexIndex >= m_NumVertsAcross * m_NumVertsDeep)
        return nullptr;
    return &m_pTerrainVertices[vertexIndex];
}

inline V_TerrainVertex* V_Terrain::FindVertex(uint32_t tileX, uint32_t tileY) const
{
    V_ASSERT(m_pTerrainVertices);
    V_ASSERT(tileX < m_NumVertsAcross);
    V_ASSERT(tileY < m_NumVertsDeep);
    if (!m_pTerrainVertices || tileX >= m_NumVertsAcross || tileY >= m_NumVertsDeep)
        return nullptr;
    return &m_pTerrainVertices[tileY * m_NumVertsAcross + tileX];
}
