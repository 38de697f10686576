#pragma once
// A change of a sound's name, volume, ranges or game-volume override: the sound before and after the change are
// kept whole (without their models) and copied into the live sound, which starts again with its new values.

#include "editor/document/UndoableCmd.h"
#include "editor/sounds/Editor_Sound.h"

class ChangeSoundCmd : public UndoableCmd
{
public:
    ChangeSoundCmd();

    void Init(CMedDoc* pDoc, const Editor_Sound& before, const Editor_Sound& after);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The live sound becomes the target copy; a new name takes the old one's place in the document's names.
    bool Apply(const Editor_Sound& from, const Editor_Sound& to);

    Editor_Sound m_Before;
    Editor_Sound m_After;
};
