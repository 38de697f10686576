#pragma once
// The array rule of a model definition's tables: every change builds a new array of exactly the new count, copies
// the kept elements into it in order and only then frees the old one (so a value may come from the old array).

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstdint>
#include <utility>

namespace V_ModelDataArrays
{

// Inserts value at index (at most count; count appends).
template <typename T> void Insert(T*& pArray, uint32_t& count, uint32_t index, const T& value)
{
    if (index > count)
        index = count;
    T* pGrown = V_NewArray<T>(count + 1, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < index; ++i)
        pGrown[i] = pArray[i];
    pGrown[index] = value;
    for (uint32_t i = index; i < count; ++i)
        pGrown[i + 1] = pArray[i];
    V_FreeArray(pArray);
    pArray = pGrown;
    ++count;
}

template <typename T> void Append(T*& pArray, uint32_t& count, const T& value)
{
    Insert(pArray, count, count, value);
}

// Removes entry index; the last one leaves no array.
template <typename T> void Remove(T*& pArray, uint32_t& count, uint32_t index)
{
    if (index >= count)
        return;
    T* pShrunk = nullptr;
    if (count > 1)
    {
        pShrunk = V_NewArray<T>(count - 1, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0, to = 0; i < count; ++i)
            if (i != index)
                pShrunk[to++] = pArray[i];
    }
    V_FreeArray(pArray);
    pArray = pShrunk;
    --count;
}

template <typename T> void Swap(T* pArray, uint32_t count, uint32_t index1, uint32_t index2)
{
    if (index1 >= count || index2 >= count || index1 == index2)
        return;
    T copy = pArray[index1];
    pArray[index1] = pArray[index2];
    pArray[index2] = copy;
}

template <typename T> void Clear(T*& pArray, uint32_t& count)
{
    V_FreeArray(pArray);
    count = 0;
}

// How a stored index follows its table: two entries exchanged, one removed (its index becomes none), or one
// inserted. None (V_MAX_ULONG) stays none.
enum class Renumbering
{
    Swap,
    Remove,
    Insert
};

inline uint32_t Renumbered(uint32_t value, Renumbering how, uint32_t index, uint32_t other = 0)
{
    if (value == V_MAX_ULONG)
        return value;
    switch (how)
    {
    case Renumbering::Swap:
        return value == index ? other : value == other ? index : value;
    case Renumbering::Remove:
        return value == index ? V_MAX_ULONG : value > index ? value - 1 : value;
    case Renumbering::Insert:
        return value >= index ? value + 1 : value;
    }
    return value;
}
} // namespace V_ModelDataArrays
