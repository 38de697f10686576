#include "V_Standard/containers/V_Resource.h"

#include "V_Standard/system/V_Assert.h"

V_Resource::~V_Resource() = default;

void V_Resource::Reset()
{
    m_ResourceID = V_MAX_ULONG;
    m_RefCount = 0;
}

uint32_t V_Resource::AddRef()
{
    V_ASSERT(m_RefCount < V_MAX_ULONG);
    if (m_RefCount < V_MAX_ULONG)
        ++m_RefCount;
    return m_RefCount;
}

uint32_t V_Resource::Release()
{
    V_ASSERT(m_RefCount > 0);
    // A release with no reference left changes nothing: a count that wrapped would keep the resource forever.
    if (m_RefCount > 0)
        --m_RefCount;
    return m_RefCount;
}
