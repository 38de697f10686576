#include "editor/document/UndoableCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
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

bool UndoableCmd::TakeDocument(CMedDoc* pDoc, const void* pItem, const char16_t* itemAssertion)
{
    if (pDoc == nullptr || pItem == nullptr)
        return Found(nullptr, pDoc == nullptr ? u"pDoc" : itemAssertion);
    if (pDoc->m_pRasterView == nullptr)
        Found(nullptr, u"pDoc->m_pRasterView");
    m_pDoc = pDoc;
    return true;
}

bool UndoableCmd::CheckDocument(bool needsTerrain) const
{
    if (m_pDoc == nullptr)
        return Found(nullptr, u"m_pDoc");
    if (m_pDoc->m_pRasterView == nullptr)
        return Found(nullptr, u"m_pDoc->m_pRasterView");
    if (needsTerrain && !m_pDoc->m_LevelSystem.DoesTerrainExist())
        return Found(nullptr, u"m_pDoc->m_LevelSystem.DoesTerrainExist()");
    return true;
}

void UndoableCmd::NotifyViews(intptr_t hint, uintptr_t code) const
{
    m_pDoc->UpdateAllViews(m_pDoc->m_pRasterView, hint, reinterpret_cast<CObject*>(code));
}

bool UndoableCmd::Found(const void* pFound, const char16_t* assertion)
{
    if (pFound != nullptr)
        return true;
    V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
    return false;
}

StartHistoryCmd::StartHistoryCmd()
{
    m_Name = u"Start History";
    m_IconIndex = -1;
}
