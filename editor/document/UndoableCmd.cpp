#include "editor/document/UndoableCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

UndoableCmd::UndoableCmd()
{
    m_ChildCmds.Init(128, 128);
}

UndoableCmd::~UndoableCmd()
{
    while (UndoableCmd* child = m_ChildCmds.RemoveHead())
        V_DeleteObject(child);
}

uint32_t UndoableCmd::GetMemorySize() const
{
    return 8 + 4 * m_ChildCmds.GetSize();
}

bool UndoableCmd::ExecuteChildren()
{
    for (auto* node = m_ChildCmds.GetHeadNode(); node; node = node->next)
        if (!node->element->Execute())
            return false;
    return true;
}

bool UndoableCmd::UnExecuteChildren()
{
    for (auto* node = m_ChildCmds.GetTailNode(); node; node = node->prev)
        if (!node->element->UnExecute())
            return false;
    return true;
}

uint32_t UndoableCmd::GetTotalMemorySize() const
{
    uint32_t total = GetMemorySize();
    for (auto* node = m_ChildCmds.GetHeadNode(); node; node = node->next)
        total += node->element->GetMemorySize();
    return total;
}

StartHistoryCmd::StartHistoryCmd()
{
    m_Name = u"Start History";
    m_IconIndex = -1;
}
