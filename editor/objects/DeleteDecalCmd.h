#pragma once
// Deleting one placed decal. The command keeps a copy of the decal as it was when set up (its placeable data,
// opacity, colour, priority, additive blending and the values the level stores): Execute finds the live decal by
// the copy's GUID and deletes it with its engine decal, undo makes the decal again under the same GUID with a new
// engine decal and gives it the copy's state.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_Decal;

class DeleteDecalCmd : public UndoableCmd
{
public:
    DeleteDecalCmd();
    ~DeleteDecalCmd() override;

    // Takes the copy of the decal.
    void Init(CMedDoc* pDoc, Editor_Decal* pDecal);
    // False, nothing changed, when no live decal has the copy's GUID.
    bool Execute() override;
    // False, nothing changed, when the decal cannot be made again (no ground on its layer, no free engine decal).
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Decal* m_pDecal = nullptr;
    // Additive blending, which a copy does not take from its source.
    bool m_IsAdditive = false;
};
