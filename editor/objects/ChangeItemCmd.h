#pragma once
// What the change commands share: two copies of one placed item, from before and after an edit in the Properties
// bar, that are never filed in a manager and hold nothing of the live item (no engine handle). Execute brings the
// live item to the after copy, undo back to the before copy; the item is found again by GUID on every run, so a
// delete and its undo in between leave the command working on the item that came back.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <cstdint>

class Editor_Placeable;

// Whether the two copies' names differ (in length or in a case-sensitive comparison). When they do, the document's
// pool of names gives up the from-name and takes the to-name, and the item takes it.
bool ChangeItemName(CMedDoc& doc, Editor_Placeable& item, const Editor_Placeable& from, const Editor_Placeable& to);

template <typename Item> class ChangeItemCmd : public UndoableCmd
{
public:
    ~ChangeItemCmd() override
    {
        V_DeleteObject(m_pBefore);
        V_DeleteObject(m_pAfter);
    }

    // False, nothing changed, when no live item has the copies' GUID.
    bool Execute() override { return Apply(*m_pBefore, *m_pAfter) && ExecuteChildren(); }
    bool UnExecute() override { return UnExecuteChildren() && Apply(*m_pAfter, *m_pBefore); }

    const Item& GetBefore() const { return *m_pBefore; }
    const Item& GetAfter() const { return *m_pAfter; }

protected:
    ChangeItemCmd(const char16_t* label, int32_t icon)
        : m_pBefore(V_NewObject<Item>(V_THIS_FILE, __LINE__)), m_pAfter(V_NewObject<Item>(V_THIS_FILE, __LINE__))
    {
        m_Name = label;
        m_IconIndex = icon;
    }

    // Keeps the document and copies both items without their engine handles; false, after the assertion, without
    // the document or an item.
    bool TakeCopies(CMedDoc* pDoc, const Item* pOld, const Item* pNew)
    {
        if (!TakeDocument(pDoc, pOld, u"pOld") || !Found(pNew, u"pNew"))
            return false;
        m_pBefore->CopyFrom(*pOld);
        m_pAfter->CopyFrom(*pNew);
        ForgetEngineHandle(*m_pBefore);
        ForgetEngineHandle(*m_pAfter);
        return true;
    }
    // The engine object the copy names is the live item's: a delete and its undo give it back and take a new one.
    virtual void ForgetEngineHandle(Item& copy) = 0;
    // The live item from the from-copy's state to the to-copy's; false, nothing changed, without the item.
    virtual bool Apply(Item& from, Item& to) = 0;
    bool IsUndo(const Item& to) const { return &to == m_pBefore; }

    Item* m_pBefore;
    Item* m_pAfter;
};
