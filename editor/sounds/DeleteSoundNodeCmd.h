#pragma once
// Taking one node from a sound of several; the undo puts it back in its place with its height above the ground.

#include "editor/sounds/SoundNodeCmd.h"

class DeleteSoundNodeCmd : public SoundNodeCmd
{
public:
    DeleteSoundNodeCmd();

    // The node of the sound exactly at the position.
    void Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position);
    bool Execute() override;
    bool UnExecute() override;
};
