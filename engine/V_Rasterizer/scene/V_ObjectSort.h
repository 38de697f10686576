#pragma once
// Which objects lie at a point, which overlap a rectangle and which is nearest, on a two-dimensional map, for
// objects that move now and then. Each object's extent is kept as two end nodes in an x-ordered list and two in a
// y-ordered list, with evenly spaced marker nodes that give direct entry points; coordinates are quantized to 16 bits.

#include <cstdint>

class V_SortableObject;

// Identifiers must lie below the sort's maximum, which is at most this.
constexpr uint32_t V_OBJECT_SORT_VALID_ID_MAX = 32766;

// For the point and region queries, false asks to stop (when the stop flag is set); for the nearest search, false
// skips the object.
using V_ObjectSortCallback = bool (*)(uint32_t id, void* pUserData);

struct V_ObjectSortNode
{
    // 0xFFFF for a marker.
    uint16_t m_ID;
    uint16_t m_Coordinate;
    // Indices in the same array; 0xFFFF for none.
    uint16_t m_Prev;
    uint16_t m_Next;
};

class V_ObjectSort
{
public:
    V_ObjectSort();
    ~V_ObjectSort();
    V_ObjectSort(const V_ObjectSort&) = delete;
    V_ObjectSort& operator=(const V_ObjectSort&) = delete;

    void Init(float mapWidth, float mapHeight, float markerSpacing, uint32_t maxID, uint32_t maxSortable);
    void Kill();
    void Reset();
    uint32_t GetNumObjects() const { return m_FreeIndex; }

    // The handle is the first node index of the object's slot; 0xFFFF when every slot is in use.
    uint16_t AddObject(uint32_t id, V_SortableObject* pObject);
    void RemoveObject(V_SortableObject* pObject);
    void UpdateObject(V_SortableObject* pObject);
    // The object's quantized extent in world units.
    void GetObjectExtent(const V_SortableObject* pObject, float& xLow, float& xHigh, float& yLow, float& yHigh) const;

    // Objects whose extent holds the point: on each axis the low end lies below the point and the high end at or
    // above it (a zero-size object exactly there counts), compared in quantized units.
    void FindObjectsAtPoint(V_ObjectSortCallback pFunc, void* pUserData, float x, float y, bool stopOnFalse);
    // Objects whose extent overlaps the rectangle on both axes, touching included.
    void FindObjectsInRegion(float x0, float y0, float x1, float y1, V_ObjectSortCallback pFunc, void* pUserData,
                             bool stopOnFalse);
    // The identifier of the object nearest the point (0xFFFF when none), within *pMaxDistance when given; on
    // success *pMaxDistance becomes the distance found.
    uint32_t FindNearestObject(V_ObjectSortCallback pFilter, void* pUserData, float x, float y,
                               float* pMaxDistance = nullptr);
    // The same from the object's own extent, the object itself excluded.
    uint32_t FindNearestToObject(V_SortableObject* pObject, V_ObjectSortCallback pFilter, void* pUserData,
                                 float* pMaxDistance = nullptr);

    float GetQuantum() const { return m_Quantum; }
    uint16_t Quantize(float value) const;
    uint32_t GetNumXMarkers() const { return m_NumXMarkers; }
    uint32_t GetNumYMarkers() const { return m_NumYMarkers; }
    float GetMaxObjectSizeX() const { return m_MaxObjectSizeX; }
    float GetMaxObjectSizeY() const { return m_MaxObjectSizeY; }
    // The x (axis 0) or y (axis 1) list, for checks of its order.
    const V_ObjectSortNode* GetNodes(int axis) const { return axis == 0 ? m_pXNodes : m_pYNodes; }
    uint32_t GetFirstMarkerNode() const { return 2 * m_MaxSortableObjects; }

private:
    struct Axis;
    struct Walker;
    // A query's reach along one axis: where it enters the list, the quantized window it walks, and the pair of
    // values the extent test compares an object's ends with.
    struct Window
    {
        float entry;
        uint16_t from;
        uint16_t to;
        uint16_t low;
        uint16_t high;
    };
    using ExtentTest = bool (*)(uint16_t low, uint16_t high, uint16_t from, uint16_t to);

    uint16_t SlotOf(const V_SortableObject* pObject) const;
    void SetMarkerSpacing(float spacing);
    void InitAxis(V_ObjectSortNode* pNodes, uint32_t numMarkers, float spacing);
    Axis GetAxis(int axis) const;
    void Link(const Axis& axis, uint32_t node);
    void Unlink(const Axis& axis, uint32_t node);
    void LinkAfter(const Axis& axis, uint32_t node, uint32_t after);
    void LinkBefore(const Axis& axis, uint32_t node, uint32_t before);
    void MoveNode(const Axis& axis, uint32_t node, uint16_t coordinate);
    uint32_t FindEntry(const Axis& axis, float value) const;
    void GetClampedExtent(const V_SortableObject* pObject, uint16_t coordinates[4], float& sizeX, float& sizeY) const;
    void UpdateMaxObjectSize(float sizeX, float sizeY);
    bool IsObjectNode(uint32_t node) const { return node < 2 * m_MaxSortableObjects; }
    void ClearMarks();
    void RunQuery(const Window windows[2], ExtentTest test, V_ObjectSortCallback pFunc, void* pUserData,
                  bool stopOnFalse);
    void MarkA(uint32_t id) { m_pIDBitsA[id / 32] |= 1u << (id % 32); }
    void MarkB(uint32_t id) { m_pIDBitsB[id / 32] |= 1u << (id % 32); }
    void ClearA(uint32_t id) { m_pIDBitsA[id / 32] &= ~(1u << (id % 32)); }
    bool IsA(uint32_t id) const { return (m_pIDBitsA[id / 32] & (1u << (id % 32))) != 0; }
    bool IsB(uint32_t id) const { return (m_pIDBitsB[id / 32] & (1u << (id % 32))) != 0; }
    uint32_t FindNearest(const uint16_t start[4], const uint32_t cursors[4], float* pMaxDistance);
    bool StepWalker(Walker& walker);

    uint32_t m_MaxID = 0;
    uint32_t m_MaxSortableObjects = 0;
    float m_MapDiagonal = 0.0f;
    float m_MapWidth = 0.0f;
    float m_MapHeight = 0.0f;
    float m_MaxObjectSizeX = 0.0f;
    float m_MaxObjectSizeY = 0.0f;
    float m_Quantum = 0.0f;
    float m_HalfQuantum = 0.0f;
    float m_InvQuantum = 0.0f;
    float m_XMarkerSpacing = 0.0f;
    float m_YMarkerSpacing = 0.0f;
    float m_InvXMarkerSpacing = 0.0f;
    float m_InvYMarkerSpacing = 0.0f;
    uint16_t m_XMarkerSpacingQ = 0;
    uint16_t m_YMarkerSpacingQ = 0;
    uint32_t m_NumXMarkers = 0;
    uint32_t m_NumYMarkers = 0;
    uint32_t m_FreeIndex = 0;
    uint16_t* m_pFreeSlots = nullptr;
    V_ObjectSortNode* m_pXNodes = nullptr;
    V_ObjectSortNode* m_pYNodes = nullptr;

    // The nearest search's state.
    uint32_t m_ExcludedID = 0xFFFF;
    uint32_t m_BestID = 0xFFFF;
    // x low, x high, y low, y high of the searched point or extent.
    uint16_t m_SearchStart[4] = {};
    uint64_t m_BestDistanceSq = 0;
    uint64_t m_DistanceLimit = 0;
    V_ObjectSortCallback m_pFilter = nullptr;
    void* m_pFilterData = nullptr;

    uint32_t m_MaxObjectSizeSq = 0;
    uint32_t m_NumIDWords = 0;
    uint32_t* m_pIDBitsA = nullptr;
    uint32_t* m_pIDBitsB = nullptr;
    uint16_t* m_pIDDistance = nullptr;
};
