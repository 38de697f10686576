#pragma once
// A new level shown by the 3D view in the Lights mode's place sub-mode, looked at from above the south, with
// lights placed as a click places them.

#include "RasterViewLevelFixture.h"

#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/RV_Lights.h"

#include "V_Terrain/V_Terrain.h"

namespace MedTest
{
class LightLevelFixture : public RasterViewLevelFixture
{
protected:
    void StartLights()
    {
        StartLevel();
        Doc().m_EditMode = EDITMODE_LIGHTS;
        // Every step stays to be counted.
        Doc().m_MaxHistorySize = 1000;
        Doc().m_PlaceSelectMode = 1;
        Frame();
    }

    Editor_LightManager& Lights() { return Doc().m_LightManager; }
    float Ground(float x, float y) { return Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(x, y); }
    V_Vector OnGround(float x, float y) { return V_Vector(x, y, Ground(x, y)); }
    Editor_Light* Newest() { return static_cast<Editor_Light*>(Lights().GetItems().GetTailNode()->element); }

    // A light placed on the ground as a click places it, as its own history step; null when none was made.
    Editor_Light* PlaceDirectly(float x, float y)
    {
        const uint32_t count = Lights().GetNumItems();
        RV_Lights::PlaceLight(Doc(), m_View, OnGround(x, y));
        return Lights().GetNumItems() == count + 1 ? Newest() : nullptr;
    }
};
} // namespace MedTest
