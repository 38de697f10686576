#pragma once
// The base of the commands on one node of a sound: the sound and the node are named by GUID. The commands that give
// a sound a node or take one away keep the node's place and height above the ground, so that either direction puts
// the node back exactly.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Sound;
struct Editor_SoundNode;

class SoundNodeCmd : public UndoableCmd
{
public:
    uint32_t GetMemorySize() const override;

protected:
    // Keeps the document and the sound's GUID; false (after the assertion) without either.
    bool InitSound(CMedDoc* pDoc, const Editor_Sound* pSound);
    // The node joins the sound at its place in GUID order; false when the document or the sound is gone.
    bool AddNode();
    // The node at the kept position leaves the sound; false when the document or the sound is gone.
    bool RemoveNode();
    // The sound the command names, or null (after the assertion) when the document or the sound is gone.
    Editor_Sound* FindSound() const;
    // The node the command names, with its sound; null (after the assertion) when the document, the sound or the
    // node is gone.
    Editor_SoundNode* FindNode(Editor_Sound*& pSound) const;

    V_Vector m_Position;
    uint32_t m_SoundGUID = V_MAX_ULONG;
    uint32_t m_NodeGUID = V_MAX_ULONG;
    float m_HeightOffset = 0.0f;
};
