#pragma once
// A further node of a sound; the node's GUID is taken when the command is set up, so a redo makes the same node.

#include "editor/sounds/SoundNodeCmd.h"

class PlaceSoundNodeCmd : public SoundNodeCmd
{
public:
    PlaceSoundNodeCmd();

    void Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position);
    bool Execute() override;
    bool UnExecute() override;

    uint32_t GetNodeGUID() const { return m_NodeGUID; }
};
