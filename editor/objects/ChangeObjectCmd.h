#pragma once
// An edit of a unit's, building's or object's properties in the Properties bar, as one history step: the copies
// from before and after it and the model colour of each side. Besides the copy itself each run re-applies what the
// copy does not reach: the model colour, a unit's or building's team colour and player count, the scale, the
// impassable footprint and a rename in the pool of names.

#include "editor/objects/ChangeItemCmd.h"
#include "editor/objects/Editor_Object.h"

#include "V_Standard/math/V_Color.h"

class ChangeObjectCmd : public ChangeItemCmd<Editor_Object>
{
public:
    ChangeObjectCmd();

    // Copies both objects (each copy with a model of its own).
    void Init(CMedDoc* pDoc, const Editor_Object* pOldObject, const Editor_Object* pNewObject,
              const V_Color& oldColor, const V_Color& newColor);
    uint32_t GetMemorySize() const override;

private:
    void ForgetEngineHandle(Editor_Object& copy) override;
    bool Apply(Editor_Object& from, Editor_Object& to) override;

    V_Color m_OldColor = V_Color(0u);
    V_Color m_NewColor = V_Color(0u);
};
