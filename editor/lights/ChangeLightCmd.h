#pragma once
// A change of a light's settings (key frames, name, reactionary flag): the whole light before and after, swapped in
// and out. A light of GUID -1 is the sun of its layer's global light.

#include "editor/document/UndoableCmd.h"
#include "editor/lights/Editor_Light.h"

class ChangeLightCmd : public UndoableCmd
{
public:
    ChangeLightCmd();

    void Init(CMedDoc* pDoc, const Editor_Light* pBeforeLight, const Editor_Light* pAfterLight);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The target takes the state; a new name moves in the document's names. False when the target is missing.
    bool Apply(const Editor_Light& from, const Editor_Light& to);
    // The point light of the before copy's GUID, or its layer's sun; null (after its assertion) when missing.
    Editor_Light* FindTarget();

    Editor_Light m_BeforeLight;
    Editor_Light m_AfterLight;
};
