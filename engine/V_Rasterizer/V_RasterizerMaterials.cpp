// The rasterizer's material calls, the texture-coordinate indexes it caches per stage, and the screenshot.
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"


// The value 0xFFFFFFFF stands for an index not known yet, so the first SetTexCoordIndex for a
// stage with a real index differs from the cache and goes to the device.
DWORD V_Rasterizer::m_TexCoordIndexes[V_MAX_TEXTURE_TRANSFORMS] = {
    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

void V_Rasterizer::SetMaterial(HVMATERIAL hMaterial)
{
    if (const V_Material* material = V_MaterialManager::GetMaterial(hMaterial))
        material->SetAsCurrentMaterial();
    else
        SetDefaultMaterial();
}

void V_Rasterizer::SetMaterial(const V_Material& material)
{
    material.SetAsCurrentMaterial();
}

void V_Rasterizer::SetDefaultMaterial()
{
    const V_Material material;
    material.SetAsCurrentMaterial();
}

void V_Rasterizer::SetMaterialTexturesOnly(DWORD stage, const V_Material& material)
{
    material.SetAsCurrentMaterialTextureOnly(stage);
}

// Unlike SetMaterial, a handle without a material leaves the stage as it was instead of falling
// back to the default material.
void V_Rasterizer::SetMaterialTexturesOnly(DWORD stage, HVMATERIAL hMaterial)
{
    if (const V_Material* material = V_MaterialManager::GetMaterial(hMaterial))
        material->SetAsCurrentMaterialTextureOnly(stage);
}

void V_Rasterizer::SetTexCoordIndex(DWORD stage, DWORD index, V_RASTERIZER_ERROR error)
{
    if (m_pDirect3DDevice == nullptr || stage >= V_MAX_TEXTURE_TRANSFORMS || m_TexCoordIndexes[stage] == index)
        return;
    const HRESULT result = m_pDirect3DDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, index);
    if (FAILED(result))
        ReportError(error, result);
    m_TexCoordIndexes[stage] = index;
}

DWORD V_Rasterizer::GetTexCoordIndex(DWORD stage)
{
    return stage < V_MAX_TEXTURE_TRANSFORMS ? m_TexCoordIndexes[stage] : 0xFFFFFFFF;
}

// Writes the cache without a device call. The caller must have sent the same index to the device
// itself, or SetTexCoordIndex will later skip a change that was needed.
void V_Rasterizer::RecordTexCoordIndex(DWORD stage, DWORD index)
{
    if (stage < V_MAX_TEXTURE_TRANSFORMS)
        m_TexCoordIndexes[stage] = index;
}

// Camera-space reflection vectors back into world directions: the view's rotation inverted, with the third column
// negated for the right-handed view.
void V_Rasterizer::GetEnvironmentMapMatrix(V_Matrix& matrix)
{
    matrix = m_ViewMatrix;
    // Reflection vectors are directions, so the camera's position must not shift them.
    matrix.ClearTranslation();
    matrix.InvertOrthonormal();
    matrix.m[2] = -matrix.m[2];
    matrix.m[6] = -matrix.m[6];
    matrix.m[10] = -matrix.m[10];
}

// Copies the frame into a temporary texture and lets the texture write the file. Returns false
// when there is no surface to describe, no texture could be made or the file was not saved.
bool V_Rasterizer::SaveScreenShot(const char16_t* path)
{
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface9* surface = GetCurrentRenderSurface();
    if (surface == nullptr || FAILED(surface->GetDesc(&desc)))
        return false;
    // Size and format come from the surface being drawn to, with a single level, so the copy
    // matches it.
    HVTEXTURE hTexture = V_TextureManager::CreateDynamicTexture(desc.Width, desc.Height, desc.Format, 1);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    if (texture == nullptr)
        return false;
    texture->CopyFrameBuffer();
    const bool saved = texture->SaveToFile(path, false);
    // Released whether or not the file was written, which is why the result is kept in a variable
    // first.
    V_TextureManager::ReleaseTexture(hTexture);
    return saved;
}
