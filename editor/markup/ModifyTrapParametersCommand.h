#pragma once
// A change of a trap's name, values or owner, as the Properties bar and paste make it: a value left at its sentinel
// and an empty name leave the trap's own alone. Undo puts back the name and every value as the trap stored it, so a
// value that deferred to the type defers to it again.

#include "editor/markup/Editor_Trap.h"
#include "editor/markup/TrapCmd.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class ModifyTrapParametersCommand : public TrapCmd
{
public:
    ModifyTrapParametersCommand();

    void Init(CMedDoc* pDoc, uint32_t trapGUID, const TrapParameters& parameters);
    // False (after the assertion) when the trap is gone.
    bool Execute() override;
    bool UnExecute() override;

    uint32_t m_TrapGUID = V_MAX_ULONG;
    TrapParameters m_OldParameters;
    TrapParameters m_NewParameters;
};
