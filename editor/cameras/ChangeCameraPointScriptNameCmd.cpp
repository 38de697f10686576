/*
 * Renames one camera point undoably: Init records the point's GUID with its old and new names, and
 * both directions address the point by that GUID, so no pointer to it is held between Execute and
 * UnExecute.
 */
#include "editor/cameras/ChangeCameraPointScriptNameCmd.h"

#include "editor/paths/Editor_CameraPoint.h"

ChangeCameraPointScriptNameCmd::ChangeCameraPointScriptNameCmd()
    : CameraPointCmd(u"Change CameraPoint ScriptName", 12)
{
}

void ChangeCameraPointScriptNameCmd::Init(CMedDoc* pDoc, const Editor_CameraPoint& point, const V_String& newName)
{
    m_pDoc = pDoc;
    point.GetName(m_OldName);
    m_NewName = newName;
    m_GUID = point.GetGUID();
}

bool ChangeCameraPointScriptNameCmd::Execute()
{
    if (!CheckDocument(true) || !Rename(m_GUID, m_NewName))
        return false;
    ExecuteChildren();
    return true;
}

bool ChangeCameraPointScriptNameCmd::UnExecute()
{
    // The children are undone before the name goes back, the reverse of Execute; a failed step
    // skips the ones after it.
    return UnExecuteChildren() && CheckDocument(true) && Rename(m_GUID, m_OldName);
}

uint32_t ChangeCameraPointScriptNameCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 2 * kStringObjectSize + 4;
}
