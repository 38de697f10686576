#pragma once
// The base of objects kept in object sorts: an extent around the object's position that its sorts are told about
// whenever the position, the scale or the extent changes. Which sorts it belongs to is the derived class's choice.

#include "V_Standard/geometry/V_BaseObject.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_AABBox;
class V_File;
class V_ObjectSort;

// A handle no object has: the object is not in that sort.
constexpr uint16_t V_OBJECT_SORT_INVALID_HANDLE = 0xFFFF;

class V_SortableObject : public virtual V_BaseObject
{
public:
    V_SortableObject() = default;
    ~V_SortableObject() override = default;
    V_SortableObject(const V_SortableObject&) = delete;
    V_SortableObject& operator=(const V_SortableObject&) = delete;

    // Stores the extent when x, y or z changes, and tells the sorts.
    virtual void SetExtent(const V_Vector& extent);
    // True when the sort took the object.
    virtual bool AddToSort(V_ObjectSort* pSort, uint32_t id) = 0;
    virtual void RemoveFromSortAt(uint32_t index) = 0;
    virtual void RemoveFromSort(V_ObjectSort* pSort) = 0;
    virtual uint16_t GetSortHandleAt(uint32_t index) const = 0;
    // V_OBJECT_SORT_INVALID_HANDLE when the object is not in the sort.
    virtual uint16_t GetSortHandle(const V_ObjectSort* pSort) const = 0;
    virtual uint32_t GetNumSorts() const = 0;
    virtual V_ObjectSort* GetSortAt(uint32_t index) const = 0;

    void SetPosition(const V_Vector& position) override;
    void SetScale(const V_Vector& scale) override;

    bool IsInSort(const V_ObjectSort* pSort) const { return GetSortHandle(pSort) != V_OBJECT_SORT_INVALID_HANDLE; }
    void UpdateSorts();
    void RemoveFromAllSorts();

    const V_Vector& GetExtent() const { return m_Extent; }
    // The extent times the scale and the second scale; the fourth float is the extent's.
    void GetScaledExtent(V_Vector& extent) const;
    // Centred on the position, with the scaled extent as half sizes.
    void GetAABBox(V_AABBox& box) const;

    // The transform back to new (the identifier stays) with a zero extent, out of every sort.
    void Reset();
    // Everything back to new, the identifier none, with a zero extent; the sorts are not told.
    void ResetAll();

    // Record: a version word (1), then the extent as four floats.
    static bool WriteVersion(V_File& file);
    static bool ReadVersion(V_File& file);
    bool WriteToFile(V_File& file) const;
    // Leaves every sort first.
    bool ReadFromFile(V_File& file);

protected:
    V_Vector m_Extent;
};
