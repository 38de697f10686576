#pragma once
// A trigger point of a trap, drawn in yellow.

#include "editor/markup/Editor_TrapEntity.h"

class Editor_TrapTriggerPoint : public Editor_TrapEntity
{
public:
    Editor_TrapTriggerPoint();

    void Reset() override;
    void Draw() override;
};
