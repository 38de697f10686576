/*
 * Draws a terrain layer from above into a square picture and converts between positions in that
 * picture and on the map. BuildForLayer checks the engine and margins, SetArea fixes the shown
 * area and its place in the square, RenderBaseImage draws the base picture, and ComposeFinalImage
 * copies it into the final one. The shown area keeps its proportions, so a non-square area has
 * black strips on two sides, and the click and map conversions use the same corners to account for
 * them. The render pass borrows the engine's and the document's state and puts it back before it
 * returns. CopyFinalImage gives the finished picture out as 16-bit pixels.
 */
#include "editor/cameras/Editor_MiniMap.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/placeables/Editor_Placeable.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "V_Standard/system/V_Assert.h"

#include "d3d9/D3DX9.h"

#include <algorithm>
#include <cstring>

namespace
{
// The underground is drawn this much brighter than its sun.
constexpr float kBottomLayerSunGain = 3.25f;
// The eye stands this far south of the centre, so that the view direction is never the up vector.
constexpr float kEyeOffset = 0.01f;
// Together with the near and far distances of 1 and 1000 set in RenderBaseImage, this height shows
// what lies between about z = 199 and z = -800.
constexpr float kEyeHeight = 200.0f;

// Tells RenderBaseImage whether it may ask for a stencil clear: Direct3D 9 fails a clear that
// names a stencil the depth buffer does not have.
bool MiniMapDepthHasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1;
}

// Copies the rows of one locked picture into another of the same width, each at its own pitch.
void MiniMapCopyRows(const V_LockedTexture& from, const V_LockedTexture& to)
{
    // Four bytes a pixel are assumed, as in the X8R8G8B8 pictures created here, so a row of 128
    // pixels copies 512 bytes whatever the two pitches are. The smaller height ends the loop.
    for (uint32_t row = 0; row < from.m_Height && row < to.m_Height; ++row)
        std::memcpy(static_cast<uint8_t*>(to.m_pPixels) + static_cast<size_t>(row) * static_cast<size_t>(to.m_Pitch),
                    static_cast<const uint8_t*>(from.m_pPixels) +
                        static_cast<size_t>(row) * static_cast<size_t>(from.m_Pitch),
                    static_cast<size_t>(from.m_Width) * 4);
}

// Copies one 128 x 128 picture into another and hands the copy to the device.
bool MiniMapCopyPicture(HVTEXTURE hFrom, HVTEXTURE hTo)
{
    V_Texture* pFrom = V_TextureManager::GetTexture(hFrom);
    V_Texture* pTo = V_TextureManager::GetTexture(hTo);
    if (pFrom == nullptr || pTo == nullptr)
        return false;
    V_LockedTexture from;
    V_LockedTexture to;
    const bool fromLocked = pFrom->Lock(from, true, 0);
    const bool toLocked = pTo->Lock(to, false, 0);
    const bool copied = fromLocked && toLocked && from.m_Width == to.m_Width;
    if (copied)
        MiniMapCopyRows(from, to);
    // Each texture is unlocked on its own account, since one lock can succeed while the other
    // fails.
    if (fromLocked)
        pFrom->Unlock();
    if (toLocked)
        pTo->Unlock();
    if (copied)
        pTo->UpdateDynamic();
    return copied;
}

// What the pass changes of the engine and the document, kept before and put back after it.
struct MiniMapKeptState
{
    V_ViewingParameters viewing;
    bool alphaBlend = false;
    bool alphaTest = false;
    bool lighting = false;
    bool zBuffer = false;
    bool zWrites = false;
    bool clouds = false;
    uint32_t terrainLayer = 0;
    Editor_GlobalLight* pBottomLight = nullptr;
    V_Color sunColor;
    float sunIntensity = 0.0f;
    V_Color color;
    float intensity = 0.0f;
    V_Vector position;
};
} // namespace

CMedDoc* Editor_MiniMap::FindDocument() const
{
    // A document set on the object wins over the active one. The result can be null, which the
    // callers test.
    return m_pDoc != nullptr ? m_pDoc : Editor_Placeable::FindActiveDocument();
}

bool Editor_MiniMap::Build(int32_t terrainLayer)
{
    return BuildForLayer(terrainLayer, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool Editor_MiniMap::BuildForLayer(int32_t terrainLayer, float left, float top, float right, float bottom)
{
    CMedDoc* pDoc = FindDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The 3D view starts the engine the pass draws with; without it whatever picture was had stays.
    if (!pDoc->m_LevelSystem.DoesTerrainExist() || pDoc->m_pRasterView == nullptr ||
        !pDoc->m_pRasterView->IsEngineStarted() || !V_Rasterizer::IsInitialized())
        return false;
    // Margins that leave nothing of the map to show (a stored rectangle is outside input) draw nothing.
    const float mapWidth = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float mapDepth = pDoc->m_LevelSystem.GetTopLayerDepth();
    // Written as a negated comparison so that a NaN margin is refused as well. On a map 256 wide,
    // margins of 150 and 106 leave 0 and are refused.
    if (!(mapWidth - (left + right) > 0.0f) || !(mapDepth - (top + bottom) > 0.0f))
        return false;
    // The checks above leave an existing picture in place; from here on it is gone, and a failure
    // below does not bring it back.
    Release();
    V_ASSERT_MSG(terrainLayer != -1, u"terrainLayer != V_TERRAIN_LAYER_INVALID");
    if (terrainLayer < 0)
        return false;
    // SetArea reads these by their MINIMAP_MARGIN_ indices, so the order here has to match them.
    const float margins[MINIMAP_MARGINS] = {left, top, right, bottom};
    SetArea(terrainLayer, mapWidth, mapDepth, margins);
    // IsBuiltFor compares this count with a later one to tell whether the ground has been edited
    // since the picture was drawn.
    m_BuiltAtEditCount = pDoc->m_GroundEdits;
    if (!CreateBaseImage())
        return false;
    // Created only after the base picture has been drawn; if that failed, the handle stays invalid
    // and IsBuiltFor answers false.
    m_hFinalImage = V_TextureManager::CreateDynamicTexture(kImageSide, kImageSide, D3DFMT_X8R8G8B8, 1);
    if (m_hFinalImage == V_INVALID_HANDLE)
        return false;
    return ComposeFinalImage();
}

bool Editor_MiniMap::CreateBaseImage()
{
    m_ImageExtent = static_cast<uint32_t>(std::max(m_ShownWidth, m_ShownDepth));
    m_hBaseImage = V_TextureManager::CreateDynamicTexture(kImageSide, kImageSide, D3DFMT_X8R8G8B8, 1);
    V_ASSERT(m_hBaseImage != V_INVALID_HANDLE);
    if (m_hBaseImage == V_INVALID_HANDLE)
        return false;
    return RenderBaseImage(true);
}

bool Editor_MiniMap::ComposeFinalImage()
{
    return MiniMapCopyPicture(m_hBaseImage, m_hFinalImage);
}

bool Editor_MiniMap::CopyFrom(const Editor_MiniMap& drawn)
{
    // Copying from itself is refused because Release below would destroy the source.
    if (&drawn == this || drawn.m_hBaseImage == V_INVALID_HANDLE || drawn.m_hFinalImage == V_INVALID_HANDLE)
        return false;
    Release();
    SetArea(drawn.m_TerrainLayer, drawn.m_MapWidth, drawn.m_MapDepth, drawn.m_Margins);
    m_BuiltAtEditCount = drawn.m_BuiltAtEditCount;
    // New textures are made and the pixels copied, so the two objects share no handle and can be
    // released independently. If any step fails, the object is left empty instead of half copied.
    m_hBaseImage = V_TextureManager::CreateDynamicTexture(kImageSide, kImageSide, D3DFMT_X8R8G8B8, 1);
    m_hFinalImage = V_TextureManager::CreateDynamicTexture(kImageSide, kImageSide, D3DFMT_X8R8G8B8, 1);
    if (m_hBaseImage == V_INVALID_HANDLE || m_hFinalImage == V_INVALID_HANDLE ||
        !MiniMapCopyPicture(drawn.m_hBaseImage, m_hBaseImage) ||
        !MiniMapCopyPicture(drawn.m_hFinalImage, m_hFinalImage))
    {
        Release();
        return false;
    }
    return true;
}

// Draws into a temporary target with its own depth buffer, then copies the result into the base
// picture. State is changed in the first half and put back in the second, so a return added
// between the two would leave the view with the wrong camera, layer, lights or clouds.
bool Editor_MiniMap::RenderBaseImage(bool highQuality)
{
    CMedDoc* pDoc = FindDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    V_ASSERT(m_hBaseImage != V_INVALID_HANDLE);
    V_ASSERT(m_IsInitialized);
    V_Texture* pBase = V_TextureManager::GetTexture(m_hBaseImage);
    if (pBase == nullptr || !m_IsInitialized || m_TerrainLayer < 0)
        return false;

    // The pass brings its own depth buffer, so the target never outgrows the one of the view.
    const uint32_t side = highQuality ? kHighQualitySide : kImageSide;
    const D3DFORMAT depthFormat = V_Rasterizer::GetCurrentZBufferFormat();
    HVTEXTURE hTarget = V_TextureManager::CreateTexture(side, side, D3DFMT_X8R8G8B8, true, 1);
    HVTEXTURE hDepth = V_TextureManager::CreateZBuffer(side, side, depthFormat);
    // Tests each handle, because one of the two may have been created when the other was not.
    const auto releaseTargets = [&]
    {
        if (hTarget != V_INVALID_HANDLE)
            V_TextureManager::ReleaseTexture(hTarget);
        if (hDepth != V_INVALID_HANDLE)
            V_TextureManager::ReleaseTexture(hDepth);
    };
    if (hTarget == V_INVALID_HANDLE || hDepth == V_INVALID_HANDLE || !V_Rasterizer::SetZBuffer(hDepth))
    {
        releaseTargets();
        return false;
    }
    // The depth buffer is already in use here, so on failure the view's own one must come back
    // before the temporary one is released.
    if (!V_Rasterizer::SetRenderTarget(hTarget))
    {
        V_Rasterizer::RestoreZBuffer();
        releaseTargets();
        return false;
    }

    MiniMapKeptState kept;
    // Must be read before the projection, viewport and view matrix are replaced below.
    V_Rasterizer::GetViewingParameters(kept.viewing);
    // The Enable calls return the setting they replace, and so do the clear colour, clear depth
    // and texture factor calls; those values are what the pass puts back.
    kept.alphaBlend = V_Rasterizer::EnableAlphaBlend(true);
    kept.alphaTest = V_Rasterizer::EnableAlphaTest(false);
    kept.lighting = V_Rasterizer::EnableLighting(true);
    kept.clouds = pDoc->m_ShowClouds;
    // Drawn without clouds. The map is only switched off and on again, not updated: it comes back with the cover it
    // had, and the wind does not move the view's clouds on (with the world's animation off nothing would draw them
    // again).
    pDoc->m_ShowClouds = false;
    pDoc->m_TerrainManager.SetCloudsVisible(false);

    V_ProjectionParameters projection;
    // The view is a square as wide as the longer shown side. An area of 200 by 50 is seen through
    // a 200 by 200 window, so ground beyond the margins can show above and below it and is painted
    // over later.
    projection.m_Width = static_cast<float>(m_ImageExtent);
    projection.m_Height = static_cast<float>(m_ImageExtent);
    projection.m_AspectRatio = 1.0f;
    projection.m_Near = 1.0f;
    projection.m_Far = 1000.0f;
    V_Rasterizer::SetOrthographicProjectionMatrix(projection);
    V_Viewport viewport(0, 0, side, side);
    viewport.m_MaxZ = 1.0f;
    V_Rasterizer::SetViewport(viewport);
    const V_Color clearColor = V_Rasterizer::SetClearColor(V_Color(0.0f, 0.0f, 0.0f, 1.0f));
    const float clearDepth = V_Rasterizer::SetClearDepth(1.0f);
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER |
                               (MiniMapDepthHasStencil(depthFormat) ? D3DCLEAR_STENCIL : 0));

    // The centre of the shown area, not of the map. With a width of 256, a left margin of 16 and a
    // right margin of 48, the area runs from 16 to 208 and cx is (16 + 256 - 48) / 2 = 112. In y
    // the bottom margin is the one at the low end.
    const float cx = (m_Margins[MINIMAP_MARGIN_LEFT] + m_MapWidth - m_Margins[MINIMAP_MARGIN_RIGHT]) / 2.0f;
    const float cy = (m_Margins[MINIMAP_MARGIN_BOTTOM] + m_MapDepth - m_Margins[MINIMAP_MARGIN_TOP]) / 2.0f;
    // Looking almost straight down with z as the up vector puts +y at the top of the picture,
    // which both coordinate conversions depend on.
    V_Rasterizer::SetViewMatrix(V_Vector(cx, cy - kEyeOffset, kEyeHeight), V_Vector(cx, cy, 0.0f),
                                V_Vector(0.0f, 0.0f, 1.0f));

    kept.terrainLayer = pDoc->m_CurrentTerrainLayer;
    // Switched before the refreshes below, since ShowHyperTerrainOfCurrentLayer goes by the
    // document's current layer.
    pDoc->m_CurrentTerrainLayer = static_cast<uint32_t>(m_TerrainLayer);
    if (m_TerrainLayer == V_TERRAIN_LAYER_BOTTOM)
        kept.pBottomLight = pDoc->m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_BOTTOM);
    // Stays null for other layers or when the bottom layer has no global light, and the restoring
    // code tests the same pointer.
    if (Editor_GlobalLight* pLight = kept.pBottomLight)
    {
        kept.sunColor = pLight->GetSunColor();
        kept.sunIntensity = pLight->GetSunIntensity();
        kept.color = pLight->m_Color;
        kept.intensity = pLight->m_Intensity;
        kept.position = pLight->m_Position;
        // Capped at full brightness: a channel of 0.2 becomes 0.65, while 0.5 would become 1.625
        // and is held at 1.
        const auto brighter = [](float channel) { return std::min(1.0f, channel * kBottomLayerSunGain); };
        const V_Color& sun = kept.sunColor;
        pLight->SetSunColor(V_Color(brighter(sun.GetRedFloat()), brighter(sun.GetGreenFloat()),
                                    brighter(sun.GetBlueFloat()), sun.GetAlphaFloat()));
    }
    pDoc->m_LightManager.RefreshAllLights();
    pDoc->m_TerrainManager.ShowHyperTerrainOfCurrentLayer();
    pDoc->m_WaterManager.UpdateLakeVisibility();

    // Has to follow the camera change above, and is done once more at the end for the view's own
    // camera.
    V_TerrainManager::UpdateVisibility();
    V_WaterManager::UpdateVisibility();
    V_Rasterizer::BeginScene();
    const V_Color textureFactor = V_Rasterizer::SetTextureFactor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    kept.zBuffer = V_Rasterizer::EnableZBuffer(true);
    kept.zWrites = V_Rasterizer::EnableZWrites(true);
    pDoc->m_TerrainManager.UpdateMaterials();
    pDoc->m_TerrainManager.DrawTerrain();
    V_Rasterizer::SetTextureFactor(textureFactor);

    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_Rasterizer::SetDefaultMaterial();
    if (V_PointerList<Editor_Placeable>* pObjects =
            pDoc->m_EditorObjectManager.GetItemList(PLACEABLE_OBJECT_TYPE_OBJECT))
    {
        for (auto* hNode = pObjects->GetHeadNode(); hNode; hNode = hNode->next)
        {
            Editor_Placeable* pObject = hNode->element;
            // The list can hold objects of either layer, so those of the other one are skipped, as
            // are objects whose data is missing or marked as not shown in the minimap.
            if (pObject->GetTerrainLayer() != static_cast<uint32_t>(m_TerrainLayer))
                continue;
            const EditorObjectData* pData =
                pDoc->m_EditorObjectManager.GetPlaceableData(pObject->GetTypeIndex(), PLACEABLE_OBJECT_TYPE_OBJECT);
            V_ASSERT_MSG(pData != nullptr, u"pData");
            if (pData != nullptr && pData->m_IsShownInMinimap)
                pObject->Draw();
        }
    }
    pDoc->m_WaterManager.Draw();
    // Flushed before the strips are drawn, so that queued models cannot land on top of them.
    pDoc->m_ModelMgr.FlushDrawer();

    // The strips of the square the shown area does not cover.
    const float s = static_cast<float>(side);
    // With lighting, blending and the depth test off, the strips come out plain black and cover
    // whatever was drawn there.
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableZBuffer(false);
    const V_Color black(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_ShownDepth > m_ShownWidth)
    {
        // Half of the uncovered width goes to either side. An area 96 wide and 128 deep in a
        // target 128 wide gives (1 - 0.75) * 128 * 0.5 = 16 columns left and right, matching the
        // corners SetArea computes.
        const float b = (1.0f - m_ShownWidth / m_ShownDepth) * s * 0.5f;
        V_RUT2DRect::Draw(0.0f, 0.0f, b, s, black, V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
        V_RUT2DRect::Draw(s - b, 0.0f, b, s, black, V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    else if (m_ShownWidth > m_ShownDepth)
    {
        // The same sum turned round, for strips at the top and bottom; a square area draws none.
        const float b = (1.0f - m_ShownDepth / m_ShownWidth) * s * 0.5f;
        V_RUT2DRect::Draw(0.0f, 0.0f, s, b, black, V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
        V_RUT2DRect::Draw(0.0f, s - b, s, b, black, V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    V_Rasterizer::EndScene();

    V_Rasterizer::EnableZBuffer(kept.zBuffer);
    V_Rasterizer::EnableZWrites(kept.zWrites);
    V_Rasterizer::EnableAlphaBlend(kept.alphaBlend);
    V_Rasterizer::EnableAlphaTest(kept.alphaTest);
    V_Rasterizer::EnableLighting(kept.lighting);
    V_Rasterizer::SetClearColor(clearColor);
    V_Rasterizer::SetClearDepth(clearDepth);
    // The target and depth buffer are taken out of use here but not released yet, because the
    // picture is still to be copied from the target.
    V_Rasterizer::RestoreRenderTarget();
    V_Rasterizer::RestoreZBuffer();
    V_Rasterizer::SetViewMatrix(kept.viewing.m_Eye, kept.viewing.m_Target, kept.viewing.m_Up);
    V_Rasterizer::SetProjectionMatrix(kept.viewing.m_Projection);
    V_Rasterizer::SetViewport(kept.viewing.m_Viewport);
    // The layer goes back before the terrain and lake calls are repeated, so that they bring back
    // what the view was showing.
    pDoc->m_CurrentTerrainLayer = kept.terrainLayer;
    pDoc->m_TerrainManager.ShowHyperTerrainOfCurrentLayer();
    pDoc->m_WaterManager.UpdateLakeVisibility();
    if (Editor_GlobalLight* pLight = kept.pBottomLight)
    {
        pLight->SetSunColor(kept.sunColor);
        pLight->SetSunIntensity(kept.sunIntensity);
        pLight->SetColor(kept.color);
        pLight->SetIntensity(kept.intensity);
        pLight->SetPositionVector(kept.position);
    }
    // Applying the lights turns the rim light to the camera: it is turned back to the view's only once the view's
    // camera is back.
    pDoc->m_LightManager.RefreshAllLights();
    pDoc->m_ShowClouds = kept.clouds;
    pDoc->m_TerrainManager.SetCloudsVisible(kept.clouds);

    // The high quality target is resampled to the size of the base picture, which smooths it; the
    // plain target already has that size and is copied as it is.
    if (highQuality)
        pBase->CopyFiltered(hTarget, D3DX_FILTER_TRIANGLE);
    else
        pBase->Copy(hTarget);
    pBase->UpdateDynamic();
    releaseTargets();
    V_TerrainManager::UpdateVisibility();
    V_WaterManager::UpdateVisibility();
    return true;
}

void Editor_MiniMap::Release()
{
    // Marking the handles invalid makes a second call harmless and IsBuiltFor false. The zeroed
    // sizes below make MapToImageUV return false until the next SetArea.
    for (HVTEXTURE* phImage : {&m_hFinalImage, &m_hBaseImage})
    {
        if (*phImage != V_INVALID_HANDLE)
            V_TextureManager::ReleaseTexture(*phImage);
        *phImage = V_INVALID_HANDLE;
    }
    m_MapDepth = 0.0f;
    m_MapWidth = 0.0f;
    m_ShownDepth = 0.0f;
    m_ShownWidth = 0.0f;
    m_ImageExtent = 0;
    m_IsInitialized = false;
}

bool Editor_MiniMap::IsBuiltFor(int32_t terrainLayer, const float margins[MINIMAP_MARGINS], uint64_t editCount) const
{
    // Margins are compared exactly, so the smallest change to a rectangle counts as a different
    // picture.
    return m_hFinalImage != V_INVALID_HANDLE && m_TerrainLayer == terrainLayer && editCount == m_BuiltAtEditCount &&
           std::equal(margins, margins + MINIMAP_MARGINS, m_Margins);
}

bool Editor_MiniMap::CopyFinalImage(uint16_t image[kImagePixels]) const
{
    V_Texture* pFinal = V_TextureManager::GetTexture(m_hFinalImage);
    if (pFinal == nullptr)
        return false;
    const D3DFORMAT format = pFinal->GetFormat();
    // Any format other than R5G6B5 is read below as four bytes a pixel.
    V_ASSERT_MSG(format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5,
                 u"( pFinalTexture->GetFormat() == V_TEXTURE_FORMAT_X8R8G8B8 ) || ( pFinalTexture->GetFormat() == "
                 u"V_TEXTURE_FORMAT_R5G6B5 )");
    V_LockedTexture locked;
    if (!pFinal->Lock(locked, true, 0))
    {
        V_ASSERT_MSG(false, u"success");
        return false;
    }
    // The conversion has to finish before Unlock, as the pixel pointer holds only while the
    // texture is locked. The pitch is tested for being positive before it is cast to unsigned.
    const bool copied = locked.m_Width >= kImageSide && locked.m_Height >= kImageSide && locked.m_Pitch > 0 &&
                        CopyToR5G6B5(static_cast<const uint8_t*>(locked.m_pPixels),
                                     static_cast<uint32_t>(locked.m_Pitch), format == D3DFMT_R5G6B5 ? 2 : 4, image);
    pFinal->Unlock();
    return copied;
}

void Editor_MiniMap::SetArea(int32_t terrainLayer, float mapWidth, float mapDepth,
                             const float margins[MINIMAP_MARGINS])
{
    m_TerrainLayer = terrainLayer;
    std::copy(margins, margins + MINIMAP_MARGINS, m_Margins);
    m_MapWidth = mapWidth;
    m_MapDepth = mapDepth;
    m_ShownDepth = mapDepth - (margins[MINIMAP_MARGIN_BOTTOM] + margins[MINIMAP_MARGIN_TOP]);
    m_ShownWidth = mapWidth - (margins[MINIMAP_MARGIN_RIGHT] + margins[MINIMAP_MARGIN_LEFT]);
    m_IsInitialized = true;
    // The fraction is dropped: an area of 200.7 by 96 gives an extent of 200.
    m_ImageExtent = static_cast<uint32_t>(std::max(m_ShownWidth, m_ShownDepth));

    float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    if (m_ShownDepth > m_ShownWidth)
    {
        // The corners are fractions of the picture. An area 96 wide and 128 deep gives r = 0.75,
        // so it spans 0.125 to 0.875 across and the full height.
        const float r = m_ShownWidth / m_ShownDepth;
        left = (1.0f - r) / 2.0f;
        right = left + r;
    }
    else if (m_ShownWidth > m_ShownDepth)
    {
        const float r = m_ShownDepth / m_ShownWidth;
        top = (1.0f - r) / 2.0f;
        bottom = top + r;
    }
    // Rows must follow the order of the MINIMAP_CORNER_ indices, by which the conversions read
    // them.
    const float corners[MINIMAP_CORNERS][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    std::memcpy(m_ImageCorners, corners, sizeof(corners));
}

namespace
{
// A picture coordinate along the long side's strips (from the first to the last corner) as a map coordinate; false
// when it lay in a strip and was moved to the shown area's edge.
bool StripAxisToMap(float p, float first, float last, float ratio, float shown, float margin, float& out)
{
    if (p < first)
    {
        out = margin;
        return false;
    }
    if (p > last)
    {
        out = margin + shown;
        return false;
    }
    // Dividing by the ratio stretches the area's part of the picture to 0 to 1. With first 0.125,
    // ratio 0.75, shown 96 and margin 10, p = 0.5 gives 0.375 / 0.75 * 96 + 10 = 58.
    out = ((p - first) / ratio) * shown + margin;
    return true;
}
} // namespace

bool Editor_MiniMap::ClickToMapUV(float miniMapU, float miniMapV, float& x, float& y) const
{
    // Up in the picture is +y on the map.
    const float d = 1.0f - miniMapV;
    V_ASSERT(miniMapU <= 1.0f);
    V_ASSERT(d <= 1.0f);
    V_ASSERT(miniMapU >= 0.0f);
    V_ASSERT(d >= 0.0f);
    const float left = m_Margins[MINIMAP_MARGIN_LEFT];
    const float bottom = m_Margins[MINIMAP_MARGIN_BOTTOM];
    // Right as they stand for a square area and for the longer axis, which fills the picture; the
    // shorter axis is worked out again below. A false result means the click fell in a strip, and
    // x and y then hold the nearest edge of the area.
    x = miniMapU * m_ShownWidth + left;
    y = d * m_ShownDepth + bottom;
    if (m_ShownDepth > m_ShownWidth)
        return StripAxisToMap(miniMapU, m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][0],
                              m_ImageCorners[MINIMAP_CORNER_TOP_RIGHT][0], m_ShownWidth / m_ShownDepth, m_ShownWidth,
                              left, x);
    // Here d runs upwards while the corner values run downwards. That works because the strips are
    // equally high: for an area of 200 by 50 the corners are 0.375 and 0.625, which swap places
    // when subtracted from 1.
    if (m_ShownWidth > m_ShownDepth)
        return StripAxisToMap(d, m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][1],
                              m_ImageCorners[MINIMAP_CORNER_BOTTOM_LEFT][1], m_ShownDepth / m_ShownWidth,
                              m_ShownDepth, bottom, y);
    return true;
}

bool Editor_MiniMap::MapToImageUV(float x, float y, float& u, float& v) const
{
    // Avoids a division by zero before an area is set or after Release, and answers with the
    // picture's centre.
    if (m_ShownWidth <= 0.0f || m_ShownDepth <= 0.0f)
    {
        u = v = 0.5f;
        return false;
    }
    // Fractions of the shown area, x to the right and y upwards.
    const float across = (x - m_Margins[MINIMAP_MARGIN_LEFT]) / m_ShownWidth;
    const float up = (y - m_Margins[MINIMAP_MARGIN_BOTTOM]) / m_ShownDepth;
    const bool inside = across >= 0.0f && across <= 1.0f && up >= 0.0f && up <= 1.0f;
    // The position is held to the edge of the shown area, so a marker for a point outside stays on
    // the picture, while the result still tells that it was outside.
    const float clampedAcross = std::clamp(across, 0.0f, 1.0f);
    const float clampedUp = std::clamp(up, 0.0f, 1.0f);
    const float left = m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][0];
    const float right = m_ImageCorners[MINIMAP_CORNER_TOP_RIGHT][0];
    const float top = m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][1];
    const float bottom = m_ImageCorners[MINIMAP_CORNER_BOTTOM_LEFT][1];
    // Undoes ClickToMapUV for points inside. For an area 96 wide and 128 deep without margins, the
    // point (48, 32) gives u = 0.125 + 0.5 * 0.75 = 0.5 and v = 1 - 0.25 = 0.75.
    u = left + clampedAcross * (right - left);
    v = bottom - clampedUp * (bottom - top);
    return inside;
}

uint16_t Editor_MiniMap::ToR5G6B5(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF;
    const uint32_t green = (pixel >> 8) & 0xFF;
    const uint32_t blue = pixel & 0xFF;
    // Drops the low bits of each channel and ignores the top byte. The pixel 0xFF8040 has 31, 32
    // and 8 left for red, green and blue, which pack to 0xFC08.
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

bool Editor_MiniMap::CopyToR5G6B5(const uint8_t* pBits, uint32_t pitch, uint32_t bytesPerPixel,
                                  uint16_t image[kImagePixels])
{
    // A pitch shorter than one row of pixels would make rows overlap and the last one run past the
    // data. The output has no size check, so the caller must provide kImagePixels entries.
    if (pBits == nullptr || (bytesPerPixel != 4 && bytesPerPixel != 2) || pitch < kImageSide * bytesPerPixel)
        return false;
    // A locked level may pad its rows: each row starts a pitch after the one before.
    for (uint32_t row = 0; row < kImageSide; ++row)
    {
        const uint8_t* pRow = pBits + static_cast<size_t>(row) * pitch;
        uint16_t* pOut = image + static_cast<size_t>(row) * kImageSide;
        for (uint32_t column = 0; column < kImageSide; ++column)
        {
            const uint8_t* p = pRow + static_cast<size_t>(column) * bytesPerPixel;
            // The bytes lie lowest first, so a 32-bit pixel is blue, green, red and an unused byte
            // that is not read. A 16-bit pixel is already in the wanted format and is only put
            // together from its two bytes.
            if (bytesPerPixel == 4)
                pOut[column] = ToR5G6B5(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                        static_cast<uint32_t>(p[2]) << 16);
            else
                pOut[column] = static_cast<uint16_t>(p[0] | p[1] << 8);
        }
    }
    return true;
}
