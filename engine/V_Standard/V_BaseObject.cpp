#include "V_Standard/V_BaseObject.h"

#include "V_Standard/V_Assert.h"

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
