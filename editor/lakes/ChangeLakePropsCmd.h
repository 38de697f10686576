#pragma once
// All settings of one lake, its name included, replaced from the lake panel; undo gives back the old ones. The lake
// is left without water, so the next rebuild of the lakes builds it with the new settings.

#include "editor/document/UndoableCmd.h"
#include "editor/lakes/Editor_Water.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class ChangeLakePropsCmd : public UndoableCmd
{
public:
    ChangeLakePropsCmd();
    ~ChangeLakePropsCmd() override;

    void Init(CMedDoc* pDoc, uint32_t lakeID, const Editor_Water* pNewLake);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_LakeID = V_MAX_ULONG;
    Editor_Water m_OldLake;
    Editor_Water m_NewLake;

private:
    // The lake given the settings; false, after the assertion, when it is gone.
    bool Apply(const Editor_Water& settings);
};
