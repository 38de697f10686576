#pragma once
// A block of the terrain's tiles culled as one complete quad tree whose bottom nodes hold its leaf nodes; it owns
// the static buffers its leaf nodes draw from.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/V_QuadTreeLayout.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <cstdint>
#include <vector>

class V_Frustum;
class V_Terrain;
class V_VertexHelper;

// A node sphere drawn as a wire sphere at its centre, in the colour of its depth, or grey when the view frustum
// rejects it (fullyInside skips the test); false for a rejected sphere.
bool V_DrawQuadTreeSphere(const V_Vector& centre, float radius, bool& fullyInside, uint32_t depth);
// Every node sphere of a layout so drawn; bottom(item, fullyInside) goes on below a bottom node that was drawn.
template <typename Bottom> void V_DrawQuadTreeSpheres(const V_QuadTreeLayout& layout, bool fullyInside, Bottom bottom)
{
    layout.Walk(
        fullyInside,
        [&](uint32_t nodeIndex, uint32_t depth, bool& inside)
        { return V_DrawQuadTreeSphere(layout.GetSphereCenter(nodeIndex), layout.GetSphereRadius(nodeIndex), inside, depth); },
        bottom);
}

class V_TerrainSubQuadTree
{
public:
    V_TerrainSubQuadTree();
    ~V_TerrainSubQuadTree();
    V_TerrainSubQuadTree(const V_TerrainSubQuadTree&) = delete;
    V_TerrainSubQuadTree& operator=(const V_TerrainSubQuadTree&) = delete;

    void Reset();
    // Init allocates the tree over its tiles; LayOutLeaves then makes and places the leaves (touching nothing but the
    // tree, so trees may be laid out side by side), before the spheres are computed.
    void Init(V_Terrain* pTerrain, uint32_t firstTileX, uint32_t firstTileY, uint32_t numTilesAcross,
              uint32_t numTilesDeep);
    void LayOutLeaves();
    // Every leaf's sphere and the nodes above; RefreshBoundingSpheres recomputes only the leaves that hold a vertex
    // whose height changed since (the terrain notes them), with the same result, reading the terrain's compact
    // copy of the heights (the terrain makes it good as it hands out its notes).
    void UpdateBoundingSpheres();
    void RefreshBoundingSpheres();
    // The whole computation once after the layout, the refresh after that.
    void BringBoundingSpheresUpToDate();
    void NoteSpheresStale(const V_TerrainVertexRect& vertices)
    {
        m_StaleSphereVertices.Add(vertices.x0, vertices.y0, vertices.x1, vertices.y1);
    }
    // The vertices of the rectangle of moved heights the next refresh reads round, as a measure of its work.
    uint64_t GetNumStaleSphereVertices() const
    {
        const V_TerrainVertexRect& stale = m_StaleSphereVertices;
        return stale.IsEmpty() ? 0 : uint64_t(stale.x1 - stale.x0 + 1) * (stale.y1 - stale.y0 + 1);
    }

    // Queries by a tile relative to the tree's first tile.
    uint32_t GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const;
    void GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre, float& radius) const;
    void UpdateLeafNodeTextures(uint32_t relativeTileX, uint32_t relativeTileY);
    void UpdateAllLeafNodeTextures();

    // Lists the leaf nodes the frustum sees, in walk order and sorted by texture, and the tiles they cover. Trees
    // list side by side once each has room for all its leaves (ReserveVisibleLeafNodes, on the memory manager's
    // thread).
    void UpdateVisibility(const V_Frustum& frustum, bool fullyInside);
    void ReserveVisibleLeafNodes() { m_VisibleLeafNodes.Reserve(m_NumLeafNodesAssigned); }
    // Before a visibility pass: no leaf listed and the tree not visited.
    void ResetVisibility();
    // The walk again with the tree's new spheres, the last pass's verdict on the tree as a whole (the super quad
    // tree's) standing; true when it lists other leaves than before, which are then listed as UpdateVisibility
    // lists them.
    bool RewalkVisibility(const V_Frustum& frustum);
    // The listed leaves in walk order, and the tiles they cover (an empty range when none).
    const std::vector<V_TerrainSubQuadTreeLeafNode*>& GetWalkedLeafNodes() const { return m_WalkedLeafNodes; }
    const V_TerrainTileRange& GetVisibleTiles() const { return m_VisibleTiles; }
    // The node spheres as wire spheres, coloured by depth (grey where the view frustum rejects one).
    void DrawBoundingSpheres(bool fullyInside);

    // The four static buffers (positions and normals, diffuse and specular colours, indices), made and filled;
    // refilled after edits; the colour streams alone after colour edits.
    void CreateStaticBuffers();
    void FillStaticBuffers();
    // CreateStaticBuffers for every tree of a terrain: the buffers are made and locked here, the trees' fills run
    // side by side, and the buffers are unlocked here (only this thread may use the device).
    // syncShapes: the fills make the terrain's compact copy of heights and normals good on the way.
    static void CreateStaticBuffers(V_TerrainSubQuadTree* pSubQuadTrees, uint32_t numSubQuadTrees,
                                    bool syncShapes = true);
    // FillStaticBuffers of each listed tree of one terrain. The trees whose fill rewrites the heights and normals of
    // changed leaves alone (a brush step's) have their ranges locked here, written side by side and unlocked here;
    // the others fill one after another.
    static void FillListedStaticBuffers(V_TerrainSubQuadTree* const* ppSubQuadTrees, uint32_t numSubQuadTrees);
    // What changed since the buffers were last filled, so that the next fill rewrites only the leaves that hold it:
    // the heights and normals or the colours of vertices in columns and rows first to last, or something (holes)
    // that needs a whole fill.
    void NoteVerticesChanged(const V_TerrainVertexRect& vertices)
    {
        m_ChangedVertices.Add(vertices.x0, vertices.y0, vertices.x1, vertices.y1);
    }
    void NoteColorsChanged(const V_TerrainVertexRect& vertices)
    {
        m_ChangedColors.Add(vertices.x0, vertices.y0, vertices.x1, vertices.y1);
    }
    void NoteBuffersStale() { m_BuffersCurrent = false; }
    void UpdateStaticDiffuseBuffer();
    void UpdateStaticSpecularBuffer();
    // The terrain's per-pass texture-coordinate buffers for this tree's visible leaf nodes, just before they draw.
    void UpdateDynamicTextureCoordinates();
    HVVERTEXBUFFER GetStaticVertexBuffer() const { return m_hStaticVertexBuffer; }
    bool HasStaticBuffers() const
    {
        return m_hStaticVertexBuffer != V_INVALID_HANDLE && m_hStaticDiffuseBuffer != V_INVALID_HANDLE &&
               m_hStaticSpecularBuffer != V_INVALID_HANDLE && m_hStaticIndexBuffer != V_INVALID_HANDLE;
    }
    HVVERTEXBUFFER GetStaticDiffuseBuffer() const { return m_hStaticDiffuseBuffer; }
    HVVERTEXBUFFER GetStaticSpecularBuffer() const { return m_hStaticSpecularBuffer; }
    HVINDEXBUFFER GetStaticIndexBuffer() const { return m_hStaticIndexBuffer; }

    // Texture-coordinate lookups of the leaf nodes: every byte invalid, or each leaf's first vertex looked up in
    // the coordinate sets of the passes it draws.
    void ResetTextureCoordinateLookups();
    void UpdateTextureCoordinateLookups();
    // ResetTextureCoordinateLookups and UpdateTextureCoordinateLookups together.
    void RemakeTextureCoordinateLookups();
    // UpdateTextureCoordinateLookups for the leaves over tiles whose patch offsets or pass counts the terrain's
    // setters wrote since (the terrain notes them), with the same result.
    void RefreshTextureCoordinateLookups();
    void NoteLookupsStale(const V_TerrainVertexRect& tiles)
    {
        m_StaleLookupTiles.Add(tiles.x0, tiles.y0, tiles.x1, tiles.y1);
    }
    uint32_t GetMaxPassesToDraw() const { return m_MaxPassesToDraw; }

    V_Terrain* GetTerrain() const { return m_pTerrain; }
    uint32_t GetFirstTileX() const { return m_FirstTileX; }
    uint32_t GetFirstTileY() const { return m_FirstTileY; }
    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    uint32_t GetNumLeafNodesAcross() const { return m_NumLeafNodesAcross; }
    uint32_t GetNumLeafNodesDeep() const { return m_NumLeafNodesDeep; }
    uint32_t GetNumTotalNodes() const { return m_Layout.GetNumTotalNodes(); }
    uint32_t GetNumLeafNodes() const { return m_Layout.GetNumBottomNodes(); }
    uint32_t GetNumLeafNodesInGrid() const { return m_NumLeafNodesInGrid; }
    uint32_t GetNumLeafNodesAssigned() const { return m_NumLeafNodesAssigned; }
    uint32_t GetFirstLeafLevelNode() const { return m_Layout.GetFirstBottomNode(); }
    const V_QuadTreeNode& GetNode(uint32_t nodeIndex) const { return m_Layout.GetNode(nodeIndex); }
    V_TerrainSubQuadTreeLeafNode* GetLeafNode(uint32_t leafNodeIndex) { return &m_pLeafNodes[leafNodeIndex]; }
    const V_Vector& GetNodeSphereCenter(uint32_t nodeIndex) const { return m_Layout.GetSphereCenter(nodeIndex); }
    float GetNodeSphereRadius(uint32_t nodeIndex) const { return m_Layout.GetSphereRadius(nodeIndex); }
    const V_Vector& GetBoundingSphereCenter() const { return m_BoundingSphereCenter; }
    float GetBoundingSphereRadius() const { return m_BoundingSphereRadius; }
    V_PointerList<V_TerrainSubQuadTreeLeafNode>& GetVisibleLeafNodes() { return m_VisibleLeafNodes; }

private:
    // Whether the leaf's tiles, or its vertices with farEdge, meet a rectangle of the terrain's columns and rows.
    bool LeafMeets(const V_TerrainSubQuadTreeLeafNode& leaf, const V_TerrainVertexRect& rect, bool farEdge) const;
    // The lookups of the leaves for which stale(leaf) holds; with clearRest, every byte of theirs the update does not
    // write is made invalid too.
    template <typename Stale> void UpdateTextureCoordinateLookupsOf(Stale stale, bool clearRest = false);
    void ComputeLeafSphere(uint32_t leafNodeIndex, V_Vector& centre, float& radius);
    // ComputeLeafSphere of each listed leaf, the leaves of the usual sizes four or eight at a time from the terrain's
    // compact copy of the heights, which must be good.
    void ComputeLeafSpheresOf(const uint32_t* pLeaves, uint32_t count, V_Vector* pCentres, float* pRadii);
    // The bottom node laid out over a relative tile.
    uint32_t FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const;
    // The cell of the leaf grid over a relative tile: the layout lays its leaves on a grid of leaf-sized cells, so
    // a cell names its leaf without a walk down the layout (texture painting asks once per tile).
    size_t LeafCell(uint32_t relativeTileX, uint32_t relativeTileY) const
    {
        return static_cast<size_t>(relativeTileY / m_NumTilesDeepPerLeafNode) * m_NumLeafNodesAcross +
               relativeTileX / m_NumTilesAcrossPerLeafNode;
    }
    // The lists made again from the leaves of a walk, in its order.
    void ListWalkedLeafNodes(const std::vector<uint32_t>& leafNodeIndices);
    void DestroyStaticBuffers();
    // The four buffers made, unfilled; false when one could not be.
    bool MakeStaticBuffers();
    // A whole fill into the locked buffers; with ownVertexShapes, the terrain's copies of heights and normals are made
    // good only for the vertices no other tree's whole fill reaches (so fills of several trees may run at once);
    // without syncShapes, for none.
    struct StaticBufferData
    {
        uint8_t* pVertices;
        uint8_t* pDiffuse;
        uint8_t* pSpecular;
        uint8_t* pIndices;
    };
    void FillWholeStaticBuffers(const StaticBufferData& data, bool ownVertexShapes, bool syncShapes = true);
    void FillChangedLeaves(const V_VertexHelper& staticVertexHelper);
    // The cells of the leaf grid whose leaves' vertices (clamped to the terrain as they read them) meet a rectangle
    // of changed vertices, both ends included, and the range of buffer vertices their leaves hold; false when no
    // filled leaf does.
    struct ChangedCells
    {
        uint32_t x0, y0, x1, y1;
        uint32_t firstVertex, numVertices;
    };
    bool FindChangedCells(const V_TerrainVertexRect& changed, ChangedCells& cells) const;
    // Calls row(buffer vertex, index of the terrain row's first vertex, first column) for each row of each leaf in
    // the cells, the row clamped to the terrain as the leaves read it (the columns are the caller's to clamp).
    template <typename Row> void ForEachChangedLeafRow(const ChangedCells& cells, Row row) const;
    // z and the normal of every vertex of the leaves in the cells into a position stream whose normal follows the
    // position; pData is where buffer vertex 0 would be.
    void WriteShapes(const ChangedCells& cells, uint8_t* pData, uint32_t stride) const;
    // Calls write(leaf, vertex number, terrain vertex, its column and row, its row and column in the leaf) for every
    // vertex of every leaf in buffer order, within the count the buffers were made for.
    template <typename Write> void ForEachBufferVertex(Write write);

    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_FirstTileX = 0;
    uint32_t m_FirstTileY = 0;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint32_t m_NumTilesAcrossPerLeafNode = 0;
    uint32_t m_NumTilesDeepPerLeafNode = 0;
    uint32_t m_NumLeafNodesAcross = 0;
    uint32_t m_NumLeafNodesDeep = 0;
    uint32_t m_NumVertsPerLeaf = 0;
    float m_InvTilesAcrossPerLeafNode = 0.0f;
    float m_InvTilesDeepPerLeafNode = 0.0f;
    uint32_t m_NumLeafNodesInGrid = 0;
    uint32_t m_NumLeafNodesAssigned = 0;
    V_QuadTreeLayout m_Layout;
    float m_BoundingSphereRadius = 0.0f;
    V_Vector m_BoundingSphereCenter;
    V_TerrainSubQuadTreeLeafNode* m_pLeafNodes = nullptr;
    // Init leaves the leaves' storage for LayOutLeaves to make them in.
    bool m_LeavesUnmade = false;
    V_Vector* m_pTempBoundingInfoVectors = nullptr;
    uint32_t m_MaxPassesToDraw = 0;
    HVVERTEXBUFFER m_hStaticVertexBuffer = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hStaticDiffuseBuffer = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hStaticSpecularBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hStaticIndexBuffer = V_INVALID_HANDLE;
    V_PointerList<V_TerrainSubQuadTreeLeafNode> m_VisibleLeafNodes;
    // What the last visibility pass made of the tree: visited, fully inside the frustum, the leaves it listed in
    // walk order (by index and as leaves) and the tiles they cover; a scratch walk to compare with.
    bool m_IsVisited = false;
    bool m_IsFullyInside = false;
    std::vector<uint32_t> m_WalkedLeafIndices;
    std::vector<V_TerrainSubQuadTreeLeafNode*> m_WalkedLeafNodes;
    std::vector<uint32_t> m_RewalkedLeafIndices;
    V_TerrainTileRange m_VisibleTiles{V_MAX_ULONG, V_MAX_ULONG, 0, 0};
    // The leaf over each cell of the leaf grid, row by row; V_MAX_ULONG where none lies.
    std::vector<uint32_t> m_LeafAtCell;
    // The relative tiles the laid-out leaves span, their far edges included: a whole fill stages those vertices.
    V_TerrainVertexRect m_LeafTiles;

    // The buffers hold a whole fill of the first leaves made on the device of that serial; the first buffer vertex
    // of the leaf in each cell of the leaf grid (row by row, V_MAX_ULONG where no leaf was filled), so that an edit
    // finds its leaves without visiting the leaf nodes; the terrain vertices whose heights and normals, or colours,
    // changed since.
    bool m_BuffersCurrent = false;
    uint32_t m_BuffersDeviceSerial = 0;
    std::vector<uint32_t> m_LeafCellFirstVertex;
    V_TerrainVertexRect m_ChangedVertices;
    V_TerrainVertexRect m_ChangedColors;
    // The terrain vertices whose heights changed since the spheres were last computed, and the tiles whose lookups
    // may have since the lookups were.
    V_TerrainVertexRect m_StaleSphereVertices;
    V_TerrainVertexRect m_StaleLookupTiles;
    // Every leaf's sphere was computed since the leaves were laid out.
    bool m_HasSpheres = false;
};
