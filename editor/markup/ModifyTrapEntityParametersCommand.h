#pragma once
// A change of a point's name, place, angles and sizes, as a drag's release, the Properties bar and paste make it.
// The old values are the point's snapshots (taken at the press of a drag, or by the last command that changed it),
// so the command holds the state before the change even when the point has already moved. FLT_MAX leaves a size or
// the angles alone.

#include "editor/markup/Editor_TrapEntity.h"
#include "editor/markup/TrapCmd.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class ModifyTrapEntityParametersCommand : public TrapCmd
{
public:
    ModifyTrapEntityParametersCommand();

    void Init(CMedDoc* pDoc, uint32_t entityGUID, const TrapEntityParameters& parameters);
    // False (after the assertion) when the point is gone.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;
    // Whether executing would change the point's place, angles or sizes.
    bool ChangesAnything() const;

    uint32_t m_EntityGUID = V_MAX_ULONG;
    TrapEntityParameters m_OldParameters;
    TrapEntityParameters m_NewParameters;

private:
    // The record onto the point; undo gives back the sizes as they were, unclamped. The snapshots follow.
    bool Apply(const TrapEntityParameters& parameters, bool restore) const;
};
