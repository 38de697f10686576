#pragma once
// Deleting a whole sound. The command keeps a copy of it, from which the undo builds it again under the same GUID
// and name, with a new marker model.

#include "editor/document/UndoableCmd.h"

class Editor_Sound;

class DeleteSoundCmd : public UndoableCmd
{
public:
    DeleteSoundCmd();
    ~DeleteSoundCmd() override;

    void Init(CMedDoc* pDoc, const Editor_Sound* pSound);
    bool Execute() override;
    // False (after "Sorry, the model did not load.") when the marker model does not load: nothing is started then.
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Sound* m_pSound = nullptr;
};
