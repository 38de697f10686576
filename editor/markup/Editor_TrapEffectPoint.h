#pragma once
// A effect point of a trap, drawn in red.

#include "editor/markup/Editor_TrapEntity.h"

class Editor_TrapEffectPoint : public Editor_TrapEntity
{
public:
    Editor_TrapEffectPoint();

    void Reset() override;
    void Draw() override;
};
