/*
 * Gives a placed object local bounds, turns them into world bounds, and keeps its visibility
 * culler informed. The setters return early when nothing changes; otherwise they store the value
 * and then call UpdateCuller, which does nothing while the object is unregistered. Clear, Reset
 * and ReadFromFile leave the culler before they replace the bounds, because they write the fields
 * without notifying it.
 */
#include "V_Rasterizer/scene/V_CullableObject.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_VisibilityCuller.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kRecordVersion = 1;
} // namespace

void V_CullableObject::SetPosition(const V_Vector& position)
{
    if (position == m_Position)
        return;
    // Stored before the call, because the culler is handed just the object and has to find the new
    // value in it.
    m_Position = position;
    UpdateCuller();
}

void V_CullableObject::SetScale(const V_Vector& scale)
{
    if (scale == m_Scale)
        return;
    m_Scale = scale;
    UpdateCuller();
}

void V_CullableObject::SetSecondScale(const V_Vector& scale)
{
    if (scale == m_SecondScale)
        return;
    m_SecondScale = scale;
    UpdateCuller();
}

void V_CullableObject::SetBoundsHalfDims(const V_Vector& halfDims)
{
    if (halfDims == m_BoundsHalfDims)
        return;
    m_BoundsHalfDims = halfDims;
    UpdateCuller();
}

void V_CullableObject::SetBoundsCentre(const V_Vector& centre)
{
    if (centre == m_BoundsCentre)
        return;
    m_BoundsCentre = centre;
    UpdateCuller();
}

void V_CullableObject::AddToCuller(V_VisibilityCuller* pCuller)
{
    V_ASSERT(pCuller);
    V_ASSERT(m_pCuller == NULL);
    // The test repeats the assertions so that an object already in a culler is not added to a
    // second one. The pointer m_pCuller is not set here but left to AddObject.
    if (pCuller != nullptr && m_pCuller == nullptr)
        pCuller->AddObject(this);
}

void V_CullableObject::RemoveFromCuller()
{
    if (m_pCuller == nullptr)
        return;
    // Detached while m_pCuller is still set; clearing it afterwards makes a second call harmless.
    m_pCuller->DetachObject(this);
    m_pCuller = nullptr;
}

void V_CullableObject::UpdateCuller()
{
    if (m_pCuller != nullptr)
        m_pCuller->UpdateObject(this);
}

V_Vector V_CullableObject::Scaled(const V_Vector& v) const
{
    V_Vector scaled = v;
    // Both scales multiply: (1, 2, 3) with scale (2, 2, 2) and second scale (1, 0.5, 1) becomes
    // (2, 2, 6).
    scaled.MultiplyComponents(m_Scale);
    scaled.MultiplyComponents(m_SecondScale);
    return scaled;
}

void V_CullableObject::GetScaledBoundsHalfDims(V_Vector& halfDims) const
{
    halfDims = Scaled(m_BoundsHalfDims);
}

void V_CullableObject::GetScaledBoundsCentre(V_Vector& centre) const
{
    centre = Scaled(m_BoundsCentre);
}

void V_CullableObject::GetWorldBoundsCentre(V_Vector& centre) const
{
    // The local centre is scaled before the position is added, so an offset of 1 at scale 2 lies 2
    // units from the position.
    centre = m_Position + Scaled(m_BoundsCentre);
}

void V_CullableObject::GetWorldBounds(V_AABBox& bounds) const
{
    V_Vector centre;
    GetWorldBoundsCentre(centre);
    bounds.SetCentre(centre);
    bounds.SetHalfDims(Scaled(m_BoundsHalfDims));
}

bool V_CullableObject::IsVisible() const
{
    V_AABBox bounds;
    GetWorldBounds(bounds);
    return V_Rasterizer::IsAABBoxVisible(bounds);
}

void V_CullableObject::Clear()
{
    RemoveFromCuller();
    m_BoundsHalfDims.Set(0.0f, 0.0f, 0.0f);
    m_BoundsCentre.Set(0.0f, 0.0f, 0.0f);
}

void V_CullableObject::Reset()
{
    ResetTransform();
    Clear();
}

void V_CullableObject::ResetAll()
{
    // The base class's Reset is named explicitly, as this class's own would go through
    // RemoveFromCuller. Clearing the links of a registered object would leave the culler holding
    // it.
    V_BaseObject::Reset();
    m_BoundsHalfDims.Clear();
    m_BoundsCentre.Clear();
    m_pCuller = nullptr;
    m_CullerNodeIndex = -1;
    m_pNextInCuller = nullptr;
}

bool V_CullableObject::WriteVersion(V_File& file)
{
    return V_WriteU32(file, kRecordVersion);
}

bool V_CullableObject::ReadVersion(V_File& file)
{
    return V_ReadExpectedU32(file, kRecordVersion);
}

bool V_CullableObject::WriteToFile(V_File& file) const
{
    // The version word is not part of this data: callers handle it through WriteVersion and
    // ReadVersion. Position and scale are not written here either.
    return V_WriteVector(file, m_BoundsHalfDims) && V_WriteVector(file, m_BoundsCentre);
}

bool V_CullableObject::ReadFromFile(V_File& file)
{
    RemoveFromCuller();
    // If the second vector fails to read, the half sizes may already be the new ones.
    return V_ReadVector(file, m_BoundsHalfDims) && V_ReadVector(file, m_BoundsCentre);
}
