#pragma once
// A disarm point of a trap, drawn in green.

#include "editor/markup/Editor_TrapEntity.h"

class Editor_TrapDisarmPoint : public Editor_TrapEntity
{
public:
    Editor_TrapDisarmPoint();

    void Reset() override;
    void Draw() override;
};
