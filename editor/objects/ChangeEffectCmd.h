#pragma once
// An edit of a placed effect's name or opacity in the Properties bar, as one history step. Each run copies the
// side's copy into the live effect, which keeps its own engine effect, and passes opacity and colour on to that.

#include "editor/objects/ChangeItemCmd.h"
#include "editor/objects/Editor_Effect.h"

class ChangeEffectCmd : public ChangeItemCmd<Editor_Effect>
{
public:
    ChangeEffectCmd();

    void Init(CMedDoc* pDoc, const Editor_Effect* pOldEffect, const Editor_Effect* pNewEffect);
    uint32_t GetMemorySize() const override;

private:
    void ForgetEngineHandle(Editor_Effect& copy) override;
    bool Apply(Editor_Effect& from, Editor_Effect& to) override;
};
