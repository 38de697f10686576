/*
 * Removes a town grid from the marker manager and rebuilds it from a copy taken at Init. The
 * copy's GUID leads Execute to the live grid, and UnExecute adds a second copy so that the command
 * keeps its own. Besides the grid itself, both directions switch the impassability of its object,
 * off when deleting and on when restoring, before the views are told.
 */
#include "editor/markup/DeleteNexusGridCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"

#include "V_Standard/system/V_MemoryManager.h"

DeleteNexusGridCommand::DeleteNexusGridCommand()
{
    m_Name = u"Delete Nexus Grid";
    m_IconIndex = MARKUP_COMMAND_ICON;
}

DeleteNexusGridCommand::~DeleteNexusGridCommand()
{
    if (m_pNexusGrid != nullptr)
        V_DeleteObject(m_pNexusGrid);
}

void DeleteNexusGridCommand::Init(CMedDoc* pDoc, const Editor_NexusGrid* pGrid)
{
    if (!TakeDocument(pDoc, pGrid, u"pNexusGrid"))
        return;
    if (m_pNexusGrid != nullptr)
        V_DeleteObject(m_pNexusGrid);
    m_pNexusGrid = V_NewObject<Editor_NexusGrid>(V_THIS_FILE, __LINE__);
    pGrid->CopyTo(*m_pNexusGrid);
}

bool DeleteNexusGridCommand::Execute()
{
    if (!CheckDocument(false) || !Found(m_pNexusGrid, u"m_pNexusGrid"))
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    Editor_NexusGrid* pLive = markers.FindNexusGrid(m_pNexusGrid->GetGUID());
    if (pLive == nullptr)
        return false;
    // Has to come before the removal, while the live grid can still be used to lift its object's
    // impassability.
    pLive->ApplyObjectImpassability(false);
    markers.RemoveNexusGrid(m_pNexusGrid->GetGUID());
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_GRIDS_CHANGED);
    ExecuteChildren();
    return true;
}

bool DeleteNexusGridCommand::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(false) || !Found(m_pNexusGrid, u"m_pNexusGrid"))
        return false;
    auto* pNexusGrid = V_NewObject<Editor_NexusGrid>(V_THIS_FILE, __LINE__);
    m_pNexusGrid->CopyTo(*pNexusGrid);
    // The bounds are worked out again from the copied values before the manager receives the grid.
    pNexusGrid->UpdateBounds();
    V_String name;
    pNexusGrid->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    m_pDoc->m_MarkerManager.AddNexusGrid(pNexusGrid);
    // The counterpart of the call in Execute, made once the grid is back in the manager.
    pNexusGrid->ApplyObjectImpassability(true);
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_GRIDS_CHANGED);
    return true;
}

uint32_t DeleteNexusGridCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 4;
}
