/*
 * Files objects in grid cells by the centre of their bounds and finds the visible ones through a
 * quad tree of spheres stored as a flat array. Adding, moving or detaching an object relinks its
 * cell list and only queues the leaf; UpdateDirtyNodes then recomputes spheres from the leaves
 * upwards. It has to run after such changes and before FindVisibleObjects, which reads the spheres
 * as they stand. Cell lists are threaded through the objects themselves, so an object can be in
 * one culler at a time, and Kill clears those links before the arrays go.
 */
#include "V_Rasterizer/scene/V_VisibilityCuller.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Rasterizer/scene/V_CullableObject.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t V_MAX_USHORT = 0xFFFF;
// Marks a table entry not filled yet. It cannot clash with a real index: seven levels give 21844
// tree nodes, so the highest index is 21843.
constexpr uint16_t kNoEntry = 0xFFFF;
// Tree indices are kept in 16 bits: seven levels (a 128 by 128 grid) is the most that fits.
constexpr uint32_t kMaxLevels = 7;

// The cell of a coordinate along one axis; the quotient is limited before it becomes an integer, so points far off
// the map (or not numbers at all) land in the border cells.
uint32_t CellOf(float coordinate, float cellSize, uint32_t cells)
{
    const float cell = coordinate / cellSize;
    // Written as a negated test so that a NaN, which fails every comparison, also goes to cell 0.
    // With 4 cells of size 10, coordinate 25 gives cell 2, -3 gives 0 and 95 gives 3.
    if (!(cell >= 0.0f))
        return 0;
    if (cell >= static_cast<float>(cells))
        return cells - 1;
    return std::min(static_cast<uint32_t>(cell), cells - 1);
}

// Grows sphere (cA, rA) to hold sphere (cB, rB).
void MergeSphere(V_Vector& cA, float& rA, const V_Vector& cB, float rB)
{
    const float d = rB - rA;
    const V_Vector between = cB - cA;
    const float distanceSquared = between.MagnitudeSquared();
    // The radii differ by at least the distance between the centres, so one sphere holds the other
    // and the larger one is the result. Coinciding centres always end here, which keeps the
    // division by distance below from dividing by 0.
    if (d * d >= distanceSquared)
    {
        if (d >= 0.0f)
        {
            cA = cB;
            rA = rB;
        }
        return;
    }
    const float distance = std::sqrt(distanceSquared);
    // The new sphere spans both far ends. Radius 1 at x = 0 and radius 1 at x = 4 give radius 3,
    // and the centre moves by (3 - 1) / 4 of the way, to x = 2.
    const float radius = (rA + rB + distance) * 0.5f;
    cA += between * ((radius - rA) / distance);
    rA = radius;
}
} // namespace

V_VisibilityCuller::V_VisibilityCuller()
{
    m_DirtyNodes.Init(256, 256);
}

V_VisibilityCuller::~V_VisibilityCuller()
{
    // Registered objects may outlive the culler, so their pointers to it are cleared here.
    Kill();
}

void V_VisibilityCuller::Init(float mapWidth, float mapHeight, uint32_t numQuadTreeLevels)
{
    V_ASSERT(mapWidth > 0.0f);
    V_ASSERT(mapHeight > 0.0f);
    V_ASSERT(numQuadTreeLevels > 1);
    Reset();
    // A grid without a tree, too deep for the 16-bit tables, or of cells without size cannot be built.
    if (!(mapWidth > 0.0f) || !(mapHeight > 0.0f) || numQuadTreeLevels == 0)
        return;
    if (numQuadTreeLevels > kMaxLevels)
    {
        // The last tree index this depth would need, for the assertion: 8 levels give 87379, above
        // 65535.
        const uint32_t treeIndex = ((1u << (2 * (numQuadTreeLevels + 1))) - 4) / 3 - 1;
        V_ASSERT(treeIndex <= V_MAX_USHORT);
        return;
    }
    const uint32_t side = 1u << numQuadTreeLevels;
    m_NumGridNodes = side * side;
    m_GridWidth = side;
    m_GridHeight = side;
    // The sum 4 + 16 + ... down to the leaves; the root is not stored. Two levels give 16 cells
    // and (64 - 4) / 3 = 20 nodes, with the leaves starting at 20 - 16 = 4.
    m_NumTreeNodes = (m_NumGridNodes * 4 - 4) / 3;
    m_FirstLeafNode = m_NumTreeNodes - m_NumGridNodes;
    // One bit for each tree node: 20 nodes take 1 word, 84 take 3.
    m_NumDirtyWords = m_NumTreeNodes / 32 + 1;
    m_GridNodeWidth = mapWidth / static_cast<float>(side);
    m_GridNodeHeight = mapHeight / static_cast<float>(side);

    m_ppGridObjects = V_NewArray<V_CullableObject*>(m_NumGridNodes, V_THIS_FILE, __LINE__);
    BuildTree();
    m_pDirtyBits = V_NewArray<uint32_t>(m_NumDirtyWords, V_THIS_FILE, __LINE__);
    m_IsInitialised = true;
}

void V_VisibilityCuller::BuildTree()
{
    m_pTree = V_NewArray<V_VisibilityCullerNode>(m_NumTreeNodes, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_NumTreeNodes; ++i)
        m_pTree[i].m_Index = static_cast<int32_t>(i);
    m_pGridToTree = V_NewArray<uint16_t>(m_NumGridNodes, V_THIS_FILE, __LINE__);
    m_pTreeToGrid = V_NewArray<uint16_t>(m_NumGridNodes, V_THIS_FILE, __LINE__);
    // BuildNode asserts that an entry still has this value before filling it, which catches a cell
    // or leaf reached twice.
    std::fill(m_pGridToTree, m_pGridToTree + m_NumGridNodes, kNoEntry);
    std::fill(m_pTreeToGrid, m_pTreeToGrid + m_NumGridNodes, kNoEntry);
    CellRange root = {0, m_GridWidth - 1, 0, m_GridHeight - 1};
    BuildNode(&root, 0);
}

// Tree number t (the root is 0) covers the range; its children are 4t + 1 to 4t + 4, stored one place lower.
void V_VisibilityCuller::BuildNode(CellRange* pNode, uint32_t treeNumber)
{
    const uint32_t width = pNode->maxX - pNode->minX + 1;
    const uint32_t height = pNode->maxY - pNode->minY + 1;
    // The side is a power of two, so halving stays exact and a range shrinks to a single cell.
    if (width == 1 || height == 1)
    {
        V_ASSERT(pNode->minX == pNode->maxX);
        V_ASSERT(pNode->minY == pNode->maxY);
        // In a 4 by 4 grid, tree number 8 covers cell (1, 1): grid index 1 + 4 * 1 = 5, tree index
        // 7, and with the first leaf at 4 its slot in the tree-to-grid table is 3.
        const uint32_t gridIndex = pNode->minX + m_GridWidth * pNode->minY;
        const uint32_t treeIndex = treeNumber - 1;
        uint16_t* pGridToTree = m_pGridToTree;
        uint16_t* pTreeToGrid = m_pTreeToGrid;
        V_ASSERT(pGridToTree[gridIndex] == 0xFFFF);
        V_ASSERT(pTreeToGrid[treeIndex - m_FirstLeafNode] == 0xFFFF);
        V_ASSERT(treeIndex <= V_MAX_USHORT);
        V_ASSERT(gridIndex <= V_MAX_USHORT);
        pGridToTree[gridIndex] = static_cast<uint16_t>(treeIndex);
        pTreeToGrid[treeIndex - m_FirstLeafNode] = static_cast<uint16_t>(gridIndex);
        return;
    }
    const uint32_t hw = width / 2;
    const uint32_t hh = height / 2;
    CellRange children[4] = {
        {pNode->minX, pNode->minX + hw - 1, pNode->minY, pNode->minY + hh - 1},
        {pNode->minX + hw, pNode->maxX, pNode->minY, pNode->minY + hh - 1},
        {pNode->minX, pNode->minX + hw - 1, pNode->minY + hh, pNode->maxY},
        {pNode->minX + hw, pNode->maxX, pNode->minY + hh, pNode->maxY},
    };
    // The child order (low x and low y, high x, high y, both high) fixes the order of the leaves
    // in the array. The leaves below a node are therefore neighbours, which VisitNode relies on.
    for (uint32_t child = 0; child < 4; ++child)
        BuildNode(&children[child], 4 * treeNumber + 1 + child);
}

void V_VisibilityCuller::ReleaseObjects()
{
    if (m_ppGridObjects == nullptr)
        return;
    for (uint32_t cell = 0; cell < m_NumGridNodes; ++cell)
    {
        V_CullableObject* pObject = m_ppGridObjects[cell];
        while (pObject != nullptr)
        {
            // Read before the object's link is cleared, or the rest of the list would be lost.
            V_CullableObject* pNext = pObject->m_pNextInCuller;
            pObject->m_pCuller = nullptr;
            pObject->m_CullerNodeIndex = -1;
            pObject->m_pNextInCuller = nullptr;
            pObject = pNext;
        }
        m_ppGridObjects[cell] = nullptr;
    }
}

void V_VisibilityCuller::Kill()
{
    // Has to come first, because it walks the cell array that is freed next.
    ReleaseObjects();
    V_FreeArray(m_ppGridObjects);
    V_FreeArray(m_pTree);
    V_FreeArray(m_pGridToTree);
    V_FreeArray(m_pTreeToGrid);
    V_FreeArray(m_pDirtyBits);
    // The queue pointed into the tree.
    m_DirtyNodes.RemoveAll();
    // Without its tree the culler takes no object until Init builds one again.
    m_IsInitialised = false;
}

void V_VisibilityCuller::Reset()
{
    // Has to run while m_NumGridNodes still holds the old count; with 0 no cell would be walked
    // and the objects would keep their pointers to this culler.
    Kill();
    m_GridNodeWidth = 0.0f;
    m_GridNodeHeight = 0.0f;
    m_GridWidth = 0;
    m_GridHeight = 0;
    m_NumGridNodes = 0;
    m_NumTreeNodes = 0;
    m_NumDirtyWords = 0;
    m_FirstLeafNode = 0;
    m_IsInitialised = false;
    m_Statistics = V_VisibilityCullerStatistics();
    m_DirtyNodes.FreeAll();
}

const V_VisibilityCullerNode* V_VisibilityCuller::GetTreeNode(uint32_t nodeIndex) const
{
    // Null before Init, after Kill and for an index past the end.
    return m_pTree != nullptr && nodeIndex < m_NumTreeNodes ? &m_pTree[nodeIndex] : nullptr;
}

uint32_t V_VisibilityCuller::GetGridIndex(const V_Vector& point) const
{
    V_ASSERT(m_GridNodeWidth > 0.0f);
    V_ASSERT(m_GridNodeHeight > 0.0f);
    if (!(m_GridNodeWidth > 0.0f) || !(m_GridNodeHeight > 0.0f))
        return 0;
    // Cells are numbered row by row along x: with cells of 10 by 10 and a width of 4, point (25,
    // 13) gives 2 + 4 * 1 = 6.
    return CellOf(point.x, m_GridNodeWidth, m_GridWidth) +
           m_GridWidth * CellOf(point.y, m_GridNodeHeight, m_GridHeight);
}

// The preconditions of adding an object (in no culler yet), or of moving and detaching one (in this culler).
bool V_VisibilityCuller::CheckObject(const V_CullableObject* pObject, bool inThisCuller) const
{
    V_ASSERT(m_pTree);
    V_ASSERT(pObject);
    // Tested again outside the assertions, so that the callers turn the object down where an
    // assertion does not stop the program.
    if (m_pTree == nullptr || pObject == nullptr)
        return false;
    if (inThisCuller)
    {
        V_ASSERT(pObject->IsInCuller(this));
        return pObject->IsInCuller(this);
    }
    V_ASSERT(pObject->GetCuller() == NULL);
    return pObject->GetCuller() == nullptr;
}

// The cell of the object's world-bounds centre, its leaf marked for recomputation.
uint32_t V_VisibilityCuller::MarkObjectCell(const V_CullableObject* pObject)
{
    V_Vector centre;
    pObject->GetWorldBoundsCentre(centre);
    const uint32_t gridIndex = GetGridIndex(centre);
    // Marking before the object is linked is fine, since this only queues the leaf; its sphere is
    // computed later from the list as it is then.
    MarkNodeDirty(m_pGridToTree[gridIndex]);
    return gridIndex;
}

void V_VisibilityCuller::AddObject(V_CullableObject* pObject)
{
    if (CheckObject(pObject, false))
        AddObjectToNode(pObject, MarkObjectCell(pObject));
}

void V_VisibilityCuller::UpdateObject(V_CullableObject* pObject)
{
    if (!CheckObject(pObject, true))
        return;
    const uint32_t gridIndex = MarkObjectCell(pObject);
    const uint32_t oldIndex = static_cast<uint32_t>(pObject->m_CullerNodeIndex);
    // Within the same cell the list stays as it is, but the leaf was marked above because the
    // bounds may have moved or grown.
    if (gridIndex == oldIndex)
        return;
    MarkNodeDirty(m_pGridToTree[oldIndex]);
    // Unlink before linking: both lists use the object's single next pointer, and RemoveObject
    // clears the registration that AddObjectToNode sets.
    RemoveObject(oldIndex, pObject);
    AddObjectToNode(pObject, gridIndex);
}

void V_VisibilityCuller::DetachObject(V_CullableObject* pObject)
{
    if (!CheckObject(pObject, true))
        return;
    const uint32_t gridIndex = static_cast<uint32_t>(pObject->m_CullerNodeIndex);
    MarkNodeDirty(m_pGridToTree[gridIndex]);
    RemoveObject(gridIndex, pObject);
}

// Puts the object at the head of the cell's list. It does not mark the leaf, so the caller has to,
// as AddObject and UpdateObject do.
void V_VisibilityCuller::AddObjectToNode(V_CullableObject* pObject, uint32_t gridIndex)
{
    V_ASSERT(pObject);
    if (pObject == nullptr || gridIndex >= m_NumGridNodes)
        return;
    V_ASSERT(!pObject->IsInCuller(this));
    pObject->m_CullerNodeIndex = static_cast<int32_t>(gridIndex);
    pObject->m_pCuller = this;
    pObject->m_pNextInCuller = m_ppGridObjects[gridIndex];
    m_ppGridObjects[gridIndex] = pObject;
}

void V_VisibilityCuller::RemoveObject(uint32_t gridIndex, V_CullableObject* pObject)
{
    V_ASSERT(pObject);
    if (pObject == nullptr || gridIndex >= m_NumGridNodes)
        return;
    V_ASSERT(pObject->IsInCuller(this));
    V_ASSERT(pObject->m_CullerNodeIndex == static_cast<int32_t>(gridIndex));
    // Walks the links rather than the objects, so that removing the head and removing a later
    // entry are the same assignment. The time grows with the length of the cell's list.
    V_CullableObject** ppLink = &m_ppGridObjects[gridIndex];
    while (*ppLink != nullptr && *ppLink != pObject)
        ppLink = &(*ppLink)->m_pNextInCuller;
    const bool found = *ppLink == pObject;
    V_ASSERT_MSG(found, u"V_VisibilityCuller::RemoveObject() failed.");
    if (!found)
        return;
    *ppLink = pObject->m_pNextInCuller;
    pObject->m_pCuller = nullptr;
    pObject->m_pNextInCuller = nullptr;
    pObject->m_CullerNodeIndex = -1;
}

// Queues a node at most once: the bit records that it is queued or was already handled in the
// current update. Node 37 is bit 5 of word 1.
void V_VisibilityCuller::MarkNodeDirty(uint32_t nodeIndex)
{
    if (m_pDirtyBits == nullptr || nodeIndex >= m_NumTreeNodes)
        return;
    uint32_t& word = m_pDirtyBits[nodeIndex / 32];
    const uint32_t bit = 1u << (nodeIndex % 32);
    if ((word & bit) != 0)
        return;
    word |= bit;
    m_DirtyNodes.AddTail(&m_pTree[nodeIndex]);
}

void V_VisibilityCuller::ComputeLeaf(uint32_t nodeIndex, V_Vector& centre, float& radius, bool& isEmpty) const
{
    // Valid for leaves only; an inner node's index would make the subtraction wrap around.
    const uint32_t cell = m_pTreeToGrid[nodeIndex - m_FirstLeafNode];
    V_Vector low;
    V_Vector high;
    isEmpty = true;
    for (const V_CullableObject* pObject = m_ppGridObjects[cell]; pObject != nullptr;
         pObject = pObject->m_pNextInCuller)
    {
        V_AABBox bounds;
        pObject->GetWorldBounds(bounds);
        V_Vector min;
        V_Vector max;
        bounds.GetMinMax(min, max);
        if (isEmpty)
        {
            low = min;
            high = max;
            isEmpty = false;
        }
        else
        {
            V_Vector::Min(low, min, low);
            V_Vector::Max(high, max, high);
        }
    }
    if (isEmpty)
    {
        centre.Clear();
        radius = 0.0f;
        return;
    }
    centre = (low + high) * 0.5f;
    // Half the diagonal of the joint box, so the sphere holds all of it. Bounds from 0 to 2 and
    // from 4 to 6 along x alone give centre 3 and radius 3.
    radius = ((high - low) * 0.5f).Magnitude();
}

void V_VisibilityCuller::ComputeInner(uint32_t nodeIndex, V_Vector& centre, float& radius, bool& isEmpty) const
{
    isEmpty = true;
    centre.Clear();
    radius = 0.0f;
    // Children of the node stored at n are at 4n + 4 to 4n + 7: node 0 has 4 to 7, node 1 has 8 to
    // 11. Their spheres must already be up to date.
    const uint32_t firstChild = 4 * nodeIndex + 4;
    for (uint32_t child = firstChild; child < firstChild + 4; ++child)
    {
        const V_VisibilityCullerNode& node = m_pTree[child];
        // An empty child has a zero sphere at the origin, which would stretch the merged sphere
        // for nothing.
        if (node.m_IsEmpty)
            continue;
        if (isEmpty)
        {
            centre = node.m_Centre;
            radius = node.m_Radius;
            isEmpty = false;
        }
        else
        {
            MergeSphere(centre, radius, node.m_Centre, node.m_Radius);
        }
    }
}

// True when the parent must be recomputed too.
bool V_VisibilityCuller::RecomputeNode(V_VisibilityCullerNode& node, bool keepShrinkingLocal)
{
    const uint32_t nodeIndex = static_cast<uint32_t>(node.m_Index);
    V_Vector centre;
    float radius = 0.0f;
    bool isEmpty = true;
    if (nodeIndex >= m_FirstLeafNode)
        ComputeLeaf(nodeIndex, centre, radius, isEmpty);
    else
        ComputeInner(nodeIndex, centre, radius, isEmpty);

    // True when the new sphere lies inside the old one. Old radius 5, new radius 3 and a centre
    // moved by 1.5 pass, since 5 - 3 >= 1.5.
    const bool contained =
        !node.m_IsEmpty && (isEmpty || node.m_Radius - radius >= (centre - node.m_Centre).Magnitude());
    // The parent held the old sphere and so still holds the new one. Stopping here saves work
    // above, at the price of ancestors that may stay larger than needed.
    if (keepShrinkingLocal && contained)
    {
        node.m_Centre = centre;
        node.m_Radius = radius;
        node.m_IsEmpty = isEmpty;
        return false;
    }
    if (isEmpty == node.m_IsEmpty && centre == node.m_Centre && radius == node.m_Radius)
        return false;
    node.m_Centre = centre;
    node.m_Radius = radius;
    node.m_IsEmpty = isEmpty;
    // Nodes 0 to 3 are the top level and have no stored parent to recompute.
    return nodeIndex > 3;
}

void V_VisibilityCuller::UpdateDirtyNodes(bool keepShrinkingLocal)
{
    V_ASSERT(m_pTree);
    if (m_pTree == nullptr)
        return;
    // The queue is first in, first out. As the culler's own methods mark leaves only, each level
    // is finished before its parents are reached, so a parent sees final children. An inner node
    // marked from outside could run before its children, and its set bit would then keep it from
    // being queued again.
    while (V_VisibilityCullerNode* pNode = m_DirtyNodes.RemoveHead())
    {
        // The inverse of the child formula: nodes 4 to 7 give 0, nodes 8 to 11 give 1.
        if (RecomputeNode(*pNode, keepShrinkingLocal))
            MarkNodeDirty(static_cast<uint32_t>(pNode->m_Index) / 4 - 1);
    }
    // Cleared only once the queue is empty; from here on nodes can be queued again.
    std::fill(m_pDirtyBits, m_pDirtyBits + m_NumDirtyWords, 0u);
}

void V_VisibilityCuller::AddCellObjects(uint32_t gridIndex)
{
    V_CullableObject* pObject = m_ppGridObjects[gridIndex];
    while (pObject != nullptr)
    {
        // Taken before the call, so the walk does not depend on the object's link afterwards.
        V_CullableObject* pNext = pObject->m_pNextInCuller;
        pObject->AddToVisibleList();
        pObject = pNext;
    }
}

void V_VisibilityCuller::VisitNode(uint32_t nodeIndex)
{
    const V_VisibilityCullerNode& node = m_pTree[nodeIndex];
    if (node.m_IsEmpty)
        return;
    ++m_Statistics.m_NodesTested;
    bool isFullyInside = false;
    if (!V_Rasterizer::TestSphere(node.m_Centre, node.m_Radius, isFullyInside))
        return;
    if (nodeIndex >= m_FirstLeafNode)
    {
        const uint32_t cell = m_pTreeToGrid[nodeIndex - m_FirstLeafNode];
        // A leaf wholly in view needs no test of its objects; one partly in view asks each object
        // below.
        if (isFullyInside)
        {
            ++m_Statistics.m_NodesInside;
            AddCellObjects(cell);
            return;
        }
        ++m_Statistics.m_NodesPartlyInside;
        V_CullableObject* pObject = m_ppGridObjects[cell];
        while (pObject != nullptr)
        {
            V_CullableObject* pNext = pObject->m_pNextInCuller;
            ++m_Statistics.m_ObjectsTested;
            if (pObject->IsVisible())
                pObject->AddToVisibleList();
            else
                ++m_Statistics.m_ObjectsRejected;
            pObject = pNext;
        }
        return;
    }
    if (isFullyInside)
    {
        ++m_Statistics.m_NodesInside;
        uint32_t first = 4 * nodeIndex + 4;
        uint32_t count = 4;
        // Steps down to the leaf level, following the first child. With three levels the first
        // leaf is 20: node 1 starts at first 8 and count 4, then becomes first 36 and count 16, so
        // its leaves are 36 to 51.
        while (first < m_FirstLeafNode)
        {
            first = 4 * first + 4;
            count *= 4;
        }
        // Counts empty leaves too, and only those accepted through an inner node.
        m_Statistics.m_LeavesAccepted += count;
        for (uint32_t leaf = first; leaf < first + count; ++leaf)
            AddCellObjects(m_pTreeToGrid[leaf - m_FirstLeafNode]);
        return;
    }
    ++m_Statistics.m_NodesPartlyInside;
    for (uint32_t child = 4 * nodeIndex + 4; child < 4 * nodeIndex + 8; ++child)
        VisitNode(child);
}

void V_VisibilityCuller::FindVisibleObjects()
{
    V_ASSERT(m_pTree);
    if (m_pTree == nullptr)
        return;
    m_Statistics = V_VisibilityCullerStatistics();
    // The root is not stored, so the query starts at its four children.
    for (uint32_t node = 0; node < 4; ++node)
        VisitNode(node);
}

void V_VisibilityCuller::DrawNode(uint32_t nodeIndex)
{
    const V_VisibilityCullerNode& node = m_pTree[nodeIndex];
    bool isFullyInside = false;
    if (node.m_IsEmpty || !V_Rasterizer::TestSphere(node.m_Centre, node.m_Radius, isFullyInside))
        return;
    V_Matrix world;
    world.SetTranslation(node.m_Centre);
    // The world matrix is not put back afterwards.
    V_Rasterizer::SetWorldMatrix(world);
    const V_Color colour = isFullyInside ? V_Color(1.0f, 1.0f, 1.0f, 1.0f) : V_Color(1.0f, 0.0f, 0.0f, 1.0f);
    V_RUTSphere::DrawWire(node.m_Radius, colour, 10, 8, 20);
    // Nothing is drawn below a node wholly inside the view, just as VisitNode tests nothing below
    // one.
    if (nodeIndex >= m_FirstLeafNode || isFullyInside)
        return;
    for (uint32_t child = 4 * nodeIndex + 4; child < 4 * nodeIndex + 8; ++child)
        DrawNode(child);
}

void V_VisibilityCuller::DrawTree()
{
    if (m_pTree == nullptr)
        return;
    for (uint32_t node = 0; node < 4; ++node)
        DrawNode(node);
}
