#pragma once
// A growable array of values with an optional duplicate check; the engine keeps pools of distinct strings in it.
// Growth and removal copy the whole array.

#include "V_Standard/containers/V_ListCore.h"

inline constexpr uint32_t V_POOL_NOT_ADDED = 0xFFFFFFFFu;

template <typename T> class V_Pool
{
    static constexpr const char16_t* kSource = u"V_Pool.h";

public:
    V_Pool() = default;
    V_Pool(uint32_t initialSize, uint32_t growSize) { Resize(initialSize, growSize); }
    V_Pool(const V_Pool&) = delete;
    V_Pool& operator=(const V_Pool&) = delete;
    ~V_Pool() { FreeData(); }

    void Resize(uint32_t initialSize, uint32_t growSize)
    {
        FreeData();
        m_InitialSize = initialSize ? initialSize : 1;
        m_GrowSize = growSize ? growSize : 1;
        m_CurSize = 0;
        Create();
    }

    void Create()
    {
        V_LIST_ASSERT(kSource, m_InitialSize);
        FreeData();
        m_pData = V_NewArray<T>(m_InitialSize, kSource, __LINE__);
        m_MaxSize = m_InitialSize;
        m_CurSize = 0;
    }

    // The index of the value; V_POOL_NOT_ADDED when a full pool cannot grow.
    uint32_t Add(const T& value, bool allowDuplicates)
    {
        V_LIST_ASSERT(kSource, m_GrowSize);
        uint32_t index = 0;
        if (!allowDuplicates && Find(value, index))
            return index;
        if (m_CurSize == m_MaxSize)
        {
            if (m_GrowSize == 0)
                return V_POOL_NOT_ADDED;
            Reallocate(m_MaxSize + m_GrowSize, m_CurSize);
        }
        m_pData[m_CurSize] = value;
        return m_CurSize++;
    }

    bool Find(const T& value, uint32_t& index) const
    {
        for (uint32_t i = 0; i < m_CurSize; ++i)
            if (m_pData[i] == value)
            {
                index = i;
                return true;
            }
        return false;
    }

    // Later elements move down by one index.
    bool Remove(const T& value)
    {
        uint32_t index = 0;
        if (!Find(value, index))
            return false;
        Reallocate(m_MaxSize, index);
        return true;
    }

    T& GetAt(uint32_t index)
    {
        V_LIST_ASSERT(kSource, index < m_CurSize);
        return m_pData[index < m_CurSize ? index : 0];
    }
    T& operator[](uint32_t index) { return GetAt(index); }

    uint32_t GetSize() const { return m_CurSize; }
    uint32_t GetCapacity() const { return m_MaxSize; }

private:
    // A new array of the capacity holding every element but the one at skipped (m_CurSize: none).
    void Reallocate(uint32_t capacity, uint32_t skipped)
    {
        T* data = V_NewArray<T>(capacity, kSource, __LINE__);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_CurSize; ++i)
            if (i != skipped)
                data[kept++] = m_pData[i];
        V_DeleteArray(m_pData);
        m_pData = data;
        m_MaxSize = capacity;
        m_CurSize = kept;
    }

    void FreeData()
    {
        V_DeleteArray(m_pData);
        m_pData = nullptr;
        m_MaxSize = 0;
    }

    T* m_pData = nullptr;
    uint32_t m_MaxSize = 0;
    uint32_t m_InitialSize = 0;
    uint32_t m_GrowSize = 0;
    uint32_t m_CurSize = 0;
};
