#include "game/BattleScriptInterface.h"

#include <algorithm>
#include <iterator>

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

BattleScriptInterface& BattleScriptInterface::operator=(const BattleScriptInterface& other)
{
    m_GameWord0 = other.m_GameWord0;
    m_pSetupFunc = other.m_pSetupFunc;
    m_pEventFunc = other.m_pEventFunc;
    m_pSkipFunc = other.m_pSkipFunc;
    m_pAbortFunc = other.m_pAbortFunc;
    m_pSaveFunc = other.m_pSaveFunc;
    m_pLoadFunc = other.m_pLoadFunc;
    std::copy(std::begin(other.m_GameWords1), std::end(other.m_GameWords1), m_GameWords1);
    m_HasLocalPlayerBeenIntoUnderworld = other.m_HasLocalPlayerBeenIntoUnderworld;
    std::copy(std::begin(other.m_GameBytes), std::end(other.m_GameBytes), m_GameBytes);
    std::copy(std::begin(other.m_GameWords2), std::end(other.m_GameWords2), m_GameWords2);
    return *this;
}
