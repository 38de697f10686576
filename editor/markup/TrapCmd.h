#pragma once
// The base of the commands that create, delete and change traps and their disarm, trigger and effect points: they
// refer to traps, points and placed objects only by GUID and look them up through the document's managers at every
// run, file and unfile points in one way, and tell the trap panel to rebuild its tree.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_Object;
class Editor_Trap;
class Editor_TrapEntity;
class Editor_TrapManager;
struct TrapParameters;

// The hint object of the trap panel's notification (hint code 5): rebuild the tree.
inline constexpr uintptr_t TRAP_HINT_TREE = 74;

class TrapCmd : public UndoableCmd
{
public:
    // A new point of the kind (0 disarm, 1 trigger, 2 effect) with its placeable type and GUID; null for another
    // kind.
    static Editor_TrapEntity* NewEntity(int32_t kind, uint32_t guid);
    // The kind of a point's placeable type (11, 12, 13); -1 for another type.
    static int32_t KindOfPlaceableType(uint32_t placeableType);
    // "<trap name> Disarm Point <GUID>" for a point of the trap, "Object Disarm Point <GUID>" without one (and so
    // for the trigger and effect kinds).
    static V_String EntityName(const Editor_Trap* pTrap, int32_t kind, uint32_t guid);

protected:
    explicit TrapCmd(const char16_t* name);

    // The document and its 3D view (after the assertion of the missing one).
    bool StoreDocument(CMedDoc* pDoc);
    Editor_TrapManager& Traps() const;
    // The trap of the GUID; null after the assertion of the text when there is none.
    Editor_Trap* RequireTrap(uint32_t guid, const char16_t* assertion) const;
    // The placed object of the object manager, or null.
    Editor_Object* FindObject(uint32_t guid) const;
    // The point of any kind with the GUID, or null.
    Editor_TrapEntity* FindEntity(uint32_t guid) const;
    // Into the manager and the trap's list of the point's kind; false, and the point deleted, when the manager holds
    // its GUID already.
    bool FileEntity(Editor_TrapEntity* pEntity, Editor_Trap& trap) const;
    // Out of the manager's list of its kind and of the trap's; deleted.
    void DeleteEntity(Editor_TrapEntity* pEntity, Editor_Trap& trap) const;
    // The nine values through the trap's setters against its type: with all set, the record's sentinels too (so a
    // value that deferred to the type does so again); otherwise only the values the record gives.
    void ApplyTrapValues(Editor_Trap& trap, const TrapParameters& values, bool all) const;
    // The panel rebuilds its tree.
    void Refresh() const;
    // The Properties bar shows the selected trap or point again, with the values a change gave it.
    void ShowSelectionProperties() const;
};
