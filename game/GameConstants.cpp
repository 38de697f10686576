/*
 * Keeps the only definition of the default light colours and hides the team-colour table behind
 * two bounds-checked functions, so no caller can index past its end.
 */
#include "game/GameConstants.h"

const V_ColorFloat DEFAULT_SUN_COLOR(1.0f, 1.0f, 0.9412f, 1.0f);
const V_ColorFloat DEFAULT_AMBIENT_COLOR(0.255f, 0.255f, 0.255f, 1.0f);
const V_ColorFloat DEFAULT_RIM_COLOR(1.0f, 1.0f, 1.0f, 1.0f);

namespace
{
V_Color g_TeamColors[GAME_NUM_TEAM_COLORS];
} // namespace

V_Color GetTeamColor(uint32_t index)
{
    return index < GAME_NUM_TEAM_COLORS ? g_TeamColors[index] : V_Color();
}

void SetTeamColor(uint32_t index, V_Color color)
{
    if (index < GAME_NUM_TEAM_COLORS)
        g_TeamColors[index] = color;
}
