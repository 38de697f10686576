#pragma once
// Lists of placeables kept in ascending GUID order (the order of the placeables' comparison): the lookup, the
// insertion that refuses a GUID already listed, and a manager's selection with the items' selection flags.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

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

// The item joins the selection with its flag set, unless it is selected already.
template <typename T> void SelectPlaceable(V_PointerList<T>& selection, T* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (selection.FindPtr(pItem) != nullptr)
        return;
    pItem->SetSelected(true);
    selection.InsertSorted(pItem, true);
}

// The item leaves the selection with its flag cleared; nothing when it is not selected.
template <typename T> void DeselectPlaceable(V_PointerList<T>& selection, T* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    auto* node = selection.FindPtr(pItem);
    if (node == nullptr)
        return;
    pItem->SetSelected(false);
    selection.RemoveAt(node);
}

template <typename T> void ClearPlaceableSelection(V_PointerList<T>& selection)
{
    for (auto* node = selection.GetHeadNode(); node != nullptr; node = node->next)
        node->element->SetSelected(false);
    selection.RemoveAll();
}

// Empties an owning list, deleting every placeable it held.
template <typename T> void DeleteListedPlaceables(V_PointerList<T>& list)
{
    while (T* pItem = list.RemoveHead())
        V_DeleteObject(pItem);
}
