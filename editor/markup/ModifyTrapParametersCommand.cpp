/*
 * Renames a trap and moves its values and owner between two records, finding the trap by GUID at
 * each run. Init comes first, because it stores the document and fills the old record that
 * UnExecute applies. Children run after the trap's own change and are undone before it, so undo
 * goes in reverse order.
 */
#include "editor/markup/ModifyTrapParametersCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"

ModifyTrapParametersCommand::ModifyTrapParametersCommand() : TrapCmd(u"Modify Trap Parameters") {}

void ModifyTrapParametersCommand::Init(CMedDoc* pDoc, uint32_t trapGUID, const TrapParameters& parameters)
{
    if (!StoreDocument(pDoc))
        return;
    m_TrapGUID = trapGUID;
    m_NewParameters = parameters;
    if (const Editor_Trap* pTrap = RequireTrap(trapGUID, u"pTrap"))
    {
        pTrap->GetParameters(m_OldParameters);
        // Taken straight from the trap, since undo writes the owner back without a sentinel test.
        m_OldParameters.m_PlayerID = pTrap->m_PlayerID;
    }
}

bool ModifyTrapParametersCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Trap* pTrap = RequireTrap(m_TrapGUID, u"pTrap");
    if (pTrap == nullptr)
        return false;
    if (!m_NewParameters.m_Name.IsEmpty())
    {
        V_String name;
        // RenameItem takes the old name as well, so the current one is read at run time.
        pTrap->GetName(name);
        m_pDoc->RenameItem(*pTrap, name, m_NewParameters.m_Name);
    }
    ApplyTrapValues(*pTrap, m_NewParameters, false);
    // -1 leaves the owner alone.
    if (m_NewParameters.m_PlayerID != -1)
        pTrap->m_PlayerID = m_NewParameters.m_PlayerID;
    Refresh();
    ShowSelectionProperties();
    return ExecuteChildren();
}

bool ModifyTrapParametersCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_Trap* pTrap = RequireTrap(m_TrapGUID, u"pTrap");
    if (pTrap == nullptr)
        return false;
    // Only a name the command gave is taken back: otherwise the pool was never touched.
    if (!m_NewParameters.m_Name.IsEmpty() && !m_OldParameters.m_Name.IsEmpty())
    {
        V_String name;
        pTrap->GetName(name);
        m_pDoc->RenameItem(*pTrap, name, m_OldParameters.m_Name);
    }
    ApplyTrapValues(*pTrap, m_OldParameters, true);
    pTrap->m_PlayerID = m_OldParameters.m_PlayerID;
    Refresh();
    ShowSelectionProperties();
    return true;
}
