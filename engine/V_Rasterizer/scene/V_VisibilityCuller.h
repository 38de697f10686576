#pragma once
// Finds, every frame, the cullable objects the current view can see. A square grid of cells over the map files each
// registered object in the cell that holds the centre of its world bounds; a quad tree of bounding spheres above
// the grid, recomputed lazily where its content changed, lets a query skip what lies outside the view frustum and
// accept whole subtrees that lie inside it.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_CullableObject;

// One node of the quad tree below the root.
struct V_VisibilityCullerNode
{
    V_Vector m_Centre;
    float m_Radius = 0.0f;
    // The node's own position in the tree array.
    int32_t m_Index = 0;
    // No object below the node. Kept apart from the radius: objects of zero size make a sphere of radius 0 that is
    // still seen.
    bool m_IsEmpty = true;
};

// What the last query did, for tuning.
struct V_VisibilityCullerStatistics
{
    uint32_t m_NodesTested = 0;
    uint32_t m_NodesInside = 0;
    uint32_t m_NodesPartlyInside = 0;
    uint32_t m_ObjectsTested = 0;
    uint32_t m_ObjectsRejected = 0;
    uint32_t m_LeavesAccepted = 0;
};

class V_VisibilityCuller
{
public:
    V_VisibilityCuller();
    ~V_VisibilityCuller();
    V_VisibilityCuller(const V_VisibilityCuller&) = delete;
    V_VisibilityCuller& operator=(const V_VisibilityCuller&) = delete;

    // A grid of 2^levels cells per side over the map; objects registered before must be added again.
    void Init(float mapWidth, float mapHeight, uint32_t numQuadTreeLevels);
    void Kill();
    void Reset();
    bool IsInitialised() const { return m_IsInitialised; }

    // The cell of a point; points off the map fall into the border cells.
    uint32_t GetGridIndex(const V_Vector& point) const;
    void AddObject(V_CullableObject* pObject);
    void UpdateObject(V_CullableObject* pObject);
    void DetachObject(V_CullableObject* pObject);
    void AddObjectToNode(V_CullableObject* pObject, uint32_t gridIndex);
    void RemoveObject(uint32_t gridIndex, V_CullableObject* pObject);
    void MarkNodeDirty(uint32_t nodeIndex);
    // Recomputes the spheres of the nodes whose content changed, and of their parents where they grew or moved.
    // With keepShrinkingLocal a node whose new sphere fits in its old one stops the change there.
    void UpdateDirtyNodes(bool keepShrinkingLocal);
    // Calls AddToVisibleList for every registered object in view, in tree order, most recently added first.
    void FindVisibleObjects();
    // A debugging aid: wire spheres of the tree's visible nodes, white where wholly inside the view, red where partly,
    // down to the leaves or the first node wholly inside.
    void DrawTree();

    uint32_t GetGridWidth() const { return m_GridWidth; }
    uint32_t GetGridHeight() const { return m_GridHeight; }
    uint32_t GetNumGridNodes() const { return m_NumGridNodes; }
    uint32_t GetNumTreeNodes() const { return m_NumTreeNodes; }
    uint32_t GetFirstLeafNode() const { return m_FirstLeafNode; }
    const V_VisibilityCullerNode* GetTreeNode(uint32_t nodeIndex) const;
    uint32_t GetLeafOfGridNode(uint32_t gridIndex) const { return m_pGridToTree[gridIndex]; }
    const V_VisibilityCullerStatistics& GetStatistics() const { return m_Statistics; }

private:
    struct CellRange
    {
        uint32_t minX;
        uint32_t maxX;
        uint32_t minY;
        uint32_t maxY;
    };

    bool CheckObject(const V_CullableObject* pObject, bool inThisCuller) const;
    uint32_t MarkObjectCell(const V_CullableObject* pObject);
    void BuildTree();
    void BuildNode(CellRange* pRanges, uint32_t treeIndex);
    bool RecomputeNode(V_VisibilityCullerNode& node, bool keepShrinkingLocal);
    void ComputeLeaf(uint32_t nodeIndex, V_Vector& centre, float& radius, bool& isEmpty) const;
    void ComputeInner(uint32_t nodeIndex, V_Vector& centre, float& radius, bool& isEmpty) const;
    void VisitNode(uint32_t nodeIndex);
    void AddCellObjects(uint32_t gridIndex);
    void DrawNode(uint32_t nodeIndex);
    // Every listed object forgets its registration, so that none keeps pointing at lists that are gone.
    void ReleaseObjects();

    float m_GridNodeWidth = 0.0f;
    float m_GridNodeHeight = 0.0f;
    uint32_t m_GridWidth = 0;
    uint32_t m_GridHeight = 0;
    uint32_t m_NumGridNodes = 0;
    uint32_t m_NumTreeNodes = 0;
    uint32_t m_NumDirtyWords = 0;
    uint32_t m_FirstLeafNode = 0;
    V_CullableObject** m_ppGridObjects = nullptr;
    V_VisibilityCullerNode* m_pTree = nullptr;
    uint16_t* m_pGridToTree = nullptr;
    uint16_t* m_pTreeToGrid = nullptr;
    uint32_t* m_pDirtyBits = nullptr;
    bool m_IsInitialised = false;
    V_PointerList<V_VisibilityCullerNode> m_DirtyNodes;
    V_VisibilityCullerStatistics m_Statistics;
};
