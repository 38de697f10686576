/*
 * Pins down what battle scripts rely on in the interface record: the player mask test, copying by
 * assignment, two constants and the exported symbol names. The script functions below matter only
 * by their addresses, which are stored, copied and compared; no test calls them.
 */
#include "game/BattleScriptInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
void ScriptSetup(BattleScriptInterface*) {}
void ScriptEvent(BattleScriptInterface*, BSEvent, uint32_t, uint32_t, uint32_t) {}
void ScriptSkip(BattleScriptInterface*) {}
void ScriptAbort(BattleScriptInterface*) {}
bool ScriptSave(const BattleScriptInterface*, V_File&)
{
    return true;
}
bool ScriptLoad(BattleScriptInterface*, V_File&)
{
    return false;
}

TEST(BattleScriptInterface, IsGamePlayerSetTestsTheMaskBitOfThePlayer)
{
    struct Case
    {
        uint32_t mask, player;
        bool set;
    };
    // 0x5 is binary 101, so players 0 and 2 are in and player 1 is out. Player 32 must be out even
    // with all bits set: shifting a 32-bit value by 32 is undefined and may wrap round to bit 0.
    const Case cases[] = {{0x5, 2, true},          {0x5, 1, false},          {0x5, 0, true},
                          {0x80000000u, 31, true}, {0x80000000u, 30, false}, {0xFFFFFFFFu, 32, false}};
    BattleScriptInterface record{};
    for (const Case& c : cases)
        EXPECT_EQ(record.IsGamePlayerSet(c.mask, c.player), c.set) << std::hex << c.mask << " " << c.player;
}

TEST(BattleScriptInterface, AssignmentCopiesEveryWordAndTheGettersReadTheCallbacks)
{
    BattleScriptInterface source{};
    source.m_GameWord0 = 0x11;
    source.m_pSetupFunc = ScriptSetup;
    source.m_pEventFunc = ScriptEvent;
    source.m_pSkipFunc = ScriptSkip;
    source.m_pAbortFunc = ScriptAbort;
    source.m_pSaveFunc = ScriptSave;
    source.m_pLoadFunc = ScriptLoad;
    // Each array counts from its own base (100, 200, 1000), so an element copied from the wrong
    // array or index shows up as a wrong number.
    for (uint32_t i = 0; i < 9; ++i)
        source.m_GameWords1[i] = 100 + i;
    source.SetHasLocalPlayerBeenIntoUnderworld(true);
    for (uint32_t i = 0; i < 3; ++i)
        source.m_GameBytes[i] = uint8_t(200 + i);
    for (uint32_t i = 0; i < 28; ++i)
        source.m_GameWords2[i] = 1000 + i;

    BattleScriptInterface copy{};
    // The target already exists, so this runs operator= and not the copy constructor.
    BattleScriptInterface& result = (copy = source);
    EXPECT_EQ(&result, &copy);
    EXPECT_EQ(copy.GetSetupFunc(), &ScriptSetup);
    EXPECT_EQ(copy.GetEventFunc(), &ScriptEvent);
    EXPECT_EQ(copy.GetSkipFunc(), &ScriptSkip);
    EXPECT_EQ(copy.GetAbortFunc(), &ScriptAbort);
    EXPECT_EQ(copy.GetSaveFunc(), &ScriptSave);
    EXPECT_EQ(copy.GetLoadFunc(), &ScriptLoad);
    EXPECT_TRUE(copy.HasLocalPlayerBeenIntoUnderworld());
    EXPECT_EQ(copy.m_GameWord0, 0x11u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(copy.m_GameWords1[i], 100 + i);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(copy.m_GameBytes[i], 200 + i);
    for (uint32_t i = 0; i < 28; ++i)
        EXPECT_EQ(copy.m_GameWords2[i], 1000 + i);

    copy.SetHasLocalPlayerBeenIntoUnderworld(false);
    EXPECT_FALSE(copy.HasLocalPlayerBeenIntoUnderworld());
    EXPECT_TRUE(source.HasLocalPlayerBeenIntoUnderworld());
}

TEST(BattleScriptInterface, ConstantsHaveTheirExportedValues)
{
    // Taking the addresses requires both constants to have storage, not just a value known while
    // compiling.
    const uint32_t* players = &BattleScriptInterface::MAX_CINEMATIC_PLAYERS;
    const uint32_t* globals = &BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;
    EXPECT_EQ(*players, 9u);
    EXPECT_EQ(*globals, 256u);
}

// Script libraries resolve these names in the program at load time.
TEST(BattleScriptInterface, MembersAndConstantsAreExportedUnderTheirClassQualifiedNames)
{
    // These are Itanium C++ ABI names: 21 is the length of the class name and jj means two
    // unsigned ints. A changed signature changes the name; a const getter, for one, would start
    // with _ZNK.
    const char* names[] = {"_ZN21BattleScriptInterface12GetSetupFuncEv",
                           "_ZN21BattleScriptInterface12GetEventFuncEv",
                           "_ZN21BattleScriptInterface11GetSkipFuncEv",
                           "_ZN21BattleScriptInterface12GetAbortFuncEv",
                           "_ZN21BattleScriptInterface11GetSaveFuncEv",
                           "_ZN21BattleScriptInterface11GetLoadFuncEv",
                           "_ZN21BattleScriptInterface15IsGamePlayerSetEjj",
                           "_ZN21BattleScriptInterface35SetHasLocalPlayerBeenIntoUnderworldEb",
                           "_ZN21BattleScriptInterface32HasLocalPlayerBeenIntoUnderworldEv",
                           "_ZN21BattleScriptInterfaceaSERKS_",
                           "_ZN21BattleScriptInterface21MAX_CINEMATIC_PLAYERSE",
                           "_ZN21BattleScriptInterface44BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNTE"};
    // RTLD_DEFAULT finds a symbol of the program itself only if the linker put it in the dynamic
    // symbol table.
    for (const char* name : names)
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}
} // namespace
