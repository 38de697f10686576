#pragma once
// Lists of placeables kept in ascending GUID order (the order of the placeables' comparison): the lookup and the
// insertion that refuses a GUID already listed.

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

// The node of the placeable with the GUID, or null.
template <typename T> typename V_PointerList<T>::Node* FindPlaceableNode(const V_PointerList<T>& list, uint32_t guid)
{
    for (auto* node = list.GetHeadNode(); node != nullptr && node->element->GetGUID() <= guid; node = node->next)
        if (node->element->GetGUID() == guid)
            return node;
    return nullptr;
}

// Inserts the placeable at its place; false (the list unchanged) when its GUID is listed already.
template <typename T> bool InsertPlaceableByGUID(V_PointerList<T>& list, T* pItem)
{
    if (pItem == nullptr || FindPlaceableNode(list, pItem->GetGUID()) != nullptr)
        return false;
    list.InsertSorted(pItem, true);
    return true;
}

// Unlinks the placeable with the GUID and returns it; null when the list has none.
template <typename T> T* RemovePlaceableByGUID(V_PointerList<T>& list, uint32_t guid)
{
    auto* node = FindPlaceableNode(list, guid);
    if (node == nullptr)
        return nullptr;
    T* pItem = node->element;
    list.RemoveAt(node);
    return pItem;
}
