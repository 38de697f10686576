#pragma once
// The record through which a level's compiled script library talks to the game: the script fills in its callbacks,
// the game calls them. Script libraries are built against this header and link to the members below, which the
// program exports; the record keeps the native 64-bit layout of its members.

#include <cstdint>

class V_File;
enum BSEvent : uint32_t;

#define BATTLESCRIPT_EXPORT __attribute__((visibility("default")))

class BATTLESCRIPT_EXPORT BattleScriptInterface
{
public:
    using SetupFunc = void (*)(BattleScriptInterface*);
    using EventFunc = void (*)(BattleScriptInterface*, BSEvent, uint32_t, uint32_t, uint32_t);
    using SkipFunc = void (*)(BattleScriptInterface*);
    using AbortFunc = void (*)(BattleScriptInterface*);
    using SaveFunc = bool (*)(const BattleScriptInterface*, V_File&);
    using LoadFunc = bool (*)(BattleScriptInterface*, V_File&);

    static const uint32_t MAX_CINEMATIC_PLAYERS = 9;
    static const uint32_t BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT = 256;

    BattleScriptInterface() = default;
    BattleScriptInterface(const BattleScriptInterface&) = default;

    SetupFunc GetSetupFunc();
    EventFunc GetEventFunc();
    SkipFunc GetSkipFunc();
    AbortFunc GetAbortFunc();
    SaveFunc GetSaveFunc();
    LoadFunc GetLoadFunc();
    bool IsGamePlayerSet(uint32_t mask, uint32_t player);
    void SetHasLocalPlayerBeenIntoUnderworld(bool value);
    bool HasLocalPlayerBeenIntoUnderworld();
    BattleScriptInterface& operator=(const BattleScriptInterface& other);

    // The game's and the scripts' words are laid out around the members this program reads, in record order.
    uint32_t m_GameWord0;
    SetupFunc m_pSetupFunc;
    EventFunc m_pEventFunc;
    SkipFunc m_pSkipFunc;
    AbortFunc m_pAbortFunc;
    SaveFunc m_pSaveFunc;
    LoadFunc m_pLoadFunc;
    uint32_t m_GameWords1[9];
    bool m_HasLocalPlayerBeenIntoUnderworld;
    uint8_t m_GameBytes[3];
    uint32_t m_GameWords2[28];
};
