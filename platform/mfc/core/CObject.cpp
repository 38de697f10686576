/*
 * Answers class questions by following the class records from an object's own record through its
 * bases, until CObject's base function returns null.
 */
#include "mfc/core/CObject.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr,
                                             []() -> const CRuntimeClass* { return nullptr; }};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject == nullptr ? nullptr : m_pfnCreateObject();
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // A class counts as derived from itself, and a null base gives false.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pfnGetBaseClass())
        if (c == base)
            return true;
    return false;
}
