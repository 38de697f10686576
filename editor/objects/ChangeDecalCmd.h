#pragma once
// An edit of a placed decal's name, opacity or priority in the Properties bar, as one history step. Each run copies
// the side's copy into the live decal, which keeps its own engine decal, and passes opacity and priority on to that.

#include "editor/objects/ChangeItemCmd.h"
#include "editor/objects/Editor_Decal.h"

class ChangeDecalCmd : public ChangeItemCmd<Editor_Decal>
{
public:
    ChangeDecalCmd();

    void Init(CMedDoc* pDoc, const Editor_Decal* pOldDecal, const Editor_Decal* pNewDecal);
    uint32_t GetMemorySize() const override;

private:
    void ForgetEngineHandle(Editor_Decal& copy) override;
    bool Apply(Editor_Decal& from, Editor_Decal& to) override;
};
