#pragma once
// The height of one node above the ground, as the Properties bar edits it; the playing event is not moved.

#include "editor/sounds/SoundNodeCmd.h"

#include <cstdint>

class ChangeSoundNodeHeightCmd : public SoundNodeCmd
{
public:
    ChangeSoundNodeHeightCmd();

    // The node's new height is the given z above the ground under it.
    void Init(CMedDoc* pDoc, const Editor_Sound* pSound, const Editor_SoundNode* pNode, float newZ);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    bool ApplyOffset(float from, float to);

    float m_OldHeightOffset = 0.0f;
    float m_NewHeightOffset = 0.0f;
};
