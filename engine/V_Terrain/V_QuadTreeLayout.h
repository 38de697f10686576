#pragma once
// The node layout that every quad tree of the ground shares: one complete tree in one array (roots 0 to 3, the
// children of node i at 4i + 4 to 4i + 7: low x and low y, high x and low y, low x and high y, high x and high y),
// laid over a range of cells, a bounding sphere per node merged from the bottom up, and the walk that the
// visibility pass and the debug drawing take. The bottom nodes hold the index of an item the owner keeps (a leaf
// node, a sub-quad-tree) or are empty.

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

// Node flags of every quad-tree level.
inline constexpr uint8_t V_TERRAIN_SUBQUADTREE_NON_LEAF_NODE = 1;
inline constexpr uint8_t V_TERRAIN_SUBQUADTREE_EMPTY_NODE = 2;

struct V_QuadTreeNode
{
    uint32_t m_ItemIndex = V_MAX_ULONG;
    uint8_t m_NodeFlags = 0;
};

// The cell range [x0, x1) × [y0, y1) a node covers.
struct V_TerrainTileRange
{
    uint32_t x0, y0, x1, y1;
    // The four quadrants in child order.
    V_TerrainTileRange Quadrant(uint32_t child) const;
};

// The sphere around four sibling spheres, merged as the trees do: 0 with 1, 2 with 3, then the two results.
void V_MergeQuadSpheres(const V_Vector* pCentres, const float* pRadii, V_Vector& centre, float& radius);
// V_MergeQuadSpheres of the children (4n + 4 to 4n + 7) into each listed node n of a tree's sphere arrays, four nodes
// at a time, to the bit as one node at a time gives it; no listed node may be another's child.
void V_MergeChildSpheres(const uint32_t* pNodes, uint32_t count, V_Vector* pCentres, float* pRadii);

class V_QuadTreeLayout
{
public:
    V_QuadTreeLayout() = default;
    ~V_QuadTreeLayout() { Reset(); }
    V_QuadTreeLayout(const V_QuadTreeLayout&) = delete;
    V_QuadTreeLayout& operator=(const V_QuadTreeLayout&) = delete;

    void Reset();
    // As many levels as give the bottom at least minBottomNodes nodes (at least one level of four); the nodes and
    // spheres start cleared.
    void Allocate(uint32_t minBottomNodes, const char16_t* sourceFile);
    // The tree over a grid of items (the sub-quad-trees of a super tree), item x + y × across in the bottom node of
    // cell (x, y); the bottom level is square.
    void LayOutGrid(uint32_t across, uint32_t deep, const char16_t* sourceFile);
    // Lays the nodes over whole: a bottom node takes item(its range), V_MAX_ULONG leaving it empty.
    template <typename Item> void LayOut(const V_TerrainTileRange& whole, Item item);
    // The tree over a block of tiles cut into leaf nodes: the bottom nodes whose first tile lies within the block's
    // first numTilesAcross × numTilesDeep tiles take leaf numbers in layout order, each announced as
    // init(leaf, first tile x, first tile y) relative to the block; the others stay empty. Returns the leaves
    // numbered.
    template <typename Init>
    uint32_t LayOutLeaves(const V_TerrainTileRange& whole, uint32_t numTilesAcross, uint32_t numTilesDeep, Init init)
    {
        uint32_t numLeaves = 0;
        LayOut(whole,
               [&](const V_TerrainTileRange& range)
               {
                   if (range.x0 >= whole.x0 + numTilesAcross || range.y0 >= whole.y0 + numTilesDeep)
                       return V_MAX_ULONG;
                   init(numLeaves, range.x0 - whole.x0, range.y0 - whole.y0);
                   return numLeaves++;
               });
        return numLeaves;
    }
    // Every node's sphere from the bottom up; bottomSphere(node, item, centre, radius) gives those of the bottom
    // nodes with an item. A child without a sphere takes part as a point at the world origin. The whole tree's
    // sphere is the four roots' merged.
    template <typename BottomSphere> void ComputeSpheres(BottomSphere bottomSphere, V_Vector& centre, float& radius)
    {
        ClearSpheres();
        RefreshSpheres([](uint32_t) { return true; }, bottomSphere, centre, radius);
    }
    // ComputeSpheres with the bottom items' spheres asked for all at once, as RefreshSpheresOf asks for them.
    template <typename BottomSpheres> void ComputeSpheresOf(BottomSpheres bottomSpheres, V_Vector& centre, float& radius)
    {
        ClearSpheres();
        RefreshSpheresOf([](const V_TerrainTileRange&) { return true; }, [](const V_TerrainTileRange&) { return false; },
                         [](uint32_t) { return true; }, bottomSpheres, centre, radius);
    }
    // ComputeSpheres after a change that reached only the bottom items isStale(item) names: the other bottom nodes
    // keep their spheres and only the nodes above a stale one are merged again; as merging is deterministic, the
    // result is a whole computation's.
    template <typename IsStale, typename BottomSphere>
    void RefreshSpheres(IsStale isStale, BottomSphere bottomSphere, V_Vector& centre, float& radius)
    {
        RefreshSpheresOf(
            [](const V_TerrainTileRange&) { return true; }, [](const V_TerrainTileRange&) { return false; }, isStale,
            [&](const uint32_t* pNodes, const uint32_t* pItems, uint32_t count, V_Vector* pCentres, float* pRadii)
            {
                for (uint32_t i = 0; i < count; ++i)
                    bottomSphere(pNodes[i], pItems[i], pCentres[i], pRadii[i]);
            },
            centre, radius);
    }
    // RefreshSpheres that passes by the subtrees whose cell range mayHoldStale(range) rules out, lists without a
    // look at each the bottom nodes of a subtree whose range allStale(range) says is stale throughout (every item
    // under it would pass both tests), and asks for the stale items' spheres all at once:
    // bottomSpheres(nodes, items, count, centres, radii) gives item i's sphere (of bottom node i) in centres[i] and
    // radii[i], the items listed in layout order.
    template <typename MayHoldStale, typename AllStale, typename IsStale, typename BottomSpheres>
    void RefreshSpheresOf(MayHoldStale mayHoldStale, AllStale allStale, IsStale isStale, BottomSpheres bottomSpheres,
                          V_Vector& centre, float& radius);
    // The bottom node over a cell of the whole range.
    uint32_t FindBottomNode(uint32_t x, uint32_t y) const;
    // The walk from the roots, past empty nodes and nodes without a sphere: enter(node, depth, fullyInside) says
    // whether to go on below a node (it may set fullyInside for the subtree), bottom(item, fullyInside) takes the
    // items reached.
    template <typename Enter, typename Bottom> void Walk(bool fullyInside, Enter enter, Bottom bottom) const;
    // The walk of the visibility pass: bottom(item, fullyInside) for the items whose spheres the frustum reaches; a
    // node wholly inside passes its whole subtree without more tests.
    template <typename Bottom> void VisitVisible(const V_Frustum& frustum, bool fullyInside, Bottom bottom) const
    {
        Walk(
            fullyInside,
            [&](uint32_t nodeIndex, uint32_t, bool& inside)
            { return inside || frustum.TestSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], inside); },
            bottom);
    }

    bool IsAllocated() const { return m_pNodes != nullptr; }
    uint32_t GetNumTotalNodes() const { return m_NumTotalNodes; }
    uint32_t GetNumBottomNodes() const { return m_NumBottomNodes; }
    uint32_t GetNumBottomNodesAcross() const { return m_NumBottomNodesAcross; }
    uint32_t GetFirstBottomNode() const { return m_FirstBottomNode; }
    const V_QuadTreeNode& GetNode(uint32_t nodeIndex) const { return m_pNodes[nodeIndex]; }
    const V_Vector& GetSphereCenter(uint32_t nodeIndex) const { return m_pSphereCenters[nodeIndex]; }
    float GetSphereRadius(uint32_t nodeIndex) const { return m_pSphereRadii[nodeIndex]; }

private:
    template <typename Item> void LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range, Item& item);
    void ClearSpheres();
    // Lists the stale bottom nodes under a node (with their items), and the empty ones that lose a sphere (which
    // no refresh ever gives them).
    template <typename MayHoldStale, typename AllStale, typename IsStale>
    void ListStaleNodes(uint32_t nodeIndex, const V_TerrainTileRange& range, MayHoldStale& mayHoldStale,
                        AllStale& allStale, IsStale& isStale);
    // Lists a bottom node as stale, or an empty one that loses a sphere.
    void ListBottomNode(uint32_t nodeIndex, bool stale);
    // The nodes above the listed bottom nodes merged again, a level at a time from the bottom up.
    void MergeAboveListedNodes();
    template <typename Enter, typename Bottom>
    void WalkNode(uint32_t nodeIndex, uint32_t depth, bool fullyInside, Enter& enter, Bottom& bottom) const;
    bool IsSkipped(uint32_t nodeIndex) const
    {
        return (m_pNodes[nodeIndex].m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) ||
               m_pSphereRadii[nodeIndex] == 0.0f;
    }

    V_TerrainTileRange m_Whole{0, 0, 0, 0};
    uint32_t m_NumTotalNodes = 0;
    uint32_t m_NumBottomNodes = 0;
    uint32_t m_NumBottomNodesAcross = 0;
    uint32_t m_FirstBottomNode = 0;
    V_QuadTreeNode* m_pNodes = nullptr;
    V_Vector* m_pSphereCenters = nullptr;
    float* m_pSphereRadii = nullptr;
    // A refresh's changed bottom nodes in layout order, the stale ones' items and spheres, and the nodes of two
    // levels to merge; kept for their storage.
    std::vector<uint32_t> m_ChangedNodes;
    std::vector<uint32_t> m_StaleNodes;
    std::vector<uint32_t> m_StaleItems;
    std::vector<V_Vector> m_StaleCentres;
    std::vector<float> m_StaleRadii;
    std::vector<uint32_t> m_NodesToMerge;
    std::vector<uint32_t> m_ParentNodes;
};

template <typename Item> void V_QuadTreeLayout::LayOut(const V_TerrainTileRange& whole, Item item)
{
    m_Whole = whole;
    for (uint32_t root = 0; m_pNodes && root < 4; ++root)
        LayOutNode(root, whole.Quadrant(root), item);
}

template <typename Item>
void V_QuadTreeLayout::LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range, Item& item)
{
    V_QuadTreeNode& node = m_pNodes[nodeIndex];
    node.m_ItemIndex = V_MAX_ULONG;
    if (nodeIndex < m_FirstBottomNode)
    {
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_NON_LEAF_NODE;
        for (uint32_t child = 0; child < 4; ++child)
            LayOutNode(4 * nodeIndex + 4 + child, range.Quadrant(child), item);
        return;
    }
    node.m_ItemIndex = item(range);
    node.m_NodeFlags = node.m_ItemIndex == V_MAX_ULONG ? V_TERRAIN_SUBQUADTREE_EMPTY_NODE : 0;
}

template <typename MayHoldStale, typename AllStale, typename IsStale, typename BottomSpheres>
void V_QuadTreeLayout::RefreshSpheresOf(MayHoldStale mayHoldStale, AllStale allStale, IsStale isStale,
                                        BottomSpheres bottomSpheres, V_Vector& centre, float& radius)
{
    if (!m_pNodes)
        return;
    m_ChangedNodes.clear();
    m_StaleNodes.clear();
    m_StaleItems.clear();
    for (uint32_t root = 0; root < 4; ++root)
        ListStaleNodes(root, m_Whole.Quadrant(root), mayHoldStale, allStale, isStale);
    const uint32_t count = static_cast<uint32_t>(m_StaleNodes.size());
    m_StaleCentres.resize(count);
    m_StaleRadii.resize(count);
    if (count > 0)
        bottomSpheres(m_StaleNodes.data(), m_StaleItems.data(), count, m_StaleCentres.data(), m_StaleRadii.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        m_pSphereCenters[m_StaleNodes[i]] = m_StaleCentres[i];
        m_pSphereRadii[m_StaleNodes[i]] = m_StaleRadii[i];
    }
    MergeAboveListedNodes();
    V_MergeQuadSpheres(m_pSphereCenters, m_pSphereRadii, centre, radius);
}

template <typename MayHoldStale, typename AllStale, typename IsStale>
void V_QuadTreeLayout::ListStaleNodes(uint32_t nodeIndex, const V_TerrainTileRange& range, MayHoldStale& mayHoldStale,
                                      AllStale& allStale, IsStale& isStale)
{
    const V_QuadTreeNode& node = m_pNodes[nodeIndex];
    if (node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
    {
        ListBottomNode(nodeIndex, false);
        return;
    }
    if (!mayHoldStale(range))
        return;
    if (nodeIndex >= m_FirstBottomNode)
    {
        if (isStale(node.m_ItemIndex))
            ListBottomNode(nodeIndex, true);
        return;
    }
    // A node's bottom nodes are consecutive, in the order the walk would list them: a brush's stale rectangle holds
    // whole subtrees, whose hundreds of leaves are so listed without a walk.
    if (allStale(range))
    {
        uint32_t first = nodeIndex, last = nodeIndex;
        while (first < m_FirstBottomNode)
            first = 4 * first + 4, last = 4 * last + 7;
        for (uint32_t bottom = first; bottom <= last; ++bottom)
            ListBottomNode(bottom, true);
        return;
    }
    for (uint32_t child = 0; child < 4; ++child)
        ListStaleNodes(4 * nodeIndex + 4 + child, range.Quadrant(child), mayHoldStale, allStale, isStale);
}

inline void V_QuadTreeLayout::ListBottomNode(uint32_t nodeIndex, bool stale)
{
    const V_QuadTreeNode& node = m_pNodes[nodeIndex];
    // An empty node takes part in its parent's merge as a point at the world origin.
    if (node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
    {
        V_Vector& nodeCentre = m_pSphereCenters[nodeIndex];
        float& nodeRadius = m_pSphereRadii[nodeIndex];
        if (nodeRadius != 0.0f || nodeCentre.x != 0.0f || nodeCentre.y != 0.0f || nodeCentre.z != 0.0f)
            m_ChangedNodes.push_back(nodeIndex);
        nodeCentre.Clear();
        nodeRadius = 0.0f;
        return;
    }
    if (stale)
    {
        m_ChangedNodes.push_back(nodeIndex);
        m_StaleNodes.push_back(nodeIndex);
        m_StaleItems.push_back(node.m_ItemIndex);
    }
}

template <typename Enter, typename Bottom>
void V_QuadTreeLayout::Walk(bool fullyInside, Enter enter, Bottom bottom) const
{
    for (uint32_t root = 0; m_pNodes && root < 4; ++root)
        WalkNode(root, 0, fullyInside, enter, bottom);
}

template <typename Enter, typename Bottom>
void V_QuadTreeLayout::WalkNode(uint32_t nodeIndex, uint32_t depth, bool fullyInside, Enter& enter,
                                Bottom& bottom) const
{
    if (IsSkipped(nodeIndex) || !enter(nodeIndex, depth, fullyInside))
        return;
    if (nodeIndex >= m_FirstBottomNode)
    {
        bottom(m_pNodes[nodeIndex].m_ItemIndex, fullyInside);
        return;
    }
    for (uint32_t child = 0; child < 4; ++child)
        WalkNode(4 * nodeIndex + 4 + child, depth + 1, fullyInside, enter, bottom);
}
