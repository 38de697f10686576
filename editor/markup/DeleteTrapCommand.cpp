/*
 * Deletes a trap with its disarm, trigger and effect points, and restores it with the same GUID,
 * type, parameters and player. Execute saves the trap's values, runs one kept delete command for
 * each point and removes the trap at the end; if a point fails, the finished deletes are undone
 * and the trap stays. UnExecute adds a rebuilt trap and then undoes the point commands. These stay
 * in the list after an undo, until the next Execute or the destructor frees them.
 */
#include "editor/markup/DeleteTrapCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kDeleteTrapEntityBlock = 4;
// What each kept point command counts for in the history's size.
constexpr uint32_t kKeptEntityCommandSize = 272;

// The point commands of one of the trap's lists, made and run in list order; false at the first that fails.
template <typename Point>
bool DeleteTrapPoints(CMedDoc* pDoc, const V_PointerList<Point>& points,
                      V_PointerList<DeleteTrapEntityCommand>& commands)
{
    for (auto* node = points.GetHeadNode(); node != nullptr;)
    {
        // Each run takes its point out of the list.
        const uint32_t guid = node->element->GetGUID();
        node = node->next;
        auto* pCommand = V_NewObject<DeleteTrapEntityCommand>(V_THIS_FILE, __LINE__);
        pCommand->Init(pDoc, guid);
        if (!pCommand->Execute())
        {
            // The failed command never enters the list, so the rollback only undoes commands that
            // did run.
            V_DeleteObject(pCommand);
            return false;
        }
        commands.AddTail(pCommand);
    }
    return true;
}
} // namespace

DeleteTrapCommand::DeleteTrapCommand() : TrapCmd(u"Delete Trap")
{
    m_DeleteEntityCmds.Init(kDeleteTrapEntityBlock, kDeleteTrapEntityBlock);
}

DeleteTrapCommand::~DeleteTrapCommand()
{
    DeleteEntityCommands();
}

void DeleteTrapCommand::Init(CMedDoc* pDoc, uint32_t trapGUID)
{
    if (!StoreDocument(pDoc))
        return;
    m_TrapGUID = trapGUID;
    if (const Editor_Trap* pTrap = RequireTrap(trapGUID, u"pTrap"))
        m_TrapType = static_cast<int32_t>(pTrap->GetTypeIndex());
}

void DeleteTrapCommand::DeleteEntityCommands()
{
    while (DeleteTrapEntityCommand* pCommand = m_DeleteEntityCmds.RemoveHead())
        V_DeleteObject(pCommand);
}

// Rolls back a partly finished Execute from the last delete to the first: if points A and B were
// deleted and C failed, B returns before A. The commands are then freed, as the trap was not
// deleted.
void DeleteTrapCommand::UndoEntityDeletes()
{
    for (auto* node = m_DeleteEntityCmds.GetTailNode(); node != nullptr; node = node->prev)
        node->element->UnExecute();
    DeleteEntityCommands();
}

bool DeleteTrapCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Trap* pTrap = RequireTrap(m_TrapGUID, u"pCurrentlySelectedTrap");
    if (pTrap == nullptr)
        return false;
    // Commands kept from a run that was undone are dropped first. Otherwise the next undo would
    // run them along with the new ones.
    DeleteEntityCommands();
    // Type and parameters are read at each run, so undo restores the trap as it was at the
    // deletion.
    m_TrapType = static_cast<int32_t>(pTrap->GetTypeIndex());
    pTrap->GetParameters(m_Parameters);
    // The player is stored separately after the other parameters, and undo likewise sets it after
    // applying them.
    m_Parameters.m_PlayerID = pTrap->m_PlayerID;
    if (!DeleteTrapPoints(m_pDoc, pTrap->GetDisarmPoints(), m_DeleteEntityCmds) ||
        !DeleteTrapPoints(m_pDoc, pTrap->GetTriggerPoints(), m_DeleteEntityCmds) ||
        !DeleteTrapPoints(m_pDoc, pTrap->GetEffectPoints(), m_DeleteEntityCmds))
    {
        // A trap without all its points would come back without them: it stays as it was.
        UndoEntityDeletes();
        return false;
    }
    V_DeleteObject(Traps().RemoveTrap(m_TrapGUID));
    Refresh();
    return ExecuteChildren();
}

bool DeleteTrapCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    auto* pTrap = V_NewObject<Editor_Trap>(V_THIS_FILE, __LINE__);
    pTrap->SetGUID(m_TrapGUID);
    pTrap->SetPlaceableType(PLACEABLE_OBJECT_TYPE_TRAP);
    pTrap->SetTypeIndex(static_cast<uint32_t>(m_TrapType));
    pTrap->SetName(m_Parameters.m_Name);
    ApplyTrapValues(*pTrap, m_Parameters, true);
    pTrap->m_PlayerID = m_Parameters.m_PlayerID;
    // The trap is added before any point is undone, so the point commands run with their trap
    // present.
    if (!Traps().AddTrap(pTrap))
    {
        V_DeleteObject(pTrap);
        return false;
    }
    // Runs from the head, so points return in the order they were deleted: disarm, trigger, then
    // effect points.
    for (auto* node = m_DeleteEntityCmds.GetHeadNode(); node != nullptr; node = node->next)
        node->element->UnExecute();
    Refresh();
    return true;
}

uint32_t DeleteTrapCommand::GetMemorySize() const
{
    // A trap with 5 points adds 8 + 272 * 5 = 1368 to the base size.
    return UndoableCmd::GetMemorySize() + 8 + kKeptEntityCommandSize * m_DeleteEntityCmds.GetSize();
}
