// The main frame's commands that place the 3D view's camera as a whole, and the switch between the two terrain
// layers.

#include "editor/shell/MainFrame.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Effects/V_EffectHost.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/V_SwapChain.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Time.h"
#include "V_Terrain/V_TerrainManager.h"
#include "game/GrassManager.h"

#include <algorithm>

namespace
{
// A quarter turn below zero, in radians: the horizontal direction from the target to the eye,
// which puts the eye south of it. Distance and tilt vary; this angle stays fixed.
constexpr float kFrameGameCameraAzimuth = -1.5707964f;
// Pi / 180: the camera rows and callers give tilts in degrees, the sphere coordinate takes
// radians, so 45 becomes about 0.785.
constexpr float kFrameDegreesToRadians = 0.017453292f;
constexpr float kFrameForcedAspect = 1.3333334f;
constexpr float kFrameWindScale = 0.05f;
// A plain number sent through the pointer argument of UpdateAllViews, so a receiver must compare
// it as an integer and never dereference it.
constexpr uintptr_t kCodeSlopeNodeSetCleared = 72;

// The caller hands over its own __LINE__; taken in here, it would report this helper for every
// failure.
void MainFrameCameraAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The game camera row of the document's current layer; null (after the assertion) without one.
const EditorGameCameraData* MainFrameGameCameraRow(CMedDoc& doc)
{
    const uint32_t row = doc.GetGameCameraSettingForLayer(doc.m_CurrentTerrainLayer);
    // An index equal to the count is already out of range: with 3 rows, 0 to 2 pass. The result
    // points into the document's own array, so callers use it at once and don't keep it.
    if (row >= doc.m_NumEditorGameCameraDatas)
    {
        MainFrameCameraAssert(u"currentGameCameraSetting < pDoc->m_NumEditorGameCameraDatas", __LINE__);
        return nullptr;
    }
    return &doc.m_pEditorGameCameraData[row];
}

// Sets the same projection in the view's camera and in the rasterizer, which must agree. The field
// of view comes from the camera row, the clip planes from the document; aspect is width divided by
// height.
void MainFrameSetProjection(CRasterView& view, const EditorGameCameraData& row, const CMedDoc& doc, float aspect)
{
    V_ProjectionParameters projection;
    projection.m_FieldOfView = row.m_DefaultFieldOfView;
    projection.m_AspectRatio = aspect;
    projection.m_Near = doc.m_NearClipPlane;
    projection.m_Far = doc.m_BackClipPlane;
    view.m_ViewCamera.SetProjection(projection);
    V_Rasterizer::SetProjectionMatrix(projection);
}

// The eye at a distance and tilt from the kept target, south of it, as the game camera looks.
void MainFrameSetGameEye(CRasterView& view, CMedDoc& doc, float distance, float tiltDegrees)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    // Only the target survives from this call; eye and up are both overwritten below, so an
    // earlier free rotation of the camera is lost.
    view.m_ViewCamera.GetLookAt(eye, target, up);
    V_Vector offset;
    offset.SetFromSphereCoord(V_SphereCoord(distance, kFrameGameCameraAzimuth, tiltDegrees * kFrameDegreesToRadians));
    eye = target + offset;
    up.Set(0.0f, 0.0f, 1.0f);
    view.m_ViewCamera.SetLookAt(eye, target, up);
    // The rasterizer keeps its own view matrix, so it is set along with the camera, and the view
    // is told of the move only once both hold the new position.
    V_Rasterizer::SetViewMatrix(eye, target, up);
    view.OnCameraMoved(&doc);
}
} // namespace

// pDoc is filled in even when the result is null, as for a document without a 3D view. A non-null
// result implies a non-null pDoc, which is why callers test only the view.
CRasterView* CMainFrame::GetDocumentView(CMedDoc*& pDoc)
{
    pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    return pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
}

void CMainFrame::OnEditDungeon()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    const uint32_t oldLayer = pDoc->m_CurrentTerrainLayer;
    const uint32_t newLayer = oldLayer != V_TERRAIN_LAYER_TOP ? V_TERRAIN_LAYER_TOP : V_TERRAIN_LAYER_BOTTOM;
    // Tested before anything changes, so a level without ground on the other layer stays on its
    // current one.
    if (pDoc->m_TerrainManager.GetEditorTerrain(newLayer) == nullptr)
        return;
    SwitchTerrainLayer(oldLayer, newLayer);
}

void CMainFrame::SwitchTerrainLayer(uint32_t oldLayer, uint32_t newLayer)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    // Comes first because many of the steps below take no layer argument and work on the
    // document's current layer, as does the water depth in MoveCameraToLayer.
    pDoc->m_CurrentTerrainLayer = newLayer;
    if (CMenu* pMenu = GetMenu())
        pMenu->CheckMenuItem(ID_EDIT_DUNGEON, MF_BYCOMMAND | (newLayer == V_TERRAIN_LAYER_BOTTOM ? MF_CHECKED
                                                                                              : MF_UNCHECKED));
    MoveCameraToLayer(oldLayer, newLayer);

    pDoc->m_TerrainManager.ShowHyperTerrainOfCurrentLayer();
    pDoc->m_WaterManager.UpdateLakeVisibility();
    V_TerrainManager::UpdateVisibility();

    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    // An object still waiting to be placed moves along, so that it doesn't stay on the layer just
    // left.
    if (Editor_Placeable* pTemp = hub.GetTempObject())
        pTemp->SetTerrainLayer(newLayer);

    pDoc->m_LightManager.RefreshAllLights();
    pDoc->m_LightManager.ApplyGlobalLights();
    // A missing global light raises the assertion but doesn't end the switch; the remaining steps
    // still have to bring the document to the new layer.
    if (Editor_GlobalLight* pGlobalLight = pDoc->m_LightManager.GetGlobalLight(newLayer))
        pGlobalLight->UpdateSunMarker();
    else
        MainFrameCameraAssert(u"pGlobalLight", __LINE__);

    // Only the new layer's placed items, effects, decals and sounds show.
    hub.OnTerrainLayerChanged();
    hub.ShowDecalsOfCurrentLayer();
    pDoc->ApplyEnvironmentSky();
    pDoc->m_SoundManager.ActivateCurrentLayerSounds();

    pDoc->m_CurrentSlopeNodeSetName.Clear();
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(kCodeSlopeNodeSetCleared));
    // The level system holds its own copy of the active layer, which has to match
    // m_CurrentTerrainLayer.
    pDoc->m_LevelSystem.m_ActiveTerrainLayer = newLayer;
    pDoc->m_pSelectedPatch = nullptr;
    // The grass follows the layer being edited.
    GrassManager::Initialize(&pDoc->m_LevelSystem, newLayer);
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RefreshMiniMap(*pDoc);

    V_Vector wind;
    pDoc->m_LevelSystem.GetWindDirection(newLayer, wind);
    // The direction vector is stretched to the scaled speed: a speed of 20 gives a length of 1. A
    // zero vector has no direction to stretch, so it is stored as it is and means no wind.
    if (wind.Magnitude() > 0.0f)
        wind.SetMagnitude(pDoc->m_LevelSystem.GetWindSpeed(newLayer) * kFrameWindScale);
    V_EffectHost::s_Wind = wind;
}

void CMainFrame::MoveCameraToLayer(uint32_t oldLayer, uint32_t newLayer)
{
    CMedDoc* pDoc = nullptr;
    CRasterView* pView = GetDocumentView(pDoc);
    if (pView == nullptr)
        return;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);
    // The water depth is the current layer's, which is the new one already.
    const auto ground = [pDoc](uint32_t layer, float x, float y)
    { return pDoc->m_TerrainManager.GetHeight(layer, x, y) + Editor_WaterManager::GetWaterDepthAt(pDoc, x, y); };
    // The same water depth enters both ground values at the eye and cancels out, so the eye moves
    // by the difference in terrain height: from ground 10 to ground 25, an eye at 50 goes to 65.
    const float clearance = eye.z - ground(oldLayer, eye.x, eye.y);
    eye.z = ground(newLayer, eye.x, eye.y) + clearance;
    // The target keeps no clearance: it is put right on the new layer's ground, raised by the
    // water depth there.
    target.z = ground(newLayer, target.x, target.y);
    pView->m_LastGroundHeight = target.z;
    pView->ClampCameraTarget(newLayer, target);
    pView->m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    pView->OnCameraMoved(pDoc);
}

void CMainFrame::OnGameCamera()
{
    CMedDoc* pDoc = nullptr;
    if (CRasterView* pView = GetDocumentView(pDoc))
        pView->ResetToGameCamera();
}

void CMainFrame::OnLockInGameCamera()
{
    CMedDoc* pDoc = nullptr;
    CRasterView* pView = GetDocumentView(pDoc);
    if (pView == nullptr)
        return;
    // Tested before the flag flips: turning the lock on first brings the view to the game camera,
    // while turning it off leaves the camera where it is.
    if (!pDoc->m_LockInGameCamera)
        pView->ResetToGameCamera();
    pDoc->m_LockInGameCamera = !pDoc->m_LockInGameCamera;
    CMenu* pTempMenu = GetMenu();
    if (pTempMenu == nullptr)
    {
        MainFrameCameraAssert(u"pTempMenu", __LINE__);
        return;
    }
    pTempMenu->CheckMenuItem(ID_LOCK_IN_GAME_CAMERA,
                             MF_BYCOMMAND | (pDoc->m_LockInGameCamera ? MF_CHECKED : MF_UNCHECKED));
}

CRect CMainFrame::GetForcedAspectViewport(int width, int height)
{
    // The height that 4:3 needs at full width. At 1000 x 900 it is 750, which fits, so the area
    // runs from row 75 to row 825; a buffer that is exactly 4:3 is used whole.
    const int tall = static_cast<int>(0.75f * static_cast<float>(width));
    if (tall <= height)
        return CRect(0, (height - tall) / 2, width, (height - tall) / 2 + tall);
    // A view wider than 4:3 keeps its height and is narrowed instead: a viewport never leaves the frame buffer.
    const int wide = static_cast<int>(kFrameForcedAspect * static_cast<float>(height));
    // At 1920 x 1080 full width would need 1440 rows, so the width becomes 1440 instead and the
    // area spans columns 240 to 1680.
    return CRect((width - wide) / 2, 0, (width - wide) / 2 + wide, height);
}

void CMainFrame::OnForceAspectRatio()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
    {
        MainFrameCameraAssert(u"pDoc", __LINE__);
        return;
    }
    CRasterView* pView = pDoc->m_pRasterView;
    if (pView != nullptr)
        pView->m_IgnoreButtonsOnce = true;
    CMenu* pTempMenu = GetMenu();
    // Tested before the option flips, so without a menu the option and its check can't drift
    // apart.
    if (pTempMenu == nullptr)
    {
        MainFrameCameraAssert(u"pTempMenu", __LINE__);
        return;
    }
    pDoc->m_Force4To3AspectRatio = !pDoc->m_Force4To3AspectRatio;
    pTempMenu->CheckMenuItem(ID_FORCE_ASPECT_RATIO,
                             MF_BYCOMMAND | (pDoc->m_Force4To3AspectRatio ? MF_CHECKED : MF_UNCHECKED));
    const EditorGameCameraData* pRow = MainFrameGameCameraRow(*pDoc);
    // Without a view or a camera row the option and its menu check have still changed; only the
    // picture is left alone.
    if (pView == nullptr || pRow == nullptr)
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    V_SwapChain* pSwapChain = V_SwapChainManager::GetSwapChain(pView->m_hSwapChain);
    if (pSwapChain == nullptr)
        MainFrameCameraAssert(u"pSwapChain", __LINE__);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Switching the option off hands the whole frame buffer back to the viewport.
    const CRect area = pDoc->m_Force4To3AspectRatio ? GetForcedAspectViewport(w, h) : CRect(0, 0, w, h);
    if (pSwapChain != nullptr)
    {
        V_Viewport viewport(static_cast<uint32_t>(area.left), static_cast<uint32_t>(area.top),
                            static_cast<uint32_t>(area.Width()), static_cast<uint32_t>(area.Height()));
        pSwapChain->SetViewport(viewport);
    }
    if (pDoc->m_Force4To3AspectRatio)
    {
        // The projection must have the ratio of the narrowed viewport, or the picture would be
        // stretched. Switching on also moves the eye to the row's default distance and tilt; the
        // other branch only restores the buffer's own ratio.
        MainFrameSetProjection(*pView, *pRow, *pDoc, kFrameForcedAspect);
        MainFrameSetGameEye(*pView, *pDoc, pRow->m_DefaultDistance, pRow->m_DefaultTilt);
    }
    else
        MainFrameSetProjection(*pView, *pRow, *pDoc, h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f);
    pView->ApplyGameCameraSettings(pDoc, true);
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REFRESH));
}

// The angle is in degrees. Distance and angle come from the caller, while the layer's camera row
// supplies just the field of view, so without a row nothing moves.
void CMainFrame::AdjustGameCamera(float distance, float angle)
{
    CMedDoc* pDoc = nullptr;
    CRasterView* pView = GetDocumentView(pDoc);
    if (pView == nullptr)
        return;
    const EditorGameCameraData* pRow = MainFrameGameCameraRow(*pDoc);
    if (pRow == nullptr)
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    // A frame buffer without height, as a collapsed window might give, falls back to a ratio of 1
    // instead of dividing by zero; 1920 x 1080 gives about 1.78.
    MainFrameSetProjection(*pView, *pRow, *pDoc,
                           height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
    MainFrameSetGameEye(*pView, *pDoc, distance, angle);
}
