/*
 * Tests the registry that maps source file names to numbered engine systems and lets a system be
 * switched off. A path is reduced to its last part, the name is hashed without regard to case, and
 * the hash leads to the system ID; unregistered files belong to system 0. The registry is shared
 * by the whole process, so tests that depend on its content use the V_SystemTest fixture, which
 * restarts it before and after each of them.
 */
#include "V_Standard/system/V_System.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/text/V_WideChar.h"

#include <gtest/gtest.h>
#include <string>

using VorneTest::ExpectAssertion;
using VorneTest::ToUtf8;

namespace
{
std::string Name(uint32_t systemID)
{
    // The name is null while the registry is stopped, so it needs a readable substitute before
    // conversion.
    const char16_t* name = V_System::GetSystemName(systemID);
    return name ? ToUtf8(name) : "(null)";
}

// Gives every test a freshly filled registry and leaves one behind, as the started engine had it.
class V_SystemTest : public testing::Test
{
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { Restart(); }
    static void Restart()
    {
        // The shutdown has to come first: Init on a running registry changes nothing, so files
        // registered or systems disabled by a test would otherwise stay.
        V_System::Shutdown();
        V_System::Init();
    }
};
} // namespace

TEST(V_System, HashFoldsCaseAndMatchesTheKnownValue)
{
    // Letters are folded to lower case, then each step multiplies by 33 and adds: 97, then 97 * 33
    // + 98 = 3299, then 3299 * 33 + 99 = 108966.
    EXPECT_EQ(V_System::HashFileName(u"abc"), 108966u);
    EXPECT_EQ(V_System::HashFileName(u"ABC"), 108966u);
    EXPECT_EQ(V_System::HashFileName(u"a"), 97u);
    // h × 33 wraps in 32 bits.
    EXPECT_EQ(V_System::HashFileName(u"V_StandardLibraryFileName.cpp"),
              V_System::HashFileName(u"v_standardlibraryfilename.CPP"));
}

TEST_F(V_SystemTest, SystemNamesAnswerByID)
{
    // The named systems end at 80. The IDs from 81 up to the largest 32-bit value answer with the
    // name of system 0 and not with null.
    const struct
    {
        uint32_t id;
        const char* name;
    } cases[] = {
        {0, "Unknown System"},        {1, "V_Cloth"},
        {12, "V_Effect::Save/Load"},  {21, "MFC Controls"},
        {39, "V_Rasterizer::Common"}, {55, "V_RUT (Rasterizer Utilities)"},
        {62, "V_Standard::Common"},   {75, "V_Standard::Time"},
        {76, "V_Standard::Debug"},    {80, "V_Video"},
        {81, "Unknown System"},       {65534, "Unknown System"},
        {0xFFFF, "Unknown System"},   {0xFFFFFFFFu, "Unknown System"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(c.id), c.name) << c.id;
}

TEST_F(V_SystemTest, FilesAnswerTheirSystemInAnyCase)
{
    // The extension is part of the registered name: V_BitArray is known with .h and .cpp, V_Trace
    // with .cpp but not with .h.
    const struct
    {
        const char16_t* file;
        uint32_t system;
    } cases[] = {
        {u"V_Trace.cpp", 76},
        {u"v_trace.CPP", 76},
        {u"V_TRACE.CPP", 76},
        {u"V_System.cpp", 76},
        {u"V_String.cpp", 66},
        {u"V_String.inl", 66},
        {u"V_BitArray.h", 62},
        {u"V_BitArray.cpp", 62},
        {u"V_Decal.inl", 2},
        {u"V_ClothClass.cpp", 1},
        {u"V_Trig.cpp", 63},
        {u"V_Time.cpp", 75},
        {u"V_VideoManager.cpp", 80},
        {u"V_ToolScriptExecute.cpp", 79},
        // The texture and text modules are registered under their own source names.
        {u"V_Texture.cpp", 42},
        {u"V_TextureManager.cpp", 42},
        {u"V_TextBox.cpp", 17},
        {u"V_Text.cpp", 18},
        {u"V_TextFileReader.cpp", 65},
        {u"V_TextureAnimation.cpp", 11},
        // Not registered: another extension, another name.
        {u"V_Trace.h", 0},
        {u"V_Trace", 0},
        {u"NotAnEngineFile.cpp", 0},
    };
    // Twice over, so that answers from the five-slot cache are checked as well as those of the scan.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
            EXPECT_EQ(V_System::GetSystemIDFromFile(c.file), c.system) << ToUtf8(c.file) << " pass " << pass;
}

TEST_F(V_SystemTest, PathsAreAttributedByTheirLastPart)
{
    EXPECT_EQ(V_System::GetSystemIDFromPath(u"/work/engine/V_Standard/V_Trace.cpp"), 76u);
    EXPECT_EQ(V_System::GetSystemIDFromPath(u"\\engine\\V_Standard\\V_Trig.cpp"), 63u);
    EXPECT_EQ(V_System::GetSystemIDFromPath(u"V_Sound.cpp"), 60u);
    // The closing slash leaves an empty last part, which belongs to no registered file.
    EXPECT_EQ(V_System::GetSystemIDFromPath(u"/engine/V_Sound.cpp/"), 0u);
    EXPECT_EQ(V_System::GetSystemIDFromPath(nullptr), 0u);
}

TEST(V_System, FilePartFollowsTheLastSeparatorOfEitherKind)
{
    const struct
    {
        const char16_t* path;
        const char* part;
    } cases[] = {
        {u"/work/engine\\V_Standard/V_Trace.cpp", "V_Trace.cpp"},
        {u"c:\\src\\V_Memory.cpp", "V_Memory.cpp"},
        {u"V_Sound.cpp", "V_Sound.cpp"},
        {u"folder/", ""},
        {u"", ""},
        {nullptr, ""},
    };
    // A null path gives an empty text and not null, so the result can be converted without a
    // check.
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(V_System::GetFilePart(c.path)), c.part) << (c.path ? ToUtf8(c.path) : "(null)");
}

TEST_F(V_SystemTest, LinesOfADisabledSystemAreDropped)
{
    EXPECT_TRUE(V_System::IsFileEnabled(u"/work/engine/V_Standard/V_Trace.cpp"));
    V_System::SetSystemEnabled(76, false);
    EXPECT_FALSE(V_System::IsFileEnabled(u"/work/engine/V_Standard/V_Trace.cpp"));
    // This file belongs to system 76 too, so it is switched off along with V_Trace.cpp, while
    // V_String.cpp belongs to system 66 and stays on.
    EXPECT_FALSE(V_System::IsFileEnabled(u"\\x\\v_fatal.cpp"));
    EXPECT_TRUE(V_System::IsFileEnabled(u"/work/engine/V_Standard/V_String.cpp"));
    // Unregistered files belong to system 0, which stays enabled.
    EXPECT_TRUE(V_System::IsFileEnabled(u"/work/game/SomeGameFile.cpp"));
    V_System::SetSystemEnabled(76, true);
    EXPECT_TRUE(V_System::IsFileEnabled(u"/work/engine/V_Standard/V_Trace.cpp"));
    // An ID beyond the tracked systems is neither stored nor enabled.
    V_System::SetSystemEnabled(V_MAX_VORNE_SYSTEMS_TO_TRACK, true);
    EXPECT_FALSE(V_System::IsSystemEnabled(V_MAX_VORNE_SYSTEMS_TO_TRACK));
}

TEST_F(V_SystemTest, StoppedRegistryAnswersNothingAndRestartsClean)
{
    V_System::Shutdown();
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"V_Trace.cpp"), 0u);
    // A running registry answers Unknown System for ID 0; null is the sign that it is stopped.
    EXPECT_EQ(V_System::GetSystemName(0), nullptr);
    EXPECT_EQ(V_System::GetSystemName(62), nullptr);
    EXPECT_FALSE(V_System::IsFileEnabled(u"V_String.cpp"));
    V_System::Shutdown(); // a second shut-down changes nothing

    // The full table registers without a hash collision: any assertion box would fail this test.
    V_System::Init();
    V_System::Init(); // a second start-up changes nothing
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"V_Trace.cpp"), 76u);
    EXPECT_EQ(Name(80), "V_Video");
    EXPECT_TRUE(V_System::IsFileEnabled(u"V_Trace.cpp"));
}

TEST_F(V_SystemTest, HashCollisionIsReportedAndTheEarlierEntryWins)
{
    // "aa" and "b@" hash alike: 97 × 33 + 97 = 98 × 33 + 64.
    ASSERT_EQ(V_System::HashFileName(u"aa.cpp"), V_System::HashFileName(u"b@.cpp"));
    V_System::RegisterFile(u"aa.cpp", 5);
    // The collision is reported by the second registration, so the box has to be announced before
    // it.
    ExpectAssertion(u"String Hashing Value Collision In V_System. Debugging Information may report incorrect "
                    u"system associations.");
    V_System::RegisterFile(u"b@.cpp", 7);
    // Lookups go by hash, so the later file gets the earlier file's system 5 and not its own 7.
    // The fixture's restart removes both entries afterwards.
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"b@.cpp"), 5u);
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"aa.cpp"), 5u);
}
