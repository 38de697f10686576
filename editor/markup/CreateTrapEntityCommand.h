#pragma once
// A new disarm, trigger or effect point of a trap: where the designer clicked, or tied to a placed object (which
// then lets go of the point it was tied to before; undo ties it to that point again). The GUID is taken once and the
// point's layer with it, so a redo makes the same point.

#include "editor/markup/DeleteTrapEntityCommand.h"
#include "editor/markup/TrapCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class CreateTrapEntityCommand : public TrapCmd
{
public:
    CreateTrapEntityCommand();

    // The object is -1 for a point of the position; an object point stands where its object does.
    void Init(CMedDoc* pDoc, const V_Vector& position, uint32_t trapGUID, int32_t functionMode, int32_t entityKind,
              uint32_t editorObjectGUID);
    // The new point, alone selected. False (nothing changed) when the trap, the object, the kind or the mode is
    // missing or the manager holds the GUID.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    int32_t m_FunctionMode = -1;
    int32_t m_EntityKind = -1;
    uint32_t m_EntityGUID = V_MAX_ULONG;
    V_Vector m_Position;
    uint32_t m_TrapGUID = V_MAX_ULONG;
    uint32_t m_EditorObjectGUID = V_MAX_ULONG;
    uint32_t m_TerrainLayer = 0;
    bool m_ReplacesLink = false;
    // Deletes and brings back the point the object was tied to before; never in the history.
    DeleteTrapEntityCommand m_DeleteLinkedEntityCmd;

private:
    Editor_TrapEntity* BuildPointEntity(Editor_Trap& trap);
    Editor_TrapEntity* BuildObjectEntity(Editor_Trap& trap, Editor_Object& object);
};
