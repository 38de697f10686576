/*
 * Keeps an object's sorts in step with its bounds. The setters ignore a value equal to the stored
 * one; otherwise they store it and hand the object to its sorts through UpdateSorts, which reaches
 * them by the derived class's virtual methods. Reset and ReadFromFile leave the sorts before they
 * change the object, so it must be added again afterwards.
 */
#include "V_Rasterizer/scene/V_SortableObject.h"

#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_AABBox.h"

namespace
{
constexpr uint32_t kSortableRecordVersion = 1;
} // namespace

void V_SortableObject::SetExtent(const V_Vector& extent)
{
    if (extent == m_Extent)
        return;
    m_Extent = extent;
    UpdateSorts();
}

void V_SortableObject::SetPosition(const V_Vector& position)
{
    if (position == m_Position)
        return;
    m_Position = position;
    UpdateSorts();
}

void V_SortableObject::SetScale(const V_Vector& scale)
{
    if (scale == m_Scale)
        return;
    m_Scale = scale;
    UpdateSorts();
}

void V_SortableObject::UpdateSorts()
{
    for (uint32_t i = 0; i < GetNumSorts(); ++i)
    {
        // A null sort at an index is allowed and skipped.
        if (V_ObjectSort* pSort = GetSortAt(i))
            pSort->UpdateObject(this);
    }
}

void V_SortableObject::RemoveFromAllSorts()
{
    // Counting down keeps the indices still to be visited valid if a derived class closes the gap
    // on removal; three sorts go 2, 1, 0.
    for (uint32_t i = GetNumSorts(); i-- > 0;)
        RemoveFromSortAt(i);
}

void V_SortableObject::GetScaledExtent(V_Vector& extent) const
{
    extent = m_Extent;
    // Component by component: extent 2, scale 3 and second scale 0.5 give 3.
    extent.MultiplyComponents(m_Scale);
    extent.MultiplyComponents(m_SecondScale);
}

void V_SortableObject::GetAABBox(V_AABBox& box) const
{
    V_Vector halfDims;
    GetScaledExtent(halfDims);
    box.SetCentre(m_Position);
    box.SetHalfDims(halfDims);
}

void V_SortableObject::Reset()
{
    RemoveFromAllSorts();
    ResetTransform();
    m_Extent.Set(0.0f, 0.0f, 0.0f);
}

void V_SortableObject::ResetAll()
{
    V_BaseObject::Reset();
    m_Extent.Set(0.0f, 0.0f, 0.0f);
}

bool V_SortableObject::WriteVersion(V_File& file)
{
    return V_WriteU32(file, kSortableRecordVersion);
}

bool V_SortableObject::ReadVersion(V_File& file)
{
    return V_ReadExpectedU32(file, kSortableRecordVersion);
}

bool V_SortableObject::WriteToFile(V_File& file) const
{
    return V_WriteVector(file, m_Extent);
}

bool V_SortableObject::ReadFromFile(V_File& file)
{
    // The object stays out of its sorts even when the read below fails.
    RemoveFromAllSorts();
    return V_ReadVector(file, m_Extent);
}
