#pragma once
// A move, turn or resize of one placed effect. An effect is sized by one factor: the old one is the x of the saved
// scale, the new one the effect's factor when the command is set up.

#include "editor/objects/TransformItemCmd.h"

class TransformEffectCmd : public TransformPointItemCmd
{
public:
    TransformEffectCmd();

protected:
    void InitKind(Editor_Placeable& item) override;
    Editor_Placeable* FindKindItem() const override;
    void Apply(Editor_Placeable& item, const V_Vector& position, const float angles[3], const V_Vector& scale) override;
};
