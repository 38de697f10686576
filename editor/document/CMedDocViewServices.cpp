// The document's services for the 3D view: what a device reset emptied filled again, the sky of the edited layer,
// and the camera waypoints, camera paths and overlays drawn each frame.

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
// Overlay lines stand this far above the ground they follow, so that the ground does not hide them.
constexpr float kOverlayLift = 0.2f;
constexpr float kHyperTerrainOutlineStep = 1.0f;

// The row when the table holds it as a usable row, else V_MAX_ULONG: sky IDs come from level files.
template <typename Row> uint32_t UsableSkyRow(const Row* pRows, uint32_t count, uint32_t row)
{
    return pRows != nullptr && row < count && pRows[row].m_IsValidEntry ? row : V_MAX_ULONG;
}

template <typename Row> uint32_t FirstUsableSkyRow(const Row* pRows, uint32_t count)
{
    for (uint32_t row = 0; pRows != nullptr && row < count; ++row)
        if (pRows[row].m_IsValidEntry)
            return row;
    return V_MAX_ULONG;
}

// A table's texture ID as the sky objects take it: V_MAX_ULONG, no texture, is -1.
int32_t SkyTextureID(uint32_t textureID)
{
    return static_cast<int32_t>(textureID);
}
} // namespace

void CMedDoc::RestoreDeviceObjects()
{
    // A reset gives back every default-pool buffer empty: each owner fills its own again.
    m_ModelMgr.FillBuffers();
    Editor_ModelMgr::GetEffectModelManager().FillBuffers();
    if (V_Rasterizer::IsInitialized())
        V_RUT::ResetCaches();
    if (m_LevelSystem.DoesTerrainExist())
        m_TerrainManager.RestoreDeviceObjects();
    m_SkyBox.RestoreDeviceObjects();
    m_SkyDome.RestoreDeviceObjects();
    m_WaterManager.RestoreDeviceObjects();
    // The camera mesh's buffers are filled afresh at every draw and need nothing here.
}

void CMedDoc::RefreshSky()
{
    m_SkyBox.Create();
    m_SkyDome.Create();
}

uint32_t CMedDoc::FirstValidSkyRecord(bool skyBox) const
{
    return skyBox ? FirstUsableSkyRow(m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas)
                  : FirstUsableSkyRow(m_pEditorSkyDomeData, m_NumEditorSkyDomeDatas);
}

void CMedDoc::ApplyEnvironmentSky()
{
    if (m_CurrentTerrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
    {
        V_Assert::RaiseAndBreak(u"m_CurrentTerrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", V_THIS_FILE, __LINE__, u"");
        return;
    }
    EnvironmentObjectStruct& environment = m_LevelSystem.m_EnvironmentObjects[m_CurrentTerrainLayer];
    if (environment.m_UseSkyBox)
    {
        m_SkyBox.SetEnabled(true);
        m_SkyDome.m_IsEnabled = false;
        // A layer without a sky takes the first usable one for good; an ID the table does not hold (a level made
        // with another database) is kept for the file, and the layer shows the first usable sky meanwhile.
        if (environment.m_SkyID == V_MAX_ULONG)
            environment.m_SkyID = FirstUsableSkyRow(m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas);
        uint32_t row = UsableSkyRow(m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas, environment.m_SkyID);
        if (row == V_MAX_ULONG)
            row = FirstUsableSkyRow(m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas);
        if (row != V_MAX_ULONG)
        {
            const EditorSkyBoxData& sky = m_pEditorSkyBoxData[row];
            m_SkyBox.SetFaceTextures(SkyTextureID(sky.m_FrontTexture), SkyTextureID(sky.m_RightTexture),
                                     SkyTextureID(sky.m_BackTexture), SkyTextureID(sky.m_LeftTexture),
                                     SkyTextureID(sky.m_TopTexture), SkyTextureID(sky.m_BottomTexture));
        }
        m_SkyBox.SetSkyColor(environment.m_SkyColor);
        m_SkyBox.SetOffsetPercent(environment.m_SkyBoxOffsetPercent);
        m_SkyBox.SetTextureWrap(environment.m_SkyBoxWrapU, environment.m_SkyBoxWrapV);
        m_SkyBox.SetTextureOffset(environment.m_SkyBoxOffsetU, environment.m_SkyBoxOffsetV);
        m_SkyBox.m_Rotation = environment.m_SkyBoxRotation;
        m_SkyBox.m_Scale = environment.m_SkyBoxScale;
        return;
    }

    m_SkyBox.SetEnabled(false);
    m_SkyDome.m_IsEnabled = true;
    if (environment.m_SkyID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_LevelSystem.m_EnvironmentObjects[ m_CurrentTerrainLayer ].m_SkyID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
    // Neither an unset ID nor one the table does not hold may reach past the table: the dome shows the first
    // usable sky, and the layer keeps what it had.
    uint32_t row = UsableSkyRow(m_pEditorSkyDomeData, m_NumEditorSkyDomeDatas, environment.m_SkyID);
    if (row == V_MAX_ULONG)
        row = FirstUsableSkyRow(m_pEditorSkyDomeData, m_NumEditorSkyDomeDatas);
    if (row != V_MAX_ULONG)
    {
        m_SkyDome.SetBaseSkyTexture(SkyTextureID(m_pEditorSkyDomeData[row].m_BaseTexture));
        m_SkyDome.SetCloudySkyTexture(SkyTextureID(m_pEditorSkyDomeData[row].m_CloudTexture));
    }
    m_SkyDome.SetSkyColor(environment.m_SkyColor);
    m_SkyDome.SetTextureWrap(environment.m_SkyDomeWrapU, environment.m_SkyDomeWrapV);
    m_SkyDome.m_Humidity = m_LevelSystem.GetHumidity(m_CurrentTerrainLayer);
    m_SkyDome.m_WindSpeed = m_LevelSystem.GetWindSpeed(m_CurrentTerrainLayer);
    m_LevelSystem.GetWindDirection(m_CurrentTerrainLayer, m_SkyDome.m_WindDirection);
}

void CMedDoc::UpdateVisibleCameraWaypoints()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    UpdateVisibleCameraWaypoints(frustum);
}

void CMedDoc::UpdateVisibleCameraWaypoints(const V_Frustum& frustum)
{
    m_VisibleCameraWaypoints.RemoveAll();
    for (auto* hWaypoint = m_CameraWaypoints.GetHeadNode(); hWaypoint; hWaypoint = hWaypoint->next)
        if (hWaypoint->element->UpdateInView(frustum))
            m_VisibleCameraWaypoints.AddTail(hWaypoint->element);
}

void CMedDoc::DrawVisibleCameraWaypoints()
{
    for (auto* hWaypoint = m_VisibleCameraWaypoints.GetHeadNode(); hWaypoint; hWaypoint = hWaypoint->next)
        hWaypoint->element->DrawPoint();
}

void CMedDoc::UpdateCameraPaths()
{
    m_CameraPathManager.Update();
}

void CMedDoc::DrawCameraBoundaries()
{
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(m_CurrentTerrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    const Editor_CameraBoundary* pBoundary =
        pTerrain != nullptr ? m_CameraBoundaryManager.GetActiveBoundary(m_CurrentTerrainLayer) : nullptr;
    if (pBoundary == nullptr || pTerrain->GetNumVertsAcross() == 0 || pTerrain->GetNumVertsDeep() == 0)
        return;
    // The margins count tiles inward: left from the low-x edge, top from the high-y edge, right from the high-x
    // edge and bottom from the low-y edge. Margins that meet or cross leave nothing to draw.
    const uint32_t lastColumn = pTerrain->GetNumVertsAcross() - 1;
    const uint32_t lastRow = pTerrain->GetNumVertsDeep() - 1;
    const auto inward = [](float margin, uint32_t last)
    { return static_cast<uint32_t>(std::clamp(margin, 0.0f, static_cast<float>(last))); };
    const uint32_t left = inward(pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT], lastColumn);
    const uint32_t right = lastColumn - inward(pBoundary->m_CameraRect[CAMERA_BOUNDARY_RIGHT], lastColumn);
    const uint32_t bottom = inward(pBoundary->m_CameraRect[CAMERA_BOUNDARY_BOTTOM], lastRow);
    const uint32_t top = lastRow - inward(pBoundary->m_CameraRect[CAMERA_BOUNDARY_TOP], lastRow);
    if (left >= right || bottom >= top)
        return;

    V_Rasterizer::SetDefaultMaterial();
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    const DWORD color = V_COLOR_RED.GetPacked();
    // Through the long strip buffer: the line's buffer holds one segment, and a draw a segment cost the rasterizer more
    // than the segments.
    V_RUTColorBatch strip(V_RUT_VB_SPLINE, D3DPT_LINESTRIP);
    const auto add = [&](uint32_t column, uint32_t row)
    {
        V_Vector position;
        pTerrain->GetVertexPosition(column, row, position);
        position.z += kOverlayLift;
        strip.Add(position, color);
    };
    // Once round, vertex by vertex, so that the line lies on the ground between the corners.
    for (uint32_t column = left; column < right; ++column)
        add(column, bottom);
    for (uint32_t row = bottom; row < top; ++row)
        add(right, row);
    for (uint32_t column = right; column > left; --column)
        add(column, top);
    for (uint32_t row = top; row > bottom; --row)
        add(left, row);
    add(left, bottom);
}

void CMedDoc::DrawHyperTerrainOutlines()
{
    if (!m_ShowHyperTerrainBorders)
        return;
    if (m_TerrainManager.GetEditorTerrain(m_CurrentTerrainLayer) == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_HyperTerrain2Layer* pHyperTerrainLayer = m_LevelSystem.m_TerrainObjects[m_CurrentTerrainLayer].m_pHyperTerrainLayer;
    if (pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return;
    }

    V_Rasterizer::SetDefaultMaterial();
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    const DWORD color = V_COLOR_ORANGE.GetPacked();
    for (auto* hPatch = pHyperTerrainLayer->GetPatchList().GetHeadNode(); hPatch; hPatch = hPatch->next)
    {
        const V_HyperTerrain2& patch = *hPatch->element;
        const float x0 = patch.GetX(), y0 = patch.GetY();
        const float x1 = x0 + patch.GetWidth(), y1 = y0 + patch.GetDepth();
        // Through the long strip buffer: the line's buffer holds one segment, and a draw a segment cost the rasterizer more
    // than the segments.
    V_RUTColorBatch strip(V_RUT_VB_SPLINE, D3DPT_LINESTRIP);
        const auto add = [&](float x, float y)
        { strip.Add(V_Vector(x, y, patch.GetHeight(x, y) + kOverlayLift), color); };
        // Round the patch's edge at its own height, one step at a time.
        const float step = kHyperTerrainOutlineStep;
        for (float x = x0; x < x1; x += step)
            add(x, y0);
        for (float y = y0; y < y1; y += step)
            add(x1, y);
        for (float x = x1; x > x0; x -= step)
            add(x, y1);
        for (float y = y1; y > y0; y -= step)
            add(x0, y);
        add(x0, y0);
    }
}
