#pragma once
// Data that many objects share and that is expensive to load (a texture, a shader effect, a sound event): it counts
// its references and knows how to load itself from an archive entry or a file and how to let go of what it holds.
// Its resource manager lends it out and shares it by archive resource identifier.

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_Ark;
class V_String;

class V_Resource
{
public:
    V_Resource() = default;
    V_Resource(const V_Resource&) = delete;
    V_Resource& operator=(const V_Resource&) = delete;

    // The virtual operations, in this order in every derived class.
    virtual ~V_Resource() = 0;
    // No identifier, no reference; a derived class also clears its own members.
    virtual void Reset();
    // Frees the device object or the data the resource loaded.
    virtual void ReleaseBuffer() = 0;
    virtual bool LoadFromFile(const V_String& fileName) = 0;
    // Loads the archive entry of the identifier and keeps the identifier in m_ResourceID.
    virtual bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) = 0;
    virtual bool SaveToFile(const V_String& fileName) = 0;

    uint32_t AddRef();
    uint32_t Release();

    uint32_t GetResourceID() const { return m_ResourceID; }
    uint32_t GetRefCount() const { return m_RefCount; }

protected:
    uint32_t m_ResourceID = V_MAX_ULONG;
    uint32_t m_RefCount = 0;
};
