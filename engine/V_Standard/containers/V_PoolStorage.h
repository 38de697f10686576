#pragma once
// The storage of a fixed pool of objects, each built the first time it is lent out. A pool of thousands of large
// objects (materials, decals) is made at every engine start, while a run lends out a few: building them all would
// write every page of the block. The slots' addresses are fixed from the start, so lists can hold them all.

#include "V_Standard/system/V_MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <new>

template <typename T> class V_PoolStorage
{
public:
    V_PoolStorage() = default;
    V_PoolStorage(const V_PoolStorage&) = delete;
    V_PoolStorage& operator=(const V_PoolStorage&) = delete;
    // The owner frees the pool when it shuts down. A static pool still held at exit is left as it is: its objects
    // may reach other statics already gone.
    ~V_PoolStorage() { delete[] m_pBuilt; }

    // count slots, none built yet; registered with the allocation registry as an array of T.
    void Allocate(uint32_t count, const char16_t* sourceFile, int32_t line)
    {
        Free();
        m_pSlots = static_cast<T*>(::operator new(sizeof(T) * (count != 0 ? count : 1), std::align_val_t{alignof(T)}));
        V_MemoryManager::RegisterAllocation(m_pSlots, sizeof(T), count, true, false, sourceFile, line);
        m_pBuilt = new bool[count]();
        m_Count = count;
    }

    // Destroys the objects built, last slot first as delete[] would, and lets the block go.
    void Free()
    {
        if (m_pSlots == nullptr)
            return;
        for (size_t i = m_Count; i-- > 0;)
            if (m_pBuilt[i])
                m_pSlots[i].~T();
        V_MemoryManager::UnregisterAllocation(m_pSlots, true, false);
        ::operator delete(m_pSlots, std::align_val_t{alignof(T)});
        m_pSlots = nullptr;
        delete[] m_pBuilt;
        m_pBuilt = nullptr;
        m_Count = 0;
    }

    // The slot's address; its object may not be built yet.
    T* GetSlot(uint32_t index) const { return m_pSlots + index; }
    T* GetData() const { return m_pSlots; }
    uint32_t GetCount() const { return m_Count; }

    // The object of a slot of this storage, built with T() the first time. A pointer from elsewhere (a caller's
    // own object in a pool that holds both) is handed back as it is.
    T* Build(T* pSlot)
    {
        if (!Holds(pSlot))
            return pSlot;
        const size_t index = static_cast<size_t>(pSlot - m_pSlots);
        if (!m_pBuilt[index])
        {
            ::new (static_cast<void*>(pSlot)) T();
            m_pBuilt[index] = true;
        }
        return pSlot;
    }

    bool IsBuilt(const T* pSlot) const { return Holds(pSlot) && m_pBuilt[static_cast<size_t>(pSlot - m_pSlots)]; }

private:
    bool Holds(const T* pSlot) const
    {
        // Compared as addresses: a pointer from another block has no order against this one.
        const auto address = reinterpret_cast<std::uintptr_t>(pSlot);
        const auto first = reinterpret_cast<std::uintptr_t>(m_pSlots);
        return pSlot != nullptr && m_pSlots != nullptr && address >= first && address < first + sizeof(T) * m_Count;
    }

    T* m_pSlots = nullptr;
    // One flag per slot, a plain array so that the hundreds of files using a pool need not read <vector>.
    bool* m_pBuilt = nullptr;
    uint32_t m_Count = 0;
};
