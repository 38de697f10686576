#pragma once
// One tick of the Roughen Surface Alpha brush: each translucency under the brush moved to a random value within the
// range round it. The seed is kept, so a redo draws the same values.

#include "editor/lakes/LakeAlphaCmd.h"

#include "V_Standard/math/V_Random.h"

class RoughenLakeAlphaCmd : public LakeAlphaCmd
{
public:
    RoughenLakeAlphaCmd();

    void Init(CMedDoc* pDoc, float range);
    uint32_t GetMemorySize() const override;

    float m_Range = 0.0f;
    uint32_t m_Seed = 0;

protected:
    bool BeginValues() override;
    float NewValue(const V_Terrain& terrain, const BrushFootprintEntry& entry, float a) override;

private:
    V_Random m_Random;
};
