#pragma once
// A new trap of a type of the Traps table, named "<type name> <GUID>", made the current trap and selected. The GUID
// is taken once, so a redo makes the same trap and the commands after it still find it.

#include "editor/markup/TrapCmd.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class CreateTrapCommand : public TrapCmd
{
public:
    CreateTrapCommand();

    void Init(CMedDoc* pDoc, int32_t trapType);
    // False (nothing made) without trap types, for a row the table does not fill, or with the GUID taken.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    int32_t m_TrapType = -1;
    uint32_t m_TrapGUID = V_MAX_ULONG;
};
