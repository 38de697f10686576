#pragma once
// The one store of each kind of resource: a fixed array of resource objects lent out through a pool list whose
// nodes are the handles the rest of the system keeps, and a table of which archive resource identifier is loaded
// in which object, so that the second request for an identifier shares the object instead of loading it again.

#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/containers/V_PoolStorage.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

class V_String;

template <typename T> class V_ResourceManager
{
    static constexpr const char16_t* kSource = u"V_ResourceManager.h";

public:
    using Handle = typename V_PoolList<T>::Node*;

    // count objects over maxIDs identifiers; a count of 0 leaves the manager untouched.
    static void Initialize(uint32_t maxIDs, uint32_t count, V_Ark* pArchive)
    {
        if (count == 0)
            return;
        if (m_Resources.GetData())
            Kill();
        m_MaxResourceIDs = maxIDs;
        m_pArchive = pArchive;
        m_NumResources = count;
        m_Resources.Allocate(count, kSource, __LINE__);
        if (maxIDs != 0)
        {
            m_pUsedResources = V_NewArray<Handle>(maxIDs, kSource, __LINE__);
            V_ASSERT(m_pUsedResources);
        }
        m_ResourcePool.Init(count);
        for (uint32_t i = 0; i < count; ++i)
            m_ResourcePool.AddToPool(m_Resources.GetSlot(i));
    }

    static void Kill()
    {
        ReleaseAll();
        m_Resources.Free();
        V_DeleteArray(m_pUsedResources);
        m_pUsedResources = nullptr;
        m_NumResources = 0;
        m_MaxResourceIDs = 0;
        m_pArchive = nullptr;
        m_ResourcePool.Destroy();
    }

    // Every object free again; handles held elsewhere become stale.
    static void ReleaseAll()
    {
        for (T* pResource = m_ResourcePool.GetFirst(); pResource; pResource = m_ResourcePool.GetNext())
            pResource->ReleaseBuffer();
        m_ResourcePool.RemoveAll();
        for (uint32_t i = 0; m_pUsedResources && i < m_MaxResourceIDs; ++i)
            m_pUsedResources[i] = nullptr;
    }

    // The first request for an identifier loads it; later ones share the same object.
    static Handle Acquire(uint32_t resourceID)
    {
        if (resourceID >= m_MaxResourceIDs)
            return nullptr;
        V_ASSERT(m_pUsedResources);
        if (!m_pUsedResources)
            return nullptr;
        if (Handle hLoaded = AddRef(m_pUsedResources[resourceID]))
            return hLoaded;
        Handle hNode =
            TakeFilled([resourceID](T& resource) { return resource.LoadFromArchive(resourceID, m_pArchive); });
        if (hNode)
            m_pUsedResources[resourceID] = hNode;
        return hNode;
    }

    // Every call loads a new copy; it is not entered in the identifier table.
    static Handle AcquireFromFile(const V_String& fileName)
    {
        return TakeFilled([&fileName](T& resource) { return resource.LoadFromFile(fileName); });
    }

    static Handle Create()
    {
        return TakeFilled([](T&) { return true; });
    }

    // For resource types that can be copied: T::CopyFrom takes the source's contents.
    static Handle CreateCopy(const T& source)
    {
        return TakeFilled(
            [&source](T& resource)
            {
                resource.CopyFrom(source);
                return true;
            });
    }

    static Handle AddRef(Handle hResource)
    {
        T* pResource = GetElement(hResource);
        if (!pResource)
            return nullptr;
        pResource->AddRef();
        return hResource;
    }

    // The last release unloads the resource and returns its object to the pool, to be the next one taken.
    static void Release(Handle hResource)
    {
        T* pResource = GetElement(hResource);
        if (!pResource)
            return;
        // A handle released once too often must not return its node to the pool a second time.
        const bool wasHeld = pResource->GetRefCount() > 0;
        if (pResource->Release() > 0 || !wasHeld)
            return;
        pResource->ReleaseBuffer();
        if (pResource->GetResourceID() < m_MaxResourceIDs)
        {
            V_ASSERT(m_pUsedResources);
            if (m_pUsedResources)
                m_pUsedResources[pResource->GetResourceID()] = nullptr;
        }
        m_ResourcePool.Release(hResource, false);
    }

    // The table's handle, without adding a reference.
    static Handle GetResource(uint32_t resourceID)
    {
        V_ASSERT(resourceID < m_MaxResourceIDs);
        V_ASSERT(m_pUsedResources);
        if (resourceID >= m_MaxResourceIDs || !m_pUsedResources)
            return nullptr;
        return m_pUsedResources[resourceID];
    }

    static T* GetElement(Handle hResource) { return V_PoolList<T>::GetElement(hResource); }

    // Bytes held, counted in the 32-bit layout the memory reports use: the manager's five fields, its pool list,
    // the objects, the table of 4-byte handles and the pool's nodes.
    static uint32_t GetMemoryUsage()
    {
        uint32_t bytes = 20 + V_POOL_LIST_OBJECT_SIZE;
        if (m_Resources.GetData())
            bytes += m_NumResources * static_cast<uint32_t>(sizeof(T));
        if (m_pUsedResources)
            bytes += m_MaxResourceIDs * 4;
        return bytes + m_ResourcePool.GetPoolSize() * V_POOL_LIST_NODE_SIZE;
    }

    static uint32_t GetNumResources() { return m_NumResources; }
    static uint32_t GetMaxResourceIDs() { return m_MaxResourceIDs; }
    static uint32_t GetNumUsed() { return m_ResourcePool.GetUsedSize(); }
    static V_Ark* GetArchive() { return m_pArchive; }

protected:
    // A free object, reset and then filled; it holds one reference, or goes back to the pool when filling fails.
    template <typename Fill> static Handle TakeFilled(Fill fill)
    {
        Handle hNode = nullptr;
        T* pResource = m_Resources.Build(m_ResourcePool.Acquire(hNode, false, false));
        if (!pResource)
            return nullptr;
        pResource->Reset();
        if (!fill(*pResource))
        {
            m_ResourcePool.Release(hNode, false);
            return nullptr;
        }
        pResource->AddRef();
        return hNode;
    }

    // Each object is built when it is first lent out.
    inline static V_PoolStorage<T> m_Resources;
    inline static uint32_t m_NumResources = 0;
    inline static Handle* m_pUsedResources = nullptr;
    inline static uint32_t m_MaxResourceIDs = 0;
    inline static V_Ark* m_pArchive = nullptr;
    inline static V_PoolList<T> m_ResourcePool;
};
