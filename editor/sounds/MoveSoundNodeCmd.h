#pragma once
// Moving one node of a sound. The caller moves the node first and gives the position it came from; the command
// keeps both places with the node's height above the ground at each, so undo and redo put it back exactly.

#include "editor/sounds/SoundNodeCmd.h"

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class MoveSoundNodeCmd : public SoundNodeCmd
{
public:
    MoveSoundNodeCmd();

    void Init(CMedDoc* pDoc, const Editor_Sound* pSound, const Editor_SoundNode* pNode, const V_Vector& oldPosition);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    bool MoveTo(const V_Vector& position, float heightOffset);

    V_Vector m_OldPosition;
    V_Vector m_NewPosition;
    float m_OldHeightOffset = 0.0f;
    float m_NewHeightOffset = 0.0f;
};
