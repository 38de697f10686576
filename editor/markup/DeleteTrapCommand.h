#pragma once
// Deleting a trap with every point it has, each through a Delete Trap Entity command of its own that this command
// keeps (outside the history). Undo brings the trap back under its GUID with its name, values and owner, then its
// points.

#include "editor/markup/DeleteTrapEntityCommand.h"
#include "editor/markup/Editor_Trap.h"
#include "editor/markup/TrapCmd.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class DeleteTrapCommand : public TrapCmd
{
public:
    DeleteTrapCommand();
    ~DeleteTrapCommand() override;

    void Init(CMedDoc* pDoc, uint32_t trapGUID);
    // False (nothing changed) when the trap is gone or one of its points cannot be deleted.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_TrapGUID = V_MAX_ULONG;
    int32_t m_TrapType = -1;
    // One per point the trap had at the last run: disarm, then trigger, then effect points, each in list order.
    V_PointerList<DeleteTrapEntityCommand> m_DeleteEntityCmds;
    // The trap's name, its values as it stored them and its owner, as the last run found them.
    TrapParameters m_Parameters;

private:
    // The point commands are undone, last first, and dropped.
    void UndoEntityDeletes();
    void DeleteEntityCommands();
};
