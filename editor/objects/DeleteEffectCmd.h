#pragma once
// Deleting one placed effect. The command keeps a copy of the effect as it was when set up: Execute finds the live
// effect by the copy's GUID and deletes it with its engine effect, undo builds it again from the copy under the same
// GUID with a new engine effect, started at the time of the undo on the effect's layer.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_Effect;

class DeleteEffectCmd : public UndoableCmd
{
public:
    DeleteEffectCmd();
    ~DeleteEffectCmd() override;

    // Takes the copy of the effect.
    void Init(CMedDoc* pDoc, Editor_Effect* pEffect);
    // False, nothing changed, when no live effect has the copy's GUID.
    bool Execute() override;
    // False, nothing changed, when the engine effect of an effect that had one cannot be made again.
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Effect* m_pEffect = nullptr;
};
