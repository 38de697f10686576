#pragma once
// A move, turn or resize of one placed decal; its engine decal follows through the decal's own setters.

#include "editor/objects/TransformItemCmd.h"

class TransformDecalCmd : public TransformPointItemCmd
{
public:
    TransformDecalCmd();

protected:
    Editor_Placeable* FindKindItem() const override;
    void Apply(Editor_Placeable& item, const V_Vector& position, const float angles[3], const V_Vector& scale) override;
};
