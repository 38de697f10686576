#pragma once
// The base of every change a designer makes to the level: the edit modes create a command, execute it and hand it
// to the document's history, which undoes and redoes it. The commands of one brush stroke or drag after its first
// become children of that first command, so the whole stroke is one history entry.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class CMedDoc;

class UndoableCmd
{
public:
    UndoableCmd();
    // Deletes the children, each through its own destructor.
    virtual ~UndoableCmd();
    UndoableCmd(const UndoableCmd&) = delete;
    UndoableCmd& operator=(const UndoableCmd&) = delete;

    virtual bool Execute() = 0;
    virtual bool UnExecute() = 0;
    // Bytes the command holds, counted in the 32-bit layout the history's limit was set for (never sizeof): the
    // base is 8 and 4 per child; a derived command adds its own size and that of the data it keeps for undo.
    virtual uint32_t GetMemorySize() const;

    // A derived Execute ends with these, a derived UnExecute begins with those: children run first to last and are
    // undone last to first; each stops at the first child that fails.
    bool ExecuteChildren();
    bool UnExecuteChildren();
    // This command's size and that of each direct child (grandchildren are not added).
    uint32_t GetTotalMemorySize() const;

    // What a kept string or vector adds to a command's size in that layout: the object, not its text.
    static constexpr uint32_t kStringObjectSize = 12;
    static constexpr uint32_t kVectorSize = 16;

protected:
    // What every Init starts with: the creator's document kept, and the item the command is about present. False,
    // after the assertion, without either; a missing 3D view is asserted but the document is kept.
    bool TakeDocument(CMedDoc* pDoc, const void* pItem, const char16_t* itemAssertion);
    bool TakeDocument(CMedDoc* pDoc) { return TakeDocument(pDoc, pDoc, u"pDoc"); }
    // The document, its 3D view and, with needsTerrain, a terrain; false, after the assertion, when one is missing.
    bool CheckDocument(bool needsTerrain) const;
    // Tells the document's views what changed, the 3D view as the sender; code stands in for the hint object.
    void NotifyViews(intptr_t hint, uintptr_t code) const;
    // False, after the assertion of that text, when the object looked up is missing.
    static bool Found(const void* pFound, const char16_t* assertion);

public:
    CMedDoc* m_pDoc = nullptr;
    V_String m_Name;
    // The command's icon in the history window; -1 for none.
    int32_t m_IconIndex = 0;
    // Commands added later in the same stroke, in order of addition; owned.
    V_PointerList<UndoableCmd> m_ChildCmds;
};

// The head of every history: it cannot be undone and does nothing when run.
class StartHistoryCmd : public UndoableCmd
{
public:
    StartHistoryCmd();
    bool Execute() override { return true; }
    bool UnExecute() override { return true; }
};
