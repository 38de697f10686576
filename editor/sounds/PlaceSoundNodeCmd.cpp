/*
 * Adds a node to an existing sound and takes it away on undo through the base class, running child
 * commands after the add and reverting them before the removal.
 */
#include "editor/sounds/PlaceSoundNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

PlaceSoundNodeCmd::PlaceSoundNodeCmd()
{
    m_Name = u"Place Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void PlaceSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position)
{
    if (!InitSound(pDoc, pSound))
        return;
    m_Position = position;
    m_NodeGUID = pDoc->TakeNextGUID();
}

bool PlaceSoundNodeCmd::Execute()
{
    return AddNode() && ExecuteChildren();
}

bool PlaceSoundNodeCmd::UnExecute()
{
    return UnExecuteChildren() && RemoveNode();
}
