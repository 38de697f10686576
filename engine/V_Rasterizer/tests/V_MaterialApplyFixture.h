#pragma once
// A started rasterizer with textures and a freshly reset material state cache, and readers of what the device
// holds, for the tests of applying materials and meta-materials.

#include "V_TextureTestData.h"

#include <gtest/gtest.h>

namespace V_TextureTest
{
class MaterialApplyFixture : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        V_Material::ResetStateCache();
        m_pCalls->Reset();
    }

    void TearDown() override
    {
        V_Rasterizer::SetDefaultMaterial();
        TextureFixture::TearDown();
    }

    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(m_pDevice->GetTextureStageState(stage, type, &value), D3D_OK);
        return value;
    }

    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type)
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(m_pDevice->GetSamplerState(sampler, type, &value), D3D_OK);
        return value;
    }

    UINT Calls(D3D9CALL call) { return m_pCalls->Calls(call); }
};
} // namespace V_TextureTest
