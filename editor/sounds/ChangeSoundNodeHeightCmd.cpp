/*
 * Changes one node's height offset above the terrain and can take the change back. Init turns the
 * wanted z into an offset from the ground below the node; ApplyOffset then serves both directions
 * with the two offsets swapped, finding the node again on each run.
 */
#include "editor/sounds/ChangeSoundNodeHeightCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"

ChangeSoundNodeHeightCmd::ChangeSoundNodeHeightCmd()
{
    m_Name = u"Change Sound Node Height";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void ChangeSoundNodeHeightCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const Editor_SoundNode* pNode,
                                    float newZ)
{
    if (pNode == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!InitSound(pDoc, pSound))
        return;
    m_NodeGUID = pNode->m_GUID;
    m_OldHeightOffset = pNode->m_HeightOffset;
    // With the ground at 10 and newZ at 14 the new offset is 4.
    m_NewHeightOffset =
        newZ - pDoc->m_TerrainManager.GetHeight(pSound->GetTerrainLayer(), pNode->m_Position.x, pNode->m_Position.y);
}

bool ChangeSoundNodeHeightCmd::ApplyOffset(float from, float to)
{
    Editor_Sound* pSound = nullptr;
    Editor_SoundNode* pNode = FindNode(pSound);
    if (pNode == nullptr)
        return false;
    // Only the difference is applied, so the terrain is not read again: z 12 going from offset 2
    // to 5 becomes 15.
    pNode->m_Position.z = pNode->m_Position.z - from + to;
    pNode->m_HeightOffset = to;
    pSound->SetPosition(pNode->m_Position);
    return true;
}

bool ChangeSoundNodeHeightCmd::Execute()
{
    return ApplyOffset(m_OldHeightOffset, m_NewHeightOffset) && ExecuteChildren();
}

bool ChangeSoundNodeHeightCmd::UnExecute()
{
    return UnExecuteChildren() && ApplyOffset(m_NewHeightOffset, m_OldHeightOffset);
}

uint32_t ChangeSoundNodeHeightCmd::GetMemorySize() const
{
    // Both GUIDs and both height offsets.
    return UndoableCmd::GetMemorySize() + 16;
}
