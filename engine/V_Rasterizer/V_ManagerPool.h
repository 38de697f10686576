#pragma once
// The fixed pool every rasterizer manager keeps: one registered array of objects lent out through a pool list
// whose nodes are the manager's handles; each object is built when it is first lent out.

#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/containers/V_PoolStorage.h"

template <typename T> class V_ManagerPool
{
public:
    using Handle = typename V_PoolList<T>::Node*;

    // A fresh array of capacity objects, all free; whatever the pool held before is dropped without a call.
    void Init(uint32_t capacity, const char16_t* sourceFile, int32_t line)
    {
        Destroy();
        m_Objects.Allocate(capacity, sourceFile, line);
        m_Pool.Init(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            m_Pool.AddToPool(m_Objects.GetSlot(i));
        m_Capacity = capacity;
    }

    void Destroy()
    {
        m_Objects.Free();
        m_Pool.Destroy();
        m_Capacity = 0;
    }

    // Null (and an empty handle) when the pool is not set up or every object is lent out.
    T* Acquire(Handle& handle)
    {
        handle = nullptr;
        return IsCreated() ? m_Objects.Build(m_Pool.Acquire(handle)) : nullptr;
    }

    void Release(Handle handle) { m_Pool.Release(handle); }

    static T* Get(Handle handle) { return handle != nullptr ? handle->element : nullptr; }

    template <typename F> void ForEachUsed(F&& visit)
    {
        if (!IsCreated())
            return;
        for (T* object = m_Pool.GetFirst(); object != nullptr; object = m_Pool.GetNext())
            visit(*object);
    }

    bool IsCreated() const { return m_Objects.GetData() != nullptr; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetUsedSize() const { return m_Pool.GetUsedSize(); }

private:
    V_PoolStorage<T> m_Objects;
    V_PoolList<T> m_Pool;
    uint32_t m_Capacity = 0;
};
