#pragma once
// One step of the roughen tool: each vertex under the brush moves to a random height within the amount of where it
// was. The numbers come from the command's own seed, so a redo draws the same ones.

#include "editor/terrain/TerrainHeightCmd.h"

#include "V_Standard/math/V_Random.h"

class RoughenTerrainCmd : public TerrainHeightTool<RoughenTerrainCmd>
{
public:
    RoughenTerrainCmd();
    // The seed is the millisecond clock: steps made at different times scatter differently.
    void Init(CMedDoc* pDoc, float amount);

    float m_Amount = 0.0f;
    uint32_t m_Seed = 0;

protected:
    bool BeginEdit(float baseHeight) override;
    friend class TerrainHeightTool<RoughenTerrainCmd>;
    float EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float storedHeight,
                     float baseHeight);

private:
    V_Random m_Random;
};
