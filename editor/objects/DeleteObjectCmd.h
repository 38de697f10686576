#pragma once
// Deleting one unit, building or object. The command keeps a whole copy of the object as it was when set up (model
// and walkable surface of its own), never put into the level itself: Execute finds the live object by the copy's
// GUID and deletes it, undo builds it again from the copy under the same GUID and files it. The trap point tied to
// an object goes with it and comes back tied to it.

#include "editor/document/UndoableCmd.h"
#include "editor/markup/DeleteTrapEntityCommand.h"

#include <cstdint>

class Editor_Object;

class DeleteObjectCmd : public UndoableCmd
{
public:
    DeleteObjectCmd();
    ~DeleteObjectCmd() override;

    // Takes the copy of the object.
    void Init(CMedDoc* pDoc, Editor_Object* pObject);
    // Its partners let go of it, its tied trap point, impassability, name, ground decal, walkable surface and
    // player's count go with it; false, nothing changed, when no live item has the copy's GUID.
    bool Execute() override;
    // The object again, joined to its partners, named, counted, impassable where it stood and selected; false,
    // nothing changed, when its type has a ground decal and the document's object decal pool has none free.
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Object* m_pObject = nullptr;
    // Deletes and brings back the tied trap point; never in the history.
    DeleteTrapEntityCommand m_DeleteTrapEntityCmd;
    bool m_TrapEntityDeleted = false;
};
