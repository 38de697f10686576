#pragma once
// Deleting a point light. The command keeps a copy of it, from which the undo builds it again under the same GUID,
// name, position, layer and key frames, with a new marker model and engine light.

#include "editor/document/UndoableCmd.h"

class Editor_Light;

class DeleteLightCmd : public UndoableCmd
{
public:
    DeleteLightCmd();
    ~DeleteLightCmd() override;

    void Init(CMedDoc* pDoc, const Editor_Light* pLight);
    bool Execute() override;
    // False (after "Sorry, the model did not load.") when the marker model does not load: nothing is made then.
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Light* m_pLight = nullptr;
};
