/*
 * Keeps the low and high ends of object extents sorted along x and along y, and answers point,
 * rectangle and nearest queries by walking short stretches of those two lists. Init has to succeed
 * before objects can be added; a handle then names the same pair of nodes in both arrays. Adding
 * and updating turn an object's box into four clamped, quantized ends and put each in its sorted
 * place. Queries enter a list near the wanted coordinate through FindEntry and join the two axes
 * through marks kept per id. Those marks and the nearest search's state are members, so one query
 * must finish before another starts, even from inside a callback.
 */
#include "V_Rasterizer/scene/V_ObjectSort.h"

#include "V_Rasterizer/scene/V_SortableObject.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Ends a list in either direction, and stands in m_ID for a node that belongs to no object.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kNoID = 0xFFFF;
// Query windows reach this many quanta further than the largest object needs, so that rounding a coordinate to
// its quantum can never leave an end outside them.
constexpr uint32_t kWindowSlack = 2;

uint16_t Lower(uint16_t q)
{
    // Tested before subtracting, because an unsigned value below the slack would wrap: 5 becomes
    // 3, but 1 becomes 0.
    return static_cast<uint16_t>(q > kWindowSlack ? q - kWindowSlack : 0);
}

uint16_t Raise(uint16_t q)
{
    // The sum is formed in 32 bits, so 65534 gives 65535 instead of wrapping to 0.
    return static_cast<uint16_t>(std::min<uint32_t>(q + kWindowSlack, 0xFFFF));
}

// On one axis, quantized: the low end below the point and the high end at or above it; an extent of no size
// exactly at the point holds it too.
bool HoldsPoint(uint16_t low, uint16_t high, uint16_t point, uint16_t)
{
    return (low < point && point <= high) || (low == point && high == point);
}

bool Overlaps(uint16_t low, uint16_t high, uint16_t from, uint16_t to)
{
    // Both comparisons include equality, so an extent ending at 10 overlaps a range starting at
    // 10.
    return low <= to && high >= from;
}

// The gap between an extent and the interval [from, to]; 0 when they overlap.
uint32_t Gap(uint16_t low, uint16_t high, uint16_t from, uint16_t to)
{
    // For an extent 10 to 20 against the interval 25 to 30 the gap is 5; against 15 to 30 neither
    // test holds and it is 0.
    if (high < from)
        return static_cast<uint32_t>(from - high);
    if (low > to)
        return static_cast<uint32_t>(low - to);
    return 0;
}
} // namespace

// One of the two lists with what walking and inserting in it needs.
struct V_ObjectSort::Axis
{
    V_ObjectSortNode* nodes;
    uint32_t firstMarker;
    uint32_t numMarkers;
    // Turns a world coordinate into a marker number in FindEntry.
    float invSpacing;
    // The longest move, in quanta, that MoveNode makes by walking from the node's old place.
    uint16_t spacingQ;
    float mapSize;
};

// One of the nearest search's four walkers: along an axis, backwards (towards lower coordinates) or forwards.
struct V_ObjectSort::Walker
{
    int axis;
    bool forwards;
    // The next node to look at; kNone once the walker has run off its end of the list.
    uint32_t cursor;
    // The searched extent's end on the walker's side: nodes before it are at distance 0.
    uint16_t start;
    bool active;
};

V_ObjectSort::V_ObjectSort() = default;

V_ObjectSort::~V_ObjectSort()
{
    Kill();
}

uint16_t V_ObjectSort::Quantize(float value) const
{
    // Adding half a quantum before the cast truncates makes this round to nearest: with a quantum
    // of 1, 2.6 becomes 3.1 and then 3.
    const float q = (value + m_HalfQuantum) * m_InvQuantum;
    // Written as a negation so that NaN also ends up at 0 and never reaches the integer cast.
    if (!(q > 0.0f))
        return 0;
    if (q >= 65535.0f)
        return 0xFFFF;
    return static_cast<uint16_t>(q);
}

void V_ObjectSort::Init(float mapWidth, float mapHeight, float markerSpacing, uint32_t maxID, uint32_t maxSortable)
{
    // Drops whatever an earlier Init built, so a call that is refused below leaves an empty sort
    // rather than the former one.
    Reset();
    V_ASSERT(mapWidth > 0.0f);
    V_ASSERT(mapHeight > 0.0f);
    V_ASSERT(markerSpacing > 0.0f);
    V_ASSERT(maxID <= V_OBJECT_SORT_VALID_ID_MAX);
    V_ASSERT(maxSortable < V_OBJECT_SORT_VALID_ID_MAX);
    if (!(mapWidth > 0.0f) || !(mapHeight > 0.0f) || !(markerSpacing > 0.0f) || maxID > V_OBJECT_SORT_VALID_ID_MAX ||
        maxSortable >= V_OBJECT_SORT_VALID_ID_MAX)
        return;
    m_MapWidth = mapWidth;
    m_MapHeight = mapHeight;
    m_MapDiagonal = std::sqrt(mapWidth * mapWidth + mapHeight * mapHeight);
    // The factor is 1/65535, so the map's diagonal spans the whole 16-bit range. Both axes share
    // this quantum, which lets the nearest search add squared x and y gaps directly.
    m_Quantum = m_MapDiagonal * 1.5259022e-5f;
    m_HalfQuantum = m_Quantum * 0.5f;
    m_InvQuantum = 1.0f / m_Quantum;
    m_MaxObjectSizeX = 0.0f;
    m_MaxObjectSizeY = 0.0f;
    m_MaxObjectSizeSq = 0;
    m_MaxID = maxID;
    m_MaxSortableObjects = maxSortable;
    // Needs the map size and the inverse quantum set above, and yields the marker counts the node
    // arrays are sized by.
    SetMarkerSpacing(markerSpacing);
    // Node indices are 16-bit and 0xFFFF means none: slots and markers together must stay below it.
    const uint32_t nodeCount = 2 * maxSortable + std::max(m_NumXMarkers, m_NumYMarkers);
    // With 32765 objects the slots take 65530 indices, so an axis may have 4 markers (65534 in
    // total) but not 5.
    V_ASSERT(nodeCount < 0xFFFF);
    if (nodeCount >= 0xFFFF)
    {
        Reset();
        return;
    }

    // Each entry is the even index of a node pair: 0, 2, 4 and so on. Entries from m_FreeIndex
    // upwards are free, and those below it have been handed out and are not read again, so
    // m_FreeIndex is also the number of objects.
    m_pFreeSlots = V_NewArray<uint16_t>(std::max(maxSortable, 1u), V_THIS_FILE, __LINE__);
    for (uint32_t k = 0; k < maxSortable; ++k)
        m_pFreeSlots[k] = static_cast<uint16_t>(2 * k);
    m_FreeIndex = 0;
    // In both arrays the object slots come first and the markers follow, so comparing an index
    // with twice the slot count tells them apart.
    m_pXNodes = V_NewArray<V_ObjectSortNode>(2 * maxSortable + m_NumXMarkers, V_THIS_FILE, __LINE__);
    m_pYNodes = V_NewArray<V_ObjectSortNode>(2 * maxSortable + m_NumYMarkers, V_THIS_FILE, __LINE__);
    InitAxis(m_pXNodes, m_NumXMarkers, m_XMarkerSpacing);
    InitAxis(m_pYNodes, m_NumYMarkers, m_YMarkerSpacing);
    m_NumIDWords = maxID / 8 + 1;
    m_pIDBitsA = V_NewArray<uint32_t>(m_NumIDWords, V_THIS_FILE, __LINE__);
    m_pIDBitsB = V_NewArray<uint32_t>(m_NumIDWords, V_THIS_FILE, __LINE__);
    m_pIDDistance = V_NewArray<uint16_t>(std::max(maxID, 1u), V_THIS_FILE, __LINE__);
}

void V_ObjectSort::SetMarkerSpacing(float spacing)
{
    // One marker more than the whole spacings that fit, and at least two, so that the divisions
    // below never divide by zero. A size of 1000 with a spacing of 300 gives 4 markers.
    auto markers = [spacing](float size) { return size >= spacing ? static_cast<uint32_t>(size / spacing) + 1 : 2u; };
    m_NumXMarkers = markers(m_MapWidth);
    m_NumYMarkers = markers(m_MapHeight);
    // Stretches the spacing so that the first and last markers fall on the map's edges: 1000 over
    // 3 intervals gives about 333.3 instead of 300.
    m_XMarkerSpacing = m_MapWidth / static_cast<float>(m_NumXMarkers - 1);
    m_YMarkerSpacing = m_MapHeight / static_cast<float>(m_NumYMarkers - 1);
    m_InvXMarkerSpacing = 1.0f / m_XMarkerSpacing;
    m_InvYMarkerSpacing = 1.0f / m_YMarkerSpacing;
    m_XMarkerSpacingQ = Quantize(m_XMarkerSpacing);
    m_YMarkerSpacingQ = Quantize(m_YMarkerSpacing);
}

void V_ObjectSort::InitAxis(V_ObjectSortNode* pNodes, uint32_t numMarkers, float spacing)
{
    // Slot nodes start outside the list; only the markers are chained, in rising coordinate order,
    // which gives an empty sort a valid list to enter.
    const uint32_t firstMarker = 2 * m_MaxSortableObjects;
    for (uint32_t i = 0; i < firstMarker; ++i)
        pNodes[i] = {kNone, 0, kNone, kNone};
    for (uint32_t i = 0; i < numMarkers; ++i)
    {
        const uint32_t node = firstMarker + i;
        pNodes[node].m_ID = kNone;
        pNodes[node].m_Coordinate = Quantize(static_cast<float>(i) * spacing);
        pNodes[node].m_Prev = i > 0 ? static_cast<uint16_t>(node - 1) : kNone;
        pNodes[node].m_Next = i + 1 < numMarkers ? static_cast<uint16_t>(node + 1) : kNone;
    }
}

void V_ObjectSort::Kill()
{
    V_FreeArray(m_pFreeSlots);
    V_FreeArray(m_pXNodes);
    V_FreeArray(m_pYNodes);
    V_FreeArray(m_pIDBitsA);
    V_FreeArray(m_pIDBitsB);
    V_FreeArray(m_pIDDistance);
}

void V_ObjectSort::Reset()
{
    // The objects themselves are not told, so a handle one of them still holds means nothing after
    // this.
    Kill();
    m_MaxID = 0;
    m_MaxSortableObjects = 0;
    m_MapDiagonal = m_MapWidth = m_MapHeight = 0.0f;
    m_MaxObjectSizeX = m_MaxObjectSizeY = 0.0f;
    m_Quantum = m_HalfQuantum = m_InvQuantum = 0.0f;
    m_XMarkerSpacing = m_YMarkerSpacing = m_InvXMarkerSpacing = m_InvYMarkerSpacing = 0.0f;
    m_XMarkerSpacingQ = m_YMarkerSpacingQ = 0;
    m_NumXMarkers = m_NumYMarkers = 0;
    m_FreeIndex = 0;
    m_ExcludedID = kNoID;
    m_BestID = kNoID;
    m_MaxObjectSizeSq = 0;
    m_NumIDWords = 0;
}

V_ObjectSort::Axis V_ObjectSort::GetAxis(int axis) const
{
    const uint32_t firstMarker = 2 * m_MaxSortableObjects;
    if (axis == 0)
        return {m_pXNodes, firstMarker, m_NumXMarkers, m_InvXMarkerSpacing, m_XMarkerSpacingQ, m_MapWidth};
    return {m_pYNodes, firstMarker, m_NumYMarkers, m_InvYMarkerSpacing, m_YMarkerSpacingQ, m_MapHeight};
}

void V_ObjectSort::LinkAfter(const Axis& axis, uint32_t node, uint32_t after)
{
    V_ObjectSortNode* nodes = axis.nodes;
    // Read before the link is overwritten, or the rest of the list would be lost. Coordinates are
    // not compared here; the caller picks a place that keeps the order.
    const uint16_t next = nodes[after].m_Next;
    nodes[node].m_Prev = static_cast<uint16_t>(after);
    nodes[node].m_Next = next;
    nodes[after].m_Next = static_cast<uint16_t>(node);
    if (next != kNone)
        nodes[next].m_Prev = static_cast<uint16_t>(node);
}

void V_ObjectSort::LinkBefore(const Axis& axis, uint32_t node, uint32_t before)
{
    // The first marker stays first, so there is always a node before.
    LinkAfter(axis, node, axis.nodes[before].m_Prev);
}

void V_ObjectSort::Unlink(const Axis& axis, uint32_t node)
{
    const uint32_t nodeIndex = node;
    // The end markers have to stay linked, since the walks enter at markers and stop at the list's
    // ends.
    V_ASSERT(nodeIndex != (m_MaxSortableObjects * 2));
    V_ASSERT(nodeIndex != (m_MaxSortableObjects * 2) + axis.numMarkers - 1);
    V_ObjectSortNode* nodes = axis.nodes;
    const uint16_t prev = nodes[node].m_Prev;
    const uint16_t next = nodes[node].m_Next;
    if (prev != kNone)
        nodes[prev].m_Next = next;
    if (next != kNone)
        nodes[next].m_Prev = prev;
    // The id and coordinate stay in the node; MoveNode relies on that and rewrites only the
    // coordinate before linking it again.
    nodes[node].m_Prev = kNone;
    nodes[node].m_Next = kNone;
}

// Inserts a node by its coordinate, entering the list at the marker below it; a node goes before the nodes of an
// equal coordinate, but never before the first marker.
void V_ObjectSort::Link(const Axis& axis, uint32_t node)
{
    V_ObjectSortNode* nodes = axis.nodes;
    const uint16_t c = nodes[node].m_Coordinate;
    // The first marker also has coordinate 0, so the general rule of going before equals would put
    // the node in front of it.
    if (c == 0)
    {
        LinkAfter(axis, node, axis.firstMarker);
        return;
    }
    // Only a starting guess: c is scaled over the full 16-bit range, while the markers span one
    // side of the map. The walks below correct it in either direction, so the guess affects the
    // number of steps and not the result.
    uint32_t at = axis.firstMarker + std::min<uint32_t>(c * (axis.numMarkers - 1) / 65535, axis.numMarkers - 1);
    while (nodes[at].m_Prev != kNone && nodes[nodes[at].m_Prev].m_Coordinate >= c)
        at = nodes[at].m_Prev;
    while (nodes[at].m_Coordinate < c && nodes[at].m_Next != kNone)
        at = nodes[at].m_Next;
    // The walks stop at the first node at or above c, or at the tail when every node is below it;
    // in the tail case the node has to go behind.
    if (nodes[at].m_Coordinate < c || at == axis.firstMarker)
        LinkAfter(axis, node, at);
    else
        LinkBefore(axis, node, at);
}

void V_ObjectSort::MoveNode(const Axis& axis, uint32_t node, uint16_t c)
{
    V_ObjectSortNode* nodes = axis.nodes;
    const uint16_t old = nodes[node].m_Coordinate;
    const uint16_t prev = nodes[node].m_Prev;
    const uint16_t next = nodes[node].m_Next;
    // The common case for small movements: the node still fits between its neighbours, so no links
    // change. Between 40 and 60, a move from 50 to 58 just rewrites the coordinate.
    if ((prev == kNone || nodes[prev].m_Coordinate <= c) && (next == kNone || nodes[next].m_Coordinate >= c))
    {
        nodes[node].m_Coordinate = c;
        return;
    }
    // For a move of at most one marker spacing, walking from the old neighbour is used instead of
    // entering again at a marker. The walk ends at a node at or below c, at the latest the first
    // marker with its 0.
    if (c < old && old - c <= axis.spacingQ)
    {
        uint32_t at = prev;
        while (nodes[at].m_Coordinate > c && nodes[at].m_Prev != kNone)
            at = nodes[at].m_Prev;
        // The new place is found while the node is still linked; the walk began at its neighbour
        // and moved away from it, so it cannot have stopped on the node itself.
        Unlink(axis, node);
        nodes[node].m_Coordinate = c;
        LinkAfter(axis, node, at);
        return;
    }
    if (c > old && c - old <= axis.spacingQ)
    {
        uint32_t at = next;
        while (nodes[at].m_Coordinate < c && nodes[at].m_Next != kNone)
            at = nodes[at].m_Next;
        Unlink(axis, node);
        nodes[node].m_Coordinate = c;
        // True only when the walk ran out at the tail with every node still below c.
        if (nodes[at].m_Coordinate < c)
            LinkAfter(axis, node, at);
        else
            LinkBefore(axis, node, at);
        return;
    }
    // A longer move is handled like a new insertion, entering the list near its destination.
    Unlink(axis, node);
    nodes[node].m_Coordinate = c;
    Link(axis, node);
}

// x low, x high, y low, y high clamped to the map and quantized, and the unclamped sizes.
void V_ObjectSort::GetClampedExtent(const V_SortableObject* pObject, uint16_t coordinates[4], float& sizeX,
                                    float& sizeY) const
{
    V_AABBox box;
    pObject->GetAABBox(box);
    const V_Vector& c = box.m_Centre;
    const V_Vector& h = box.m_HalfDims;
    // Clamping keeps every end between the edge markers. With a centre of 5, a half size of 10 and
    // a map 100 wide, the ends are 0 and 15 while the reported size stays 20; an object wholly
    // outside collapses onto the edge.
    coordinates[0] = Quantize(std::clamp(c.x - h.x, 0.0f, m_MapWidth));
    coordinates[1] = Quantize(std::clamp(c.x + h.x, 0.0f, m_MapWidth));
    coordinates[2] = Quantize(std::clamp(c.y - h.y, 0.0f, m_MapHeight));
    coordinates[3] = Quantize(std::clamp(c.y + h.y, 0.0f, m_MapHeight));
    sizeX = 2.0f * h.x;
    sizeY = 2.0f * h.y;
}

// The largest size never shrinks: the query windows stay wide enough for every object ever seen.
void V_ObjectSort::UpdateMaxObjectSize(float sizeX, float sizeY)
{
    bool grew = false;
    // The added hundredth is a margin on the stored size. An object of the same size as the
    // largest so far does not count as growth.
    if (sizeX + 0.01f > m_MaxObjectSizeX)
    {
        m_MaxObjectSizeX = sizeX + 0.01f;
        grew = true;
    }
    if (sizeY + 0.01f > m_MaxObjectSizeY)
    {
        m_MaxObjectSizeY = sizeY + 0.01f;
        grew = true;
    }
    if (!grew)
        return;
    const uint32_t qx = Quantize(m_MaxObjectSizeX);
    const uint32_t qy = Quantize(m_MaxObjectSizeY);
    // The larger axis in squared quanta, used as the floor of the nearest search's limit. Even
    // 65535 squared is 4294836225, which fits in 32 bits.
    m_MaxObjectSizeSq = std::max(qx * qx, qy * qy);
}

// Returns the handle without storing it in the object, though removal and update later ask the
// object for it through GetSortHandle, so it has to be recorded there. Ids must be unique within
// the sort, because query marks are kept per id; this is not checked here.
uint16_t V_ObjectSort::AddObject(uint32_t id, V_SortableObject* pObject)
{
    V_ASSERT(pObject);
    V_ASSERT(id < m_MaxID);
    if (pObject == nullptr || id >= m_MaxID || m_pXNodes == nullptr)
        return V_OBJECT_SORT_INVALID_HANDLE;
    V_ASSERT(!pObject->IsInSort(this));
    if (pObject->IsInSort(this) || m_FreeIndex == m_MaxSortableObjects)
        return V_OBJECT_SORT_INVALID_HANDLE;
    const uint16_t handle = m_pFreeSlots[m_FreeIndex++];
    uint16_t coordinates[4];
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    GetClampedExtent(pObject, coordinates, sizeX, sizeY);
    for (int a = 0; a < 2; ++a)
    {
        const Axis axis = GetAxis(a);
        for (uint32_t end = 0; end < 2; ++end)
        {
            V_ObjectSortNode& node = axis.nodes[handle + end];
            node = {static_cast<uint16_t>(id), coordinates[2 * a + end], kNone, kNone};
            // An extent of no size gets its high node linked in front of its low one, as equals go
            // before equals. That is harmless, because the extent tests read both ends from the
            // slot and not from list order.
            Link(axis, handle + end);
        }
    }
    UpdateMaxObjectSize(sizeX, sizeY);
    return handle;
}

// The object's slot in this sort; V_OBJECT_SORT_INVALID_HANDLE when it holds none here.
uint16_t V_ObjectSort::SlotOf(const V_SortableObject* pObject) const
{
    V_ASSERT(pObject);
    if (pObject == nullptr)
        return V_OBJECT_SORT_INVALID_HANDLE;
    V_ASSERT(pObject->IsInSort(this));
    const uint16_t handle = pObject->GetSortHandle(this);
    // A slot starts at an even index below the markers; anything else, the invalid handle
    // included, is turned away.
    return handle < 2 * m_MaxSortableObjects && handle % 2 == 0 ? handle : V_OBJECT_SORT_INVALID_HANDLE;
}

void V_ObjectSort::RemoveObject(V_SortableObject* pObject)
{
    const uint16_t handle = SlotOf(pObject);
    V_ASSERT(m_FreeIndex != 0);
    if (m_FreeIndex == 0 || handle == V_OBJECT_SORT_INVALID_HANDLE)
        return;
    for (int a = 0; a < 2; ++a)
    {
        const Axis axis = GetAxis(a);
        Unlink(axis, handle);
        Unlink(axis, handle + 1u);
    }
    // The freed slot is the next to be reused. After slots 0, 2 and 4 are taken, removing 0 writes
    // it over the third entry and lowers the index to 2, so the next object gets 0 again.
    m_pFreeSlots[m_FreeIndex - 1] = handle;
    --m_FreeIndex;
}

void V_ObjectSort::UpdateObject(V_SortableObject* pObject)
{
    const uint16_t handle = SlotOf(pObject);
    if (handle == V_OBJECT_SORT_INVALID_HANDLE)
        return;
    uint16_t coordinates[4];
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    GetClampedExtent(pObject, coordinates, sizeX, sizeY);
    for (int a = 0; a < 2; ++a)
    {
        const Axis axis = GetAxis(a);
        // Each end moves on its own, so the low end may briefly pass the old high end; the list
        // only needs its coordinates in order.
        MoveNode(axis, handle, coordinates[2 * a]);
        MoveNode(axis, handle + 1u, coordinates[2 * a + 1]);
    }
    UpdateMaxObjectSize(sizeX, sizeY);
}

void V_ObjectSort::GetObjectExtent(const V_SortableObject* pObject, float& xLow, float& xHigh, float& yLow,
                                   float& yHigh) const
{
    const uint16_t nodeIndex = pObject != nullptr ? pObject->GetSortHandle(this) : V_OBJECT_SORT_INVALID_HANDLE;
    V_ASSERT(nodeIndex != V_OBJECT_SORT_INVALID_HANDLE);
    // The outputs are left untouched when the object has no slot here.
    if (nodeIndex >= 2 * m_MaxSortableObjects)
        return;
    // These are the stored ends, so they are clamped to the map and rounded to the quantum, not
    // the object's exact box.
    xLow = m_pXNodes[nodeIndex].m_Coordinate * m_Quantum;
    xHigh = m_pXNodes[nodeIndex + 1].m_Coordinate * m_Quantum;
    yLow = m_pYNodes[nodeIndex].m_Coordinate * m_Quantum;
    yHigh = m_pYNodes[nodeIndex + 1].m_Coordinate * m_Quantum;
}

// The first node at or above the value's coordinate, entered from the marker below the value.
uint32_t V_ObjectSort::FindEntry(const Axis& axis, float value) const
{
    const V_ObjectSortNode* nodes = axis.nodes;
    const uint16_t c = Quantize(value);
    const float marker = value * axis.invSpacing;
    uint32_t at = axis.firstMarker;
    if (marker > 0.0f)
        at += std::min(static_cast<uint32_t>(std::min(marker, 65535.0f)), axis.numMarkers - 1);
    // Backs up over equal coordinates and over a marker that rounding put too high, so no node at
    // the value is skipped. If everything lies below the value, the result is the tail.
    while (nodes[at].m_Prev != kNone && nodes[nodes[at].m_Prev].m_Coordinate >= c)
        at = nodes[at].m_Prev;
    while (nodes[at].m_Coordinate < c && nodes[at].m_Next != kNone)
        at = nodes[at].m_Next;
    return at;
}

void V_ObjectSort::ClearMarks()
{
    std::fill(m_pIDBitsA, m_pIDBitsA + m_NumIDWords, 0u);
    std::fill(m_pIDBitsB, m_pIDBitsB + m_NumIDWords, 0u);
}

// Both queries: the x list gives the candidates (objects with an end in the x window whose x extent passes the
// test); each candidate is settled at the first of its y ends met in the y window, so it is reported once.
void V_ObjectSort::RunQuery(const Window windows[2], ExtentTest test, V_ObjectSortCallback pFunc, void* pUserData,
                            bool stopOnFalse)
{
    ClearMarks();
    auto walk = [&](int a, auto&& visit)
    {
        const Axis axis = GetAxis(a);
        const V_ObjectSortNode* nodes = axis.nodes;
        const Window& window = windows[a];
        const uint32_t entry = FindEntry(axis, window.entry);
        // Going up from the entry and then down from the node before it visits each node in the
        // window at most once. The links are read after each visit, so a callback must not add,
        // move or remove objects.
        for (uint32_t n = entry; n != kNone && nodes[n].m_Coordinate <= window.to; n = nodes[n].m_Next)
            if (IsObjectNode(n) && !visit(nodes, n))
                return;
        for (uint32_t n = nodes[entry].m_Prev; n != kNone && nodes[n].m_Coordinate >= window.from; n = nodes[n].m_Prev)
            if (IsObjectNode(n) && !visit(nodes, n))
                return;
    };
    auto passes = [&](int a, const V_ObjectSortNode* nodes, uint32_t node)
    {
        // The low end has the even index and the high end the next one, so clearing the lowest bit
        // finds the slot from either: 6 and 7 both give 6.
        const uint32_t slot = node & ~1u;
        return test(nodes[slot].m_Coordinate, nodes[slot + 1].m_Coordinate, windows[a].low, windows[a].high);
    };
    walk(0,
         [&](const V_ObjectSortNode* nodes, uint32_t node)
         {
             // Marks only, without reporting: passing on x alone is not enough. Meeting both ends
             // of an object merely sets the same bit twice.
             if (passes(0, nodes, node))
                 MarkA(nodes[node].m_ID);
             return true;
         });
    walk(1,
         [&](const V_ObjectSortNode* nodes, uint32_t node)
         {
             const uint32_t id = nodes[node].m_ID;
             if (!IsA(id))
                 return true;
             // Cleared before the y test, so the object's other end is ignored whichever way the
             // test goes.
             ClearA(id);
             if (!passes(1, nodes, node))
                 return true;
             // A false from the callback ends the query only when stopOnFalse is set; otherwise it
             // has no effect.
             return pFunc(id, pUserData) || !stopOnFalse;
         });
}

void V_ObjectSort::FindObjectsAtPoint(V_ObjectSortCallback pFunc, void* pUserData, float x, float y, bool stopOnFalse)
{
    if (m_FreeIndex == 0)
        return;
    V_ASSERT(pFunc);
    // A point off the map, or one with a NaN coordinate, finds nothing.
    if (pFunc == nullptr || !(x >= 0.0f && x <= m_MapWidth && y >= 0.0f && y <= m_MapHeight))
        return;
    // Every object holding the point has an end within half the largest size of it.
    const float a = m_MaxObjectSizeX * 0.5f;
    // With a largest size of 20 and a point at 50, the window is 40 to 60; an object from 35 to 55
    // is found by its high end, 5 away.
    const float b = m_MaxObjectSizeY * 0.5f;
    const uint16_t qx = Quantize(x);
    const uint16_t qy = Quantize(y);
    const Window windows[2] = {
        {x, Lower(Quantize(std::max(x - a, 0.0f))), Raise(Quantize(std::min(x + a, m_MapWidth))), qx, qx},
        {y, Lower(Quantize(std::max(y - b, 0.0f))), Raise(Quantize(std::min(y + b, m_MapHeight))), qy, qy},
    };
    RunQuery(windows, HoldsPoint, pFunc, pUserData, stopOnFalse);
}

void V_ObjectSort::FindObjectsInRegion(float x0, float y0, float x1, float y1, V_ObjectSortCallback pFunc,
                                       void* pUserData, bool stopOnFalse)
{
    if (m_FreeIndex == 0)
        return;
    V_ASSERT(pFunc);
    if (pFunc == nullptr)
        return;
    // An object spanning the whole rectangle has its high end below the outer high or its low end above the outer
    // low: halving the reach where it passes the rectangle's other side still finds it.
    auto window = [this](float from, float to, float size, float mapSize)
    {
        if (from > to)
            std::swap(from, to);
        from = std::clamp(from, 0.0f, mapSize);
        to = std::clamp(to, 0.0f, mapSize);
        // A spanning object's overhangs on the two sides add up to at most its size less the
        // rectangle's, so one of them is within half of that. For 40 to 50 and a size of 30 the
        // window becomes 30 to 60: an object from 28 to 56 is caught by its high end, one from 32
        // to 61 by its low end.
        float low = to - size;
        if (low < from)
            low = (low + from) * 0.5f;
        float high = from + size;
        if (high > to)
            high = (high + to) * 0.5f;
        const uint16_t qFrom = Quantize(from);
        const uint16_t qTo = Quantize(to);
        // For small objects the computed reach falls inside the rectangle, so the window is
        // widened to cover at least all of it; an end anywhere inside must be met.
        return Window{from, Lower(std::min(Quantize(std::clamp(low, 0.0f, mapSize)), qFrom)),
                      Raise(std::max(Quantize(std::clamp(high, 0.0f, mapSize)), qTo)), qFrom, qTo};
    };
    const Window windows[2] = {window(x0, x1, m_MaxObjectSizeX, m_MapWidth),
                               window(y0, y1, m_MaxObjectSizeY, m_MapHeight)};
    RunQuery(windows, Overlaps, pFunc, pUserData, stopOnFalse);
}

uint32_t V_ObjectSort::FindNearestObject(V_ObjectSortCallback pFilter, void* pUserData, float x, float y,
                                         float* pMaxDistance)
{
    if (m_FreeIndex == 0)
        return kNoID;
    // A point off the map is searched from the nearest place on its edge, and distances are
    // measured from there.
    x = std::clamp(x, 0.0f, m_MapWidth);
    y = std::clamp(y, 0.0f, m_MapHeight);
    const uint32_t xEntry = FindEntry(GetAxis(0), x);
    const uint32_t yEntry = FindEntry(GetAxis(1), y);
    m_ExcludedID = kNoID;
    m_pFilter = pFilter;
    m_pFilterData = pUserData;
    const uint16_t qx = Quantize(x);
    const uint16_t qy = Quantize(y);
    const uint16_t start[4] = {qx, qx, qy, qy};
    // The entry node belongs to the upward walker and the one before it to the downward walker, so
    // none is missed or shared.
    const uint32_t cursors[4] = {m_pXNodes[xEntry].m_Prev, xEntry, m_pYNodes[yEntry].m_Prev, yEntry};
    return FindNearest(start, cursors, pMaxDistance);
}

uint32_t V_ObjectSort::FindNearestToObject(V_SortableObject* pObject, V_ObjectSortCallback pFilter, void* pUserData,
                                           float* pMaxDistance)
{
    V_ASSERT(pObject);
    if (pObject == nullptr || m_FreeIndex == 0)
        return kNoID;
    const uint32_t handle = pObject->GetSortHandle(this);
    // An object without a slot here is searched for as a point at its position, and nothing needs
    // excluding.
    if (handle >= 2 * m_MaxSortableObjects)
        return FindNearestObject(pFilter, pUserData, pObject->GetPosition().x, pObject->GetPosition().y, pMaxDistance);
    m_ExcludedID = m_pXNodes[handle].m_ID;
    m_pFilter = pFilter;
    m_pFilterData = pUserData;
    const uint16_t start[4] = {m_pXNodes[handle].m_Coordinate, m_pXNodes[handle + 1].m_Coordinate,
                               m_pYNodes[handle].m_Coordinate, m_pYNodes[handle + 1].m_Coordinate};
    // The upward walkers begin next to the low end, not the high one, so that objects lying wholly
    // within the searched extent are met too.
    const uint32_t cursors[4] = {m_pXNodes[handle].m_Prev, m_pXNodes[handle].m_Next, m_pYNodes[handle].m_Prev,
                                 m_pYNodes[handle].m_Next};
    return FindNearest(start, cursors, pMaxDistance);
}

// Four walkers leave the searched extent in turn (x down, x up, y down, y up); each stops where the square of its
// distance passes the limit, which shrinks to the best distance found, but never below the largest object size:
// an object holding the start on one axis can have its ends that far away. The walkers up from a searching
// object's own low nodes count 0 until they pass its own high ends.
uint32_t V_ObjectSort::FindNearest(const uint16_t start[4], const uint32_t cursors[4], float* pMaxDistance)
{
    ClearMarks();
    m_BestID = kNoID;
    m_BestDistanceSq = 0xFFFFFFFFu;
    // Above the square of 65535, the largest distance one axis can show, so without a usable
    // maximum the walkers are not stopped early.
    m_DistanceLimit = 0xFFFFFFFFu;
    if (pMaxDistance != nullptr && *pMaxDistance > 0.0f && *pMaxDistance < m_MapDiagonal)
    {
        const uint64_t q = Quantize(*pMaxDistance);
        m_DistanceLimit = std::max<uint64_t>(q * q, m_MaxObjectSizeSq);
    }
    std::copy(start, start + 4, m_SearchStart);
    Walker walkers[4] = {
        {0, false, cursors[0], start[0], true},
        {0, true, cursors[1], start[1], true},
        {1, false, cursors[2], start[2], true},
        {1, true, cursors[3], start[3], true},
    };
    bool moved = true;
    while (moved)
    {
        moved = false;
        for (Walker& walker : walkers)
            moved = StepWalker(walker) || moved;
    }
    // When nothing is found, the caller's maximum keeps its value.
    if (m_BestID != kNoID && pMaxDistance != nullptr)
        *pMaxDistance = m_Quantum * std::sqrt(static_cast<float>(m_BestDistanceSq));
    return m_BestID;
}

bool V_ObjectSort::StepWalker(Walker& walker)
{
    if (!walker.active || walker.cursor == kNone)
    {
        walker.active = false;
        return false;
    }
    const V_ObjectSortNode* nodes = walker.axis == 0 ? m_pXNodes : m_pYNodes;
    const uint32_t node = walker.cursor;
    const uint16_t c = nodes[node].m_Coordinate;
    const uint64_t distance =
        walker.forwards ? (c > walker.start ? c - walker.start : 0) : (c < walker.start ? walker.start - c : 0);
    // Coordinates only get further away in the walking direction, so once one is past the limit
    // the rest are as well and the walker can retire.
    if (distance * distance > m_DistanceLimit)
    {
        walker.active = false;
        return false;
    }
    walker.cursor = walker.forwards ? nodes[node].m_Next : nodes[node].m_Prev;
    // A marker still counts as a move, otherwise a round that met only markers would end the
    // search.
    if (!IsObjectNode(node))
        return true;
    const uint32_t id = nodes[node].m_ID;
    // Runs for each end met, so the filter can be asked about one object several times in a search
    // and should answer the same each time.
    if (id == m_ExcludedID || (m_pFilter != nullptr && !m_pFilter(id, m_pFilterData)))
        return true;
    // The gap on this axis between the object's extent and the searched one.
    const uint32_t slot = node & ~1u;
    const uint16_t from = m_SearchStart[2 * walker.axis];
    const uint16_t to = m_SearchStart[2 * walker.axis + 1];
    const uint64_t gap = Gap(nodes[slot].m_Coordinate, nodes[slot + 1].m_Coordinate, from, to);
    // Walkers on x set the A marks and walkers on y the B marks; a total can be formed only once
    // both gaps are known.
    const bool metOnOtherAxis = walker.axis == 0 ? IsB(id) : IsA(id);
    if (metOnOtherAxis)
    {
        const uint64_t other = m_pIDDistance[id];
        // With an x gap of 3 stored and a y gap of 4 found now, the total is 25, a distance of 5
        // quanta. The sum of two squares can exceed 32 bits, hence the wider type.
        const uint64_t total = gap * gap + other * other;
        // Strictly less, so of two equally near objects the first completed one is kept.
        if (total < m_BestDistanceSq)
        {
            m_BestDistanceSq = total;
            m_BestID = id;
            m_DistanceLimit = std::max<uint64_t>(total, m_MaxObjectSizeSq);
        }
        return true;
    }
    // ClearMarks does not reset the stored distances, so a value left by an earlier search counts
    // for nothing until this search has marked the id.
    const bool metOnThisAxis = walker.axis == 0 ? IsA(id) : IsB(id);
    if (!metOnThisAxis || gap < m_pIDDistance[id])
        m_pIDDistance[id] = static_cast<uint16_t>(gap);
    if (walker.axis == 0)
        MarkA(id);
    else
        MarkB(id);
    return true;
}
