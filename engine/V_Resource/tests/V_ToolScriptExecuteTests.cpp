/*
 * Tests command dispatch and the argument reader through the static calls of V_ToolScriptExecute.
 * A command is a byte buffer with a four-byte id, low byte first, followed by the payload, and
 * Command builds one. Handlers registered for an id either record what they receive in the shared
 * g_Calls or return a fixed number, so a test can tell which handler ran. The fixture empties
 * g_Calls before each test and shuts the function table down after it, so no registration carries
 * over.
 */
#include "V_Resource/V_ToolScriptExecute.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
struct Call
{
    // Only compared by address, so a test may pass a made-up pointer.
    V_Model* pModel;
    // A copy of the bytes, so it can be checked whatever becomes of the command buffer.
    std::vector<uint8_t> payload;
    uintptr_t context;
};
std::vector<Call> g_Calls;

// Returns 42 so that a test can tell a handled command from the -1 of an unhandled one.
int32_t RecordCall(V_Model* pModel, const uint8_t* pPayload, uint32_t size, uintptr_t context)
{
    g_Calls.push_back({pModel, std::vector<uint8_t>(pPayload, pPayload + size), context});
    return 42;
}
int32_t ReturnSeven(V_Model*, const uint8_t*, uint32_t, uintptr_t)
{
    return 7;
}

// Command(3, {9, 8, 7}) gives 03 00 00 00 09 08 07; without a payload the result is just the four
// id bytes.
std::vector<uint8_t> Command(uint32_t id, std::vector<uint8_t> payload = {})
{
    std::vector<uint8_t> bytes = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

class V_ToolScriptExecuteTest : public testing::Test
{
protected:
    void SetUp() override { g_Calls.clear(); }
    // Runs even when an ASSERT ends the test early, and also after tests that did not call
    // Initialize.
    void TearDown() override { V_ToolScriptExecute::Shutdown(); }
};

TEST_F(V_ToolScriptExecuteTest, EveryCommandAnswersMinusOneWithoutHandlers)
{
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(52));
    // With 52 slots, 0, 5 and 51 are valid but empty, 52 is the first id past the end and the last
    // value is the largest id.
    for (uint32_t id : {0u, 5u, 51u, 52u, 0xFFFFFFFFu})
    {
        const std::vector<uint8_t> command = Command(id, {1, 2});
        EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, command.data(), uint32_t(command.size()), 0), -1) << id;
    }
}

TEST_F(V_ToolScriptExecuteTest, NoTableAnswersMinusOneWithoutAsserting)
{
    // One byte is too short for an id, yet no assertion is expected here: a missing or empty table
    // has to be noticed before the size is checked.
    const std::vector<uint8_t> shortCommand = {1};
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, shortCommand.data(), 1, 0), -1);
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(0));
    V_ToolScriptExecute::RegisterFunction(0, RecordCall);
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, shortCommand.data(), 1, 0), -1);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(V_ToolScriptExecuteTest, HandlerGetsPayloadAfterTheCommandID)
{
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(8));
    V_ToolScriptExecute::RegisterFunction(3, RecordCall);
    V_Model* model = reinterpret_cast<V_Model*>(uintptr_t(0x1000));

    const std::vector<uint8_t> command = Command(3, {9, 8, 7});
    EXPECT_EQ(V_ToolScriptExecute::Execute(model, command.data(), uint32_t(command.size()), 0xABCD), 42);
    const std::vector<uint8_t> bare = Command(3);
    // Size 4 is the id alone, so the handler must still run, with a payload of size 0.
    EXPECT_EQ(V_ToolScriptExecute::Execute(model, bare.data(), 4, 1), 42);

    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].pModel, model);
    EXPECT_EQ(g_Calls[0].payload, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(g_Calls[0].context, 0xABCDu);
    EXPECT_TRUE(g_Calls[1].payload.empty());
}

TEST_F(V_ToolScriptExecuteTest, SecondRegistrationReplacesTheFirstAndInitializeDropsAll)
{
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(8));
    V_ToolScriptExecute::RegisterFunction(5, RecordCall);
    V_ToolScriptExecute::RegisterFunction(5, ReturnSeven);
    const std::vector<uint8_t> command = Command(5);
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, command.data(), 4, 0), 7);

    // Initializing again without a Shutdown in between must still leave slot 5 empty.
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(8));
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, command.data(), 4, 0), -1);
}

TEST_F(V_ToolScriptExecuteTest, BadRegistrationsAndShortCommandsAssertAndChangeNothing)
{
    ASSERT_TRUE(V_ToolScriptExecute::Initialize(4));
    // Each expected assertion is announced before the call that raises it. Four slots make 3 the
    // last valid id, so 4 is the smallest bad one.
    VorneTest::ExpectAssertion(u"commandID < m_NumFunctions");
    V_ToolScriptExecute::RegisterFunction(4, RecordCall);
    VorneTest::ExpectAssertion(u"pFunc");
    V_ToolScriptExecute::RegisterFunction(1, nullptr);
    const std::vector<uint8_t> command = Command(1);
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, command.data(), 4, 0), -1);

    // Slot 1 is filled first so that the -1 below can only come from the three-byte size, not from
    // an empty slot.
    V_ToolScriptExecute::RegisterFunction(1, RecordCall);
    VorneTest::ExpectAssertion(u"commandSize >= sizeof( _ulong )");
    EXPECT_EQ(V_ToolScriptExecute::Execute(nullptr, command.data(), 3, 0), -1);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(V_ToolScriptExecuteTest, ArgumentReaderStopsAtTheEndOfThePayload)
{
    const uint8_t payload[6] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
    ASSERT_TRUE(V_ToolScriptExecute::SetArguments(payload, 6));
    int32_t value = 0;
    ASSERT_TRUE(V_ToolScriptExecute::ReadLong(value));
    EXPECT_EQ(value, 0x12345678);

    // Four of six bytes are used, so two remain: too few for eight or four. The preset values 99
    // and 5 show that a failed read leaves its output alone.
    uint64_t wide = 99;
    EXPECT_FALSE(V_ToolScriptExecute::Read64(wide));
    EXPECT_EQ(wide, 99u);
    uint32_t word = 5;
    EXPECT_FALSE(V_ToolScriptExecute::ReadULong(word));
    EXPECT_EQ(word, 5u);

    // Both remaining bytes can still be read, which shows that the failed wider reads did not move
    // the cursor.
    uint8_t a = 0, b = 0, c = 0x11;
    EXPECT_TRUE(V_ToolScriptExecute::ReadByte(a));
    EXPECT_TRUE(V_ToolScriptExecute::ReadByte(b));
    EXPECT_FALSE(V_ToolScriptExecute::ReadByte(c));
    EXPECT_EQ(a, 0xAA);
    EXPECT_EQ(b, 0xBB);
    EXPECT_EQ(c, 0x11);
}

TEST_F(V_ToolScriptExecuteTest, EmptyArgumentsKeepThePreviousCursor)
{
    const uint8_t payload[12] = {0, 0, 0x80, 0x3F, 1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_TRUE(V_ToolScriptExecute::SetArguments(payload, 12));
    // Neither refused call may replace the twelve-byte payload set above; the reads below start at
    // its first byte.
    EXPECT_FALSE(V_ToolScriptExecute::SetArguments(payload, 0));
    EXPECT_FALSE(V_ToolScriptExecute::SetArguments(nullptr, 4));
    float real = 0;
    // Low byte first, 00 00 80 3F is 0x3F800000, the bit pattern of 1.0f.
    ASSERT_TRUE(V_ToolScriptExecute::ReadFloat(real));
    EXPECT_EQ(real, 1.0f);
    uint64_t wide = 0;
    // Starts at offset 4: the low half is 1 and the high half is 2.
    ASSERT_TRUE(V_ToolScriptExecute::Read64(wide));
    EXPECT_EQ(wide, 0x0000000200000001ull);
}
} // namespace
