#pragma once
// What the spawn and group delete commands do with the delete commands of what they own: make, run and keep one per
// owned item (the list's head each time, since each run removes it), and undo and drop them in order.

#include "editor/document/CMedDoc.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_MemoryManager.h"

// False when an item's command failed (the item stays, and the rest are not tried).
template <typename Command, typename Item>
bool RunSpawnChildDeletes(CMedDoc* pDoc, const V_PointerList<Item>& items, V_PointerList<Command>& commands)
{
    while (auto* node = items.GetHeadNode())
    {
        auto* pCommand = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCommand->Init(pDoc, node->element);
        if (!pCommand->Execute())
        {
            V_DeleteObject(pCommand);
            return false;
        }
        commands.AddTail(pCommand);
    }
    return true;
}

template <typename Command> bool UndoSpawnChildDeletes(V_PointerList<Command>& commands)
{
    bool restored = true;
    while (Command* pCommand = commands.RemoveHead())
    {
        restored = pCommand->UnExecute() && restored;
        V_DeleteObject(pCommand);
    }
    return restored;
}

template <typename Command> void DeleteSpawnChildCommands(V_PointerList<Command>& commands)
{
    while (Command* pCommand = commands.RemoveHead())
        V_DeleteObject(pCommand);
}
