#pragma once
// The base of the commands that create, delete and change monster spawns: they refer to spawns, groups and entities
// only by GUID and look them up through the document's spawn manager at every run, and they tell the unit spawn
// panel what changed.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_MonsterSpawnManager;

// The hint objects of the spawn panel's notifications (hint code 5): rebuild the tree, refresh the properties.
inline constexpr uintptr_t SPAWN_HINT_TREE = 75;
inline constexpr uintptr_t SPAWN_HINT_PROPERTIES = 76;
inline constexpr int32_t SPAWN_COMMAND_ICON = 12;

class MonsterSpawnCmd : public UndoableCmd
{
protected:
    explicit MonsterSpawnCmd(const char16_t* name);

    // The document and its 3D view (after the assertion of the missing one) and, with a document, its manager.
    bool StoreDocument(CMedDoc* pDoc);
    Editor_MonsterSpawnManager& Spawns() const;
    // The smallest free "<base> <n>"; it joins the pool of names when the item it names is added.
    V_String NewName(const char16_t* base) const;
    // The panel rebuilds its tree, then (with properties) its property controls.
    void NotifyPanel(bool properties = true) const;
};
