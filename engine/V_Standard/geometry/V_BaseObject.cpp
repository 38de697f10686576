#include "V_Standard/geometry/V_BaseObject.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t TRANSFORM_VERSION = 1;
} // namespace

V_BaseObject::V_BaseObject()
{
    Reset();
}

void V_BaseObject::Reset()
{
    ResetTransform();
    m_ID = V_ID_NONE;
    m_Word0 = 0;
    m_Word1 = 0;
}

void V_BaseObject::ResetTransform()
{
    m_Position.Set(0.0f, 0.0f, 0.0f);
    m_Rotation.SetIdentity();
    m_Scale.Set(1.0f, 1.0f, 1.0f);
    m_SecondScale.Set(1.0f, 1.0f, 1.0f);
}

uint32_t V_BaseObject::GetID() const
{
    // The assertion's text is kept as it always read.
    // clang-format off
    V_ASSERT(!( V_ID::IsInvalid( m_ID ) ));
    // clang-format on
    return m_ID;
}

void V_BaseObject::ValidateID()
{
    // clang-format off
    V_ASSERT(V_ID::IsInvalid( m_ID ));
    // clang-format on
    // A valid identifier is not validated again, or references to it would go stale.
    if (V_ID::IsInvalid(m_ID) && m_ID != V_ID_NONE)
        m_ID = V_ID::IncrementCount(m_ID);
}

void V_BaseObject::RenewID()
{
    // clang-format off
    V_ASSERT(!V_ID::IsInvalid( m_ID ));
    // clang-format on
    if (!V_ID::IsInvalid(m_ID))
        m_ID = V_ID::IncrementCount(m_ID);
}

void V_BaseObject::InvalidateID()
{
    // clang-format off
    V_ASSERT(!V_ID::IsInvalid( m_ID ));
    // clang-format on
    if (V_ID::IsInvalid(m_ID))
        return;
    m_ID = V_ID::SetInvalid(m_ID);
    ResetTransform();
}

bool V_BaseObject::ReadTransform(V_File& file)
{
    return V_ReadVector(file, m_Position) && V_ReadQuat(file, m_Rotation) && V_ReadVector(file, m_Scale) &&
           V_ReadVector(file, m_SecondScale) && V_ReadU32(file, m_ID);
}

bool V_BaseObject::WriteTransform(V_File& file) const
{
    return V_WriteVector(file, m_Position) && V_WriteQuat(file, m_Rotation) && V_WriteVector(file, m_Scale) &&
           V_WriteVector(file, m_SecondScale) && V_WriteU32(file, m_ID);
}

bool V_BaseObject::WriteVersion(V_File& file)
{
    return V_WriteU32(file, TRANSFORM_VERSION);
}

bool V_BaseObject::ReadVersion(V_File& file)
{
    uint32_t version = 0;
    return V_ReadU32(file, version) && version == TRANSFORM_VERSION;
}
