/*
 * Creates a trap of a given table row and removes it on undo. Init stores the row and a GUID;
 * Execute checks the row, builds the trap and makes it the current and only selected one.
 */
#include "editor/markup/CreateTrapCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"

#include "V_Standard/system/V_MemoryManager.h"

CreateTrapCommand::CreateTrapCommand() : TrapCmd(u"Create Trap") {}

void CreateTrapCommand::Init(CMedDoc* pDoc, int32_t trapType)
{
    if (!StoreDocument(pDoc))
        return;
    m_TrapType = trapType;
    m_TrapGUID = pDoc->TakeNextGUID();
}

bool CreateTrapCommand::Execute()
{
    if (!CheckDocument(false) || Traps().GetNumTrapTypes() == 0)
        return false;
    // A trap of a row the table does not define could be neither shown nor saved.
    const EditorTrapData* pRow = m_TrapType >= 0 ? Traps().GetTrapData(static_cast<uint32_t>(m_TrapType)) : nullptr;
    // A missing row and an unfilled one are both turned into null, so a single check reports
    // either. A negative type never reaches the table.
    if (!Found(pRow != nullptr && pRow->m_IsFilled ? pRow : nullptr, u"pTrapData"))
        return false;
    auto* pTrap = V_NewObject<Editor_Trap>(V_THIS_FILE, __LINE__);
    pTrap->SetGUID(m_TrapGUID);
    pTrap->SetPlaceableType(PLACEABLE_OBJECT_TYPE_TRAP);
    pTrap->SetTypeIndex(static_cast<uint32_t>(m_TrapType));
    V_String name;
    // The name is put together again on each run: a row named "Spike" and GUID 17 give "Spike 17".
    name = pRow->m_Name;
    name.AppendWide(u" ");
    name.AppendUnsigned(m_TrapGUID);
    pTrap->SetName(name);
    if (!Traps().AddTrap(pTrap))
    {
        V_DeleteObject(pTrap);
        return false;
    }
    Traps().m_CurrentTrapGUID = m_TrapGUID;
    Traps().ClearSelection();
    Traps().SelectItem(pTrap);
    Refresh();
    return ExecuteChildren();
}

bool CreateTrapCommand::UnExecute()
{
    // Children are undone first, while the trap they followed still exists.
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_Trap* pTrap = Traps().RemoveTrap(m_TrapGUID);
    if (pTrap == nullptr)
        return false;
    V_DeleteObject(pTrap);
    Refresh();
    return true;
}

uint32_t CreateTrapCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 8;
}
