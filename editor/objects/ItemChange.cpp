/*
 * Chooses the concrete class for an item from its placeable type, once to copy it and once to
 * build its change command. An edit calls CopyOf first, alters the item, then passes the copy and
 * the item to MakeCommand. Both switches group the types alike, so a kind that can be copied also
 * has a command, and a new kind must be added to both.
 */
#include "editor/objects/ItemChange.h"

#include "editor/objects/ChangeDecalCmd.h"
#include "editor/objects/ChangeEffectCmd.h"
#include "editor/objects/ChangeObjectCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The cast is unchecked: the caller must have matched Item to the placeable type, as CopyOf's
// switch does.
template <typename Item> Editor_Placeable* CopyOfKind(const Editor_Placeable& item)
{
    auto* pCopy = V_NewObject<Item>(V_THIS_FILE, __LINE__);
    pCopy->CopyFrom(static_cast<const Item&>(item));
    return pCopy;
}
} // namespace

Editor_Placeable* ItemChange::CopyOf(const Editor_Placeable& item)
{
    switch (item.GetPlaceableType())
    {
    // Units, buildings and objects share the class Editor_Object, so one copy routine serves all
    // three.
    case PLACEABLE_OBJECT_TYPE_UNIT:
    case PLACEABLE_OBJECT_TYPE_BUILDING:
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        return CopyOfKind<Editor_Object>(item);
    case PLACEABLE_OBJECT_TYPE_EFFECT:
        return CopyOfKind<Editor_Effect>(item);
    case PLACEABLE_OBJECT_TYPE_DECAL:
        return CopyOfKind<Editor_Decal>(item);
    default:
        return nullptr;
    }
}

UndoableCmd* ItemChange::MakeCommand(CMedDoc& doc, const Editor_Placeable& before, const Editor_Placeable& after)
{
    // Only the later item's type is looked at, yet both are cast to its class; the two must
    // therefore be of the same kind.
    switch (after.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
    case PLACEABLE_OBJECT_TYPE_BUILDING:
    case PLACEABLE_OBJECT_TYPE_OBJECT:
    {
        auto* pCmd = V_NewObject<ChangeObjectCmd>(V_THIS_FILE, __LINE__);
        const auto& object = static_cast<const Editor_Object&>(after);
        pCmd->Init(&doc, &static_cast<const Editor_Object&>(before), &object, object.GetTint(), object.GetTint());
        return pCmd;
    }
    case PLACEABLE_OBJECT_TYPE_EFFECT:
    {
        auto* pCmd = V_NewObject<ChangeEffectCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, &static_cast<const Editor_Effect&>(before), &static_cast<const Editor_Effect&>(after));
        return pCmd;
    }
    case PLACEABLE_OBJECT_TYPE_DECAL:
    {
        auto* pCmd = V_NewObject<ChangeDecalCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, &static_cast<const Editor_Decal&>(before), &static_cast<const Editor_Decal&>(after));
        return pCmd;
    }
    default:
        return nullptr;
    }
}
