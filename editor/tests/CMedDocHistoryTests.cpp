/*
 * Checks the undo history of CMedDoc by running small commands through it and comparing what they
 * logged and which entries remain. A test allocates a command, ExecuteCommand runs it and the
 * history then owns it; undo, redo, jumps and trimming are observed through the shared m_Log,
 * which tests clear just before the step they measure. The history begins with a head entry named
 * "Start History" that stands for the state before the first command, so command n of an untrimmed
 * history sits at index n. Expected assertions are announced before the call that raises them. The
 * last test replaces the logging commands with real float arithmetic to compare restored data bit
 * by bit.
 */
#include "MedDocTestFixture.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// What the commands of a test did, in order: "do 3", "undo 3", "delete 3".
using Log = std::vector<std::string>;

// Stands in for an edit: it changes nothing but writes each call to the log, and its results and
// reported size can be set from outside, even after the history has taken it.
class RecordingCmd : public UndoableCmd
{
public:
    RecordingCmd(Log& log, int id, uint32_t payload = 0) : m_Payload(payload), m_Log(log), m_Id(id)
    {
        // NamesOf builds the same text, so a change to this format has to be made there too.
        m_Name = V_String(u"Command %d", id);
    }
    // This body runs before the base class destructor, so a parent logs its deletion ahead of any
    // children the base then deletes.
    ~RecordingCmd() override { m_Log.push_back("delete " + std::to_string(m_Id)); }

    bool Execute() override
    {
        m_Log.push_back("do " + std::to_string(m_Id));
        // The children run first in the condition, so they are still executed when m_ExecuteResult
        // is false. The command's own entry is already logged, which gives parent before children.
        return ExecuteChildren() && m_ExecuteResult;
    }
    bool UnExecute() override
    {
        // Children are undone before the parent logs itself, the reverse of Execute. Keeping the
        // result in a variable lets the parent's undo be logged even if a child fails.
        const bool children = UnExecuteChildren();
        m_Log.push_back("undo " + std::to_string(m_Id));
        return children && m_UnExecuteResult;
    }
    // The payload is only a number added to the reported size; no such memory is allocated, so
    // tests can reach megabyte limits cheaply.
    uint32_t GetMemorySize() const override { return UndoableCmd::GetMemorySize() + m_Payload; }

    bool m_ExecuteResult = true;
    bool m_UnExecuteResult = true;
    uint32_t m_Payload;

private:
    Log& m_Log;
    int m_Id;
};

// Counts the rebuilds that follow a walk through the history.
class CountingDoc : public CMedDoc
{
public:
    // Both overrides count the call and leave out the base class work.
    void RebuildAllPassability() override { ++m_PassabilityRebuilds; }
    void DropAllPlaceablesToTerrain() override { ++m_Reseats; }

    int m_PassabilityRebuilds = 0;
    int m_Reseats = 0;
};

class CMedDocHistory : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        m_Counting = std::make_unique<CountingDoc>();
        // An MFC document with this flag set deletes itself when it is closed; here the unique_ptr
        // is the sole owner, so that would be a second delete.
        m_Counting->m_bAutoDelete = FALSE;
    }
    void TearDown() override
    {
        // Commands deleted along with the document still write to m_Log, so the document goes
        // while the fixture's members are alive, and before the base fixture is torn down.
        m_Counting.reset();
        DocumentFixture::TearDown();
    }

    CountingDoc& D() { return *m_Counting; }

    RecordingCmd* Make(int id, uint32_t payload = 0)
    {
        // The empty u"" literal joins with __FILE__ to make the whole path a UTF-16 literal. What
        // is made here must be handed to the document or a parent command, or released with
        // V_DeleteObject.
        return V_NewObject<RecordingCmd>(u"" __FILE__, __LINE__, m_Log, id, payload);
    }
    // Executes a command and hands it to the history, as an edit mode does.
    RecordingCmd* Add(int id, bool asChild = false, uint32_t payload = 0)
    {
        RecordingCmd* cmd = Make(id, payload);
        EXPECT_TRUE(D().ExecuteCommand(cmd, asChild));
        // The pointer is borrowed: it is valid only until the history drops the command. A command
        // meant to fail cannot go through here, because success is expected above.
        return cmd;
    }

    // The names of the history's entries, the head first.
    std::vector<std::u16string> Entries()
    {
        std::vector<std::u16string> names;
        for (auto* node = D().m_History.GetHeadNode(); node; node = node->next)
            names.emplace_back(node->element->m_Name.GetBuffer(), node->element->m_Name.GetSize());
        return names;
    }
    // Needs a current node, so it must not be called after ResetHistory(true), which leaves none.
    std::u16string Current()
    {
        const V_String& name = D().GetCurrentHistoryNode()->element->m_Name;
        return std::u16string(name.GetBuffer(), name.GetSize());
    }
    // Index 0 is the head; an index past the tail gives null.
    CMedDoc::HistoryNode* NodeAt(uint32_t index)
    {
        auto* node = D().m_History.GetHeadNode();
        for (uint32_t i = 0; i < index && node; ++i)
            node = node->next;
        return node;
    }

    // Declared before the document so that it is destroyed after it, since commands hold a
    // reference to this log.
    Log m_Log;
    std::unique_ptr<CountingDoc> m_Counting;
};

// Expected entry names, with the head always put in front. The text is plain ASCII, so each char
// can be widened to char16_t on its own.
std::vector<std::u16string> NamesOf(std::initializer_list<int> ids)
{
    std::vector<std::u16string> names = {u"Start History"};
    for (int id : ids)
    {
        const std::string text = "Command " + std::to_string(id);
        names.emplace_back(text.begin(), text.end());
    }
    return names;
}
} // namespace

TEST_F(CMedDocHistory, EleventhCommandDropsTheOldestAfterTheHead)
{
    for (int id = 1; id <= 11; ++id)
        Add(id);
    EXPECT_EQ(Entries(), NamesOf({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Current(), u"Command 11");
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "delete 1"), 1);
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "delete 2"), 0);

    // A lowered limit holds the head and one fewer command than adding does.
    D().m_MaxHistorySize = 4;
    // The limit counts the head: with 4, the head and commands 9, 10 and 11 stay.
    D().TrimHistory();
    EXPECT_EQ(Entries(), NamesOf({9, 10, 11}));
    // Even a limit of zero spares the head, and the current position falls back to it when command
    // 11 is deleted.
    D().m_MaxHistorySize = 0;
    D().TrimHistory();
    EXPECT_EQ(Entries(), NamesOf({}));
    EXPECT_EQ(Current(), u"Start History");
}

TEST_F(CMedDocHistory, TwentyMebibytesRemoveOneCommandOnceMoreThanThreeEntriesHoldThem)
{
    // The head counts 8 bytes; the sizes below are whole command sizes (8 and the payload).
    const struct
    {
        const char* what;
        std::vector<uint32_t> sizes;
        std::vector<std::u16string> after;
    } cases[] = {
        {"three entries over the limit", {10485760, 10485760}, NamesOf({1, 2, 3})},
        {"four entries one byte short", {6990000, 6990000, 6991511}, NamesOf({1, 2, 3, 4})},
        {"four entries exactly at the limit", {6990000, 6990000, 6991512}, NamesOf({2, 3, 4})},
    };
    // The three sums before the last Add are 8 + 2 * 10485760 = 20971528, 8 + 2 * 6990000 +
    // 6991511 = 20971519, and one byte more, 20971520. The first is over the limit but has only
    // three entries, the second is short of it, and the third reaches it with four entries and
    // loses command 1.
    for (const auto& c : cases)
    {
        D().ResetHistory(false);
        int id = 1;
        for (uint32_t size : c.sizes)
            Add(id++, false, size - 8);
        // This small command triggers the check, which does not count the command itself: its 8
        // bytes would otherwise push the second case over the limit.
        Add(id, false, 0);
        EXPECT_EQ(Entries(), c.after) << c.what;
    }

    // Far over the limit, one command still goes per call.
    D().ResetHistory(false);
    std::vector<RecordingCmd*> commands;
    for (int id = 1; id <= 4; ++id)
        commands.push_back(Add(id));
    // The sizes are raised only after all four are recorded, so no earlier Add could trim. The
    // four now total over 80 MiB, yet Add(5) removes command 1 alone.
    for (RecordingCmd* cmd : commands)
        cmd->m_Payload = 20971520;
    Add(5);
    EXPECT_EQ(Entries(), NamesOf({2, 3, 4, 5}));
}

TEST_F(CMedDocHistory, TotalSizeCountsDirectChildrenButNotGrandchildren)
{
    RecordingCmd* stroke = Make(1, 100);
    RecordingCmd* child = Make(2, 20);
    child->m_ChildCmds.AddTail(Make(3, 1000));
    stroke->m_ChildCmds.AddTail(child);
    stroke->m_ChildCmds.AddTail(Make(4, 0));
    // 8 bytes of base size, 4 for each of the two direct children, and the payload of 100.
    EXPECT_EQ(stroke->GetMemorySize(), 8u + 4 * 2 + 100);
    // 116 for the stroke, 8 + 4 + 20 for the first child, 8 for the second; the grandchild's 1008 is left out.
    EXPECT_EQ(stroke->GetTotalMemorySize(), 116u + 32 + 8);
    // Deleting the stroke takes its whole tree along, depth first: child 2 and its own child 3 go
    // before child 4.
    V_DeleteObject(stroke);
    EXPECT_EQ(m_Log, (Log{"delete 1", "delete 2", "delete 3", "delete 4"}));
}

TEST_F(CMedDocHistory, StrokeChildrenUndoLastFirstAndRedoInOrder)
{
    Add(1);
    Add(2, true);
    Add(3, true);
    Add(4, true);
    // The three children joined command 1 instead of becoming entries, so a single Undo reverts
    // all four.
    EXPECT_EQ(Entries(), NamesOf({1}));
    m_Log.clear();

    D().Undo();
    EXPECT_EQ(m_Log, (Log{"undo 4", "undo 3", "undo 2", "undo 1"}));
    EXPECT_EQ(Current(), u"Start History");
    m_Log.clear();
    D().Redo();
    EXPECT_EQ(m_Log, (Log{"do 1", "do 2", "do 3", "do 4"}));
}

TEST_F(CMedDocHistory, ChildWithoutAStrokeToJoin)
{
    // Right after the head, the command starts an entry of its own: the head is never undone.
    Add(1, true);
    EXPECT_EQ(Entries(), NamesOf({1}));

    // While the history is being reset there is no current command: the child cannot be linked and goes.
    D().ResetHistory(true);
    m_Log.clear();
    // The command below is never executed, only added, so its deletion is the one thing logged.
    VorneTest::ExpectAssertion(u"pParentCmd");
    D().AddCommand(Make(2), true);
    EXPECT_EQ(m_Log, (Log{"delete 2"}));
    EXPECT_EQ(D().m_History.GetSize(), 0u);
}

TEST_F(CMedDocHistory, AddingAfterTwoUndosDeletesTheUndoneCommandsFirst)
{
    Add(1);
    Add(2);
    Add(3);
    D().Undo();
    D().Undo();
    m_Log.clear();
    Add(4);
    // The new command runs before the undone ones are discarded, which happens only when it is
    // recorded.
    EXPECT_EQ(m_Log, (Log{"do 4", "delete 2", "delete 3"}));
    EXPECT_EQ(Entries(), NamesOf({1, 4}));
    EXPECT_EQ(Current(), u"Command 4");
}

TEST_F(CMedDocHistory, UndoStopsAtTheHeadAndRedoAtTheTail)
{
    D().Undo();
    D().Redo();
    EXPECT_EQ(Current(), u"Start History");
    Add(1);
    m_Log.clear();
    D().Redo();
    // Command 1 is both current and the tail, so there is nothing to redo.
    EXPECT_TRUE(m_Log.empty());
    D().Undo();
    D().Undo();
    EXPECT_EQ(m_Log, (Log{"undo 1"}));
    EXPECT_EQ(Current(), u"Start History");
}

// A redone height stroke must leave what stands on its ground where the stroke left it: redo seats as undo does.
TEST_F(CMedDocHistory, UndoAndRedoReseatPlaceables)
{
    Add(1);
    D().Undo();
    EXPECT_EQ(D().m_Reseats, 1);
    EXPECT_EQ(D().m_PassabilityRebuilds, 1);
    D().Redo();
    EXPECT_EQ(D().m_Reseats, 2);
    EXPECT_EQ(D().m_PassabilityRebuilds, 2);
}

TEST_F(CMedDocHistory, JumpsWalkOneCommandAtATime)
{
    for (int id = 1; id <= 4; ++id)
        Add(id);
    m_Log.clear();
    D().MoveHistoryTo(NodeAt(1));
    // The target itself stays applied: going to command 1 undoes 4, 3 and 2. Going forward, the
    // target is included, so the later jump to index 3 runs 2 and 3.
    EXPECT_EQ(m_Log, (Log{"undo 4", "undo 3", "undo 2"}));
    EXPECT_TRUE(D().IsAtOrBeforeCurrent(NodeAt(0)));
    EXPECT_TRUE(D().IsAtOrBeforeCurrent(NodeAt(1)));
    EXPECT_FALSE(D().IsAtOrBeforeCurrent(NodeAt(2)));
    EXPECT_FALSE(D().IsAtOrBeforeCurrent(nullptr));
    m_Log.clear();
    D().MoveHistoryTo(NodeAt(3));
    EXPECT_EQ(m_Log, (Log{"do 2", "do 3"}));
    EXPECT_EQ(Current(), u"Command 3");

    // A node of no history is no place to walk to; nothing runs.
    CMedDoc::HistoryNode stray{};
    m_Log.clear();
    const int rebuilds = D().m_PassabilityRebuilds;
    D().MoveHistoryTo(&stray);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(D().m_PassabilityRebuilds, rebuilds);
    EXPECT_EQ(Current(), u"Command 3");
}

TEST_F(CMedDocHistory, FailedStepsOfAWalkAreReportedAndTheWalkGoesOn)
{
    Add(1);
    RecordingCmd* second = Add(2);
    Add(3);
    second->m_UnExecuteResult = false;
    m_Log.clear();
    VorneTest::ExpectAssertion(u"success == true");
    D().MoveHistoryTo(D().m_History.GetHeadNode());
    // Command 2 reports failure, yet command 1 is still undone and the position reaches the head.
    EXPECT_EQ(m_Log, (Log{"undo 3", "undo 2", "undo 1"}));
    EXPECT_EQ(Current(), u"Start History");

    // The same now holds for redo: the position moves past the failing command 2 to command 3.
    second->m_ExecuteResult = false;
    VorneTest::ExpectAssertion(u"success == true");
    D().MoveHistoryTo(NodeAt(3));
    EXPECT_EQ(Current(), u"Command 3");
}

TEST_F(CMedDocHistory, FailedCommandIsDestroyedNotRecorded)
{
    RecordingCmd* cmd = Make(1);
    cmd->m_ExecuteResult = false;
    EXPECT_FALSE(D().ExecuteCommand(cmd, false));
    EXPECT_EQ(m_Log, (Log{"do 1", "delete 1"}));
    EXPECT_EQ(Entries(), NamesOf({}));
    EXPECT_FALSE(D().IsModified());
}

TEST_F(CMedDocHistory, EveryChangeToTheHistoryMarksTheDocumentModified)
{
    Add(1);
    EXPECT_TRUE(D().IsModified());
    // The flag is cleared before each step, so each check proves that this step alone set it.
    D().SetModifiedFlag(FALSE);
    D().Undo();
    EXPECT_TRUE(D().IsModified());
    D().SetModifiedFlag(FALSE);
    D().Redo();
    EXPECT_TRUE(D().IsModified());
    D().SetModifiedFlag(FALSE);
    D().MoveHistoryTo(D().m_History.GetHeadNode());
    EXPECT_TRUE(D().IsModified());
    // A fresh history changes no level.
    D().SetModifiedFlag(FALSE);
    D().ResetHistory(false);
    EXPECT_FALSE(D().IsModified());
}

TEST_F(CMedDocHistory, TrimmingAnUndoneHistoryKeepsTheRedoOrder)
{
    for (int id = 1; id <= 4; ++id)
        Add(id);
    // All four commands are now ahead of the current position. Dropping command 1, as trimming
    // does after plain adding, would leave command 2 to be redone on a state it was not made for.
    D().MoveHistoryTo(D().m_History.GetHeadNode());
    D().m_MaxHistorySize = 3;
    D().TrimHistory();
    // The newest undone commands go: what is left can still be redone in order.
    EXPECT_EQ(Entries(), NamesOf({1, 2}));
    m_Log.clear();
    D().MoveHistoryTo(NodeAt(2));
    EXPECT_EQ(m_Log, (Log{"do 1", "do 2"}));
}

TEST_F(CMedDocHistory, ClearingTheDocumentStartsANewHistory)
{
    Add(1);
    Add(2);
    m_Log.clear();
    D().ClearDocument();
    // The commands are deleted without being undone: no "undo" is logged.
    EXPECT_EQ(m_Log, (Log{"delete 1", "delete 2"}));
    EXPECT_EQ(Entries(), NamesOf({}));
    EXPECT_EQ(Current(), u"Start History");
}

namespace
{
// A brush step over a grid of heights: each cell becomes a function of its old value, and the old values are kept
// for undo, as the terrain commands keep theirs.
class GridStepCmd : public UndoableCmd
{
public:
    // The range from first to first + count must lie within the grid; nothing here checks it. The
    // history can outlive a test's local grid, so destruction must not touch m_Grid.
    GridStepCmd(std::vector<float>& grid, uint32_t first, uint32_t count, float scale, float offset)
        : m_Grid(grid), m_First(first), m_Count(count), m_Scale(scale), m_Offset(offset)
    {
    }
    bool Execute() override
    {
        // Taken anew on each run, so a redo also refreshes what the next undo restores. It must
        // come before the loop overwrites the cells.
        m_Before.assign(m_Grid.begin() + m_First, m_Grid.begin() + m_First + m_Count);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            float& cell = m_Grid[m_First + i];
            // For a cell of -20 with scale 1.01 and offset 0.3 this gives -20.2 + 0.3 / 401, about
            // -20.19925. The divisor is at least 1. Rounding makes the step impossible to reverse
            // exactly by arithmetic, hence the stored values.
            cell = cell * m_Scale + m_Offset / (1.0f + cell * cell);
        }
        return ExecuteChildren();
    }
    bool UnExecute() override
    {
        // Children saved their cells after this command had changed them, so they must restore
        // first. With steps over 0-63 and 32-95, the other order would leave cells 32-63 at the
        // value the first step gave them.
        const bool children = UnExecuteChildren();
        std::copy(m_Before.begin(), m_Before.end(), m_Grid.begin() + m_First);
        return children;
    }

private:
    std::vector<float>& m_Grid;
    uint32_t m_First, m_Count;
    float m_Scale, m_Offset;
    std::vector<float> m_Before;
};
} // namespace

TEST_F(CMedDocHistory, RedoAfterUndoIsBitIdentical)
{
    std::vector<float> grid(256);
    for (uint32_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<float>(i) * 0.37f - 20.0f;
    const std::vector<float> start = grid;
    const auto step = [&](uint32_t first, uint32_t count, float scale, float offset, bool asChild)
    {
        EXPECT_TRUE(D().ExecuteCommand(
            V_NewObject<GridStepCmd>(u"" __FILE__, __LINE__, grid, first, count, scale, offset), asChild));
    };
    // Two overlapping strokes of several steps each, and a single step.
    step(0, 64, 1.01f, 0.3f, false);
    step(32, 64, 0.97f, -0.7f, true);
    step(16, 128, 1.003f, 0.11f, true);
    step(100, 100, 1.1f, 2.5f, false);
    step(50, 20, 0.5f, 0.01f, true);
    // The range ends at 200 + 56 = 256, the last cell of the grid. The six steps make three
    // history entries.
    step(200, 56, 1.7f, -3.0f, false);
    const std::vector<float> done = grid;

    D().MoveHistoryTo(D().m_History.GetHeadNode());
    // Comparing bytes is stricter than comparing floats, which would take 0.0 and -0.0 as equal.
    EXPECT_EQ(std::memcmp(grid.data(), start.data(), grid.size() * sizeof(float)), 0);
    D().MoveHistoryTo(D().m_History.GetTailNode());
    EXPECT_EQ(std::memcmp(grid.data(), done.data(), grid.size() * sizeof(float)), 0);
    // Two undos take back the last two entries but not the first, so redo is also checked from the
    // middle of the history.
    D().Undo();
    D().Undo();
    D().Redo();
    D().Redo();
    EXPECT_EQ(std::memcmp(grid.data(), done.data(), grid.size() * sizeof(float)), 0);
}
