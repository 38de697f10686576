#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

bool CMedDoc::ExecuteCommand(UndoableCmd* pCmd, bool asChild)
{
    if (pCmd == nullptr)
        return false;
    // A command that could not make its change has nothing to undo.
    if (!pCmd->Execute())
    {
        V_DeleteObject(pCmd);
        return false;
    }
    AddCommand(pCmd, asChild);
    return true;
}

void CMedDoc::AddCommand(UndoableCmd* pCmd, bool asChild)
{
    V_ASSERT(pCmd);
    if (pCmd == nullptr)
        return;
    DeleteRedoCommands();
    if (asChild)
    {
        UndoableCmd* pParentCmd = m_pCurrentHistoryNode != nullptr ? m_pCurrentHistoryNode->element : nullptr;
        V_ASSERT(pParentCmd);
        if (pParentCmd == nullptr)
        {
            // No stroke to join, and a command outside the history could never be undone or freed.
            V_DeleteObject(pCmd);
            return;
        }
        // "Start History" is never undone or redone, so its children would be neither: the command starts an
        // entry of its own instead.
        if (m_pCurrentHistoryNode == m_History.GetHeadNode())
            AppendToHistory(pCmd);
        else
            pParentCmd->m_ChildCmds.AddTail(pCmd);
    }
    else
        AppendToHistory(pCmd);
    NoteGroundEdit();
    SetModifiedFlag(TRUE);
    RefreshHistoryWindow();
}

void CMedDoc::AppendToHistory(UndoableCmd* pCmd)
{
    const uint32_t count = m_History.GetSize();
    uint64_t total = 0;
    for (HistoryNode* node = m_History.GetHeadNode(); node; node = node->next)
        total += node->element->GetTotalMemorySize();
    // One command goes per call, even when the history is still over its size.
    if (count > m_MaxHistorySize || (count > 3 && total >= MEDDOC_HISTORY_MEMORY_LIMIT))
        RemoveOldestCommand();
    m_pCurrentHistoryNode = m_History.AddTail(pCmd);
}

void CMedDoc::RemoveOldestCommand()
{
    HistoryNode* head = m_History.GetHeadNode();
    HistoryNode* oldest = head != nullptr ? head->next : nullptr;
    if (oldest == nullptr)
        return;
    // An undone oldest command means every command after the head is undone: taking the first of them would leave
    // later ones to be redone without it. The newest undone command goes instead.
    if (!IsAtOrBeforeCurrent(oldest))
        oldest = m_History.GetTailNode();
    else if (oldest == m_pCurrentHistoryNode)
        m_pCurrentHistoryNode = head;
    UndoableCmd* pCmd = oldest->element;
    m_History.RemoveAt(oldest);
    V_DeleteObject(pCmd);
}

void CMedDoc::ResetHistory(bool noStart)
{
    while (UndoableCmd* pCmd = m_History.RemoveHead())
        V_DeleteObject(pCmd);
    m_pCurrentHistoryNode = nullptr;
    if (noStart)
        return;
    // Starting a history is no change to the level: the modified flag stays as it is.
    AppendToHistory(V_NewObject<StartHistoryCmd>(u"" __FILE__, __LINE__));
    RefreshHistoryWindow();
}

void CMedDoc::Undo()
{
    if (m_pCurrentHistoryNode != nullptr && m_pCurrentHistoryNode->prev != nullptr)
        MoveHistoryTo(m_pCurrentHistoryNode->prev);
}

void CMedDoc::Redo()
{
    if (m_pCurrentHistoryNode != nullptr && m_pCurrentHistoryNode->next != nullptr)
        MoveHistoryTo(m_pCurrentHistoryNode->next);
}

void CMedDoc::MoveHistoryTo(HistoryNode* pTarget)
{
    if (pTarget == nullptr || pTarget == m_pCurrentHistoryNode || m_pCurrentHistoryNode == nullptr ||
        m_pCurrentHistoryNode->element == nullptr)
        return;

    if (IsAtOrBeforeCurrent(pTarget))
    {
        while (m_pCurrentHistoryNode != pTarget)
        {
            const bool success = m_pCurrentHistoryNode->element->UnExecute();
            V_ASSERT(success == true);
            m_pCurrentHistoryNode = m_pCurrentHistoryNode->prev;
        }
        NoteGroundEdit();
        SetModifiedFlag(TRUE);
        RedrawView();
        RefreshHistoryWindow();
        m_WaterManager.RebuildAllLakes();
        RebuildAllPassability();
        DropAllPlaceablesToTerrain();
        // Undone steps may have taken away, brought back or changed what the bar shows.
        CRasterView::ShowSelectionProperties(*this);
        return;
    }

    // A node that is not in the redo tail is no place to walk to.
    HistoryNode* node = m_pCurrentHistoryNode->next;
    while (node != nullptr && node != pTarget)
        node = node->next;
    if (node == nullptr)
        return;
    while (m_pCurrentHistoryNode != pTarget)
    {
        m_pCurrentHistoryNode = m_pCurrentHistoryNode->next;
        const bool success = m_pCurrentHistoryNode->element->Execute();
        V_ASSERT(success == true);
    }
    NoteGroundEdit();
    SetModifiedFlag(TRUE);
    RedrawView();
    RefreshHistoryWindow();
    m_WaterManager.RebuildAllLakes();
    RebuildAllPassability();
    // A redone height stroke seats what stands on its ground as the stroke did; the rest is already seated.
    DropAllPlaceablesToTerrain();
    CRasterView::ShowSelectionProperties(*this);
}

void CMedDoc::DeleteRedoCommands()
{
    if (m_pCurrentHistoryNode == nullptr)
        return;
    while (HistoryNode* node = m_pCurrentHistoryNode->next)
    {
        UndoableCmd* pCmd = node->element;
        m_History.RemoveAt(node);
        V_DeleteObject(pCmd);
    }
    RefreshHistoryWindow();
}

void CMedDoc::TrimHistory()
{
    while (m_History.GetSize() > m_MaxHistorySize && m_History.GetSize() > 1)
        RemoveOldestCommand();
    RefreshHistoryWindow();
}

bool CMedDoc::IsAtOrBeforeCurrent(HistoryNode* pNode) const
{
    if (pNode == nullptr || pNode->element == nullptr)
        return false;
    for (HistoryNode* node = m_pCurrentHistoryNode; node != nullptr; node = node->prev)
        if (node == pNode)
            return true;
    return false;
}

void CMedDoc::RefreshHistoryWindow()
{
    // The list follows every change of the history, its shading every move through it.
    if (m_pRasterView != nullptr && m_pRasterView->m_HistoryDlg.GetSafeHwnd() != nullptr)
        m_pRasterView->m_HistoryDlg.FillList(this);
}

void CMedDoc::RedrawView()
{
    if (m_pRasterView != nullptr)
        m_pRasterView->RequestRedraw();
}
