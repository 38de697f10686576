#pragma once
// The base of the commands that give a sound a node or take one away: the sound and the node are named by GUID,
// and the node's place and height above the ground are kept, so that either direction puts the node back exactly.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Sound;

class SoundNodeCmd : public UndoableCmd
{
public:
    uint32_t GetMemorySize() const override;

protected:
    // The node joins the sound at its place in GUID order; false when the document or the sound is gone.
    bool AddNode();
    // The node at the kept position leaves the sound; false when the document or the sound is gone.
    bool RemoveNode();
    // The sound the command names, or null (after the assertion) when the document or the sound is gone.
    Editor_Sound* FindSound() const;

    V_Vector m_Position;
    uint32_t m_SoundGUID = V_MAX_ULONG;
    uint32_t m_NodeGUID = V_MAX_ULONG;
    float m_HeightOffset = 0.0f;
};
