#include "game/BattleScriptInterface.h"

const uint32_t BattleScriptInterface::MAX_CINEMATIC_PLAYERS;
const uint32_t BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;

BattleScriptInterface::SetupFunc BattleScriptInterface::GetSetupFunc()
{
    return m_pSetupFunc;
}
BattleScriptInterface::EventFunc BattleScriptInterface::GetEventFunc()
{
    return m_pEventFunc;
}
BattleScriptInterface::SkipFunc BattleScriptInterface::GetSkipFunc()
{
    return m_pSkipFunc;
}
BattleScriptInterface::AbortFunc BattleScriptInterface::GetAbortFunc()
{
    return m_pAbortFunc;
}
BattleScriptInterface::SaveFunc BattleScriptInterface::GetSaveFunc()
{
    return m_pSaveFunc;
}
BattleScriptInterface::LoadFunc BattleScriptInterface::GetLoadFunc()
{
    return m_pLoadFunc;
}

bool BattleScriptInterface::IsGamePlayerSet(uint32_t mask, uint32_t player)
{
    // A shift by 32 or more is undefined in C++; such a player has no bit in the mask.
    return player < 32 && ((mask >> player) & 1) != 0;
}

void BattleScriptInterface::SetHasLocalPlayerBeenIntoUnderworld(bool value)
{
    m_HasLocalPlayerBeenIntoUnderworld = value;
}

bool BattleScriptInterface::HasLocalPlayerBeenIntoUnderworld()
{
    return m_HasLocalPlayerBeenIntoUnderworld;
}

// Out of line so that the program exports it to the script libraries.
BattleScriptInterface& BattleScriptInterface::operator=(const BattleScriptInterface& other) = default;
