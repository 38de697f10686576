// The 3D view's input polling: once per tick of the frame's input timer the mouse buttons and a few keys are read,
// the ground under the cursor is picked, the brush footprint follows it and the record goes to the handler of the
// current edit mode. Mouse messages are not used: a stroke is a run of polled ticks.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/MainFrame.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "game/MeshCell.h"
#include "game/WalkableMesh.h"
#include "win32/Win32Keyboard.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// A key counts as down when it is down now or was pressed since the previous reading.
bool RasterViewKeyDown(int virtualKey)
{
    return GetAsyncKeyState(virtualKey) != 0;
}

// The lake tools that work on the water's surface pick the water first.
bool RasterViewPicksWater(const CMedDoc& doc)
{
    return doc.m_EditMode == EDITMODE_LAKES && doc.m_LakeTool >= 1 && doc.m_LakeTool <= 3;
}

void RasterViewSetStatusPanes(const char16_t* depth, const char16_t* position)
{
    if (g_pMainFrame == nullptr || g_pMainFrame->m_StatusBar.GetSafeHwnd() == nullptr)
        return;
    g_pMainFrame->m_StatusBar.SetPaneText(1, depth);
    g_pMainFrame->m_StatusBar.SetPaneText(2, position);
}
} // namespace

bool CRasterView::TakesInput() const
{
    const HWND window = GetSafeHwnd();
    const HWND capture = ::GetCapture();
    // The keys that walk an open menu are the menu's; a modal dialog over the view keeps the mouse and keys.
    const bool menuOpen = g_pMainFrame != nullptr && g_pMainFrame->m_MenuLoopActive;
    const bool modalDialogUp = g_pMainFrame != nullptr && g_pMainFrame->InModalState();
    return window != nullptr && ::GetFocus() == window && (capture == nullptr || capture == window) && !menuOpen &&
           !modalDialogUp;
}

RV_InputSample CRasterView::SampleInput() const
{
    RV_InputSample sample;
    sample.m_LeftButton = RasterViewKeyDown(VK_LBUTTON);
    sample.m_MiddleButton = RasterViewKeyDown(VK_MBUTTON);
    sample.m_RightButton = RasterViewKeyDown(VK_RBUTTON);
    sample.m_Ctrl = RasterViewKeyDown(VK_CONTROL);
    sample.m_Shift = RasterViewKeyDown(VK_SHIFT);
    sample.m_Alt = RasterViewKeyDown(VK_MENU);
    sample.m_KeyX = RasterViewKeyDown('X');
    sample.m_KeyY = RasterViewKeyDown('Y');
    sample.m_KeyZ = RasterViewKeyDown('Z');

    const HWND window = GetSafeHwnd();
    sample.m_ViewTakesInput = TakesInput();
    if (window != nullptr)
    {
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(window, &cursor);
        sample.m_CursorX = cursor.x;
        sample.m_CursorY = cursor.y;
        CRect client;
        GetClientRect(&client);
        sample.m_ClientRight = client.right;
        sample.m_ClientBottom = client.bottom;
    }
    return sample;
}

void CRasterView::PollInput()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    PollInput(SampleInput());
}

void CRasterView::PollInput(const RV_InputSample& sample)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    if (!sample.m_ViewTakesInput || m_PlayingCameraPath)
        return;
    // The group walks of the Properties bar's edits leave their marks; a move of this tick must reach every member.
    pDoc->m_EditorObjectManager.ClearVisitMarks();

    const int32_t dx = sample.m_CursorX - m_LastCursorPos.x;
    const int32_t dy = sample.m_CursorY - m_LastCursorPos.y;
    bool leftLastTick = m_LeftButtonWasDown;
    m_CursorPos = CPoint(sample.m_CursorX, sample.m_CursorY);
    m_LastCursorPos = m_CursorPos;
    m_LeftButtonWasDown = sample.m_LeftButton;

    const bool outside = sample.m_CursorX < 0 || sample.m_CursorY < 0 || sample.m_CursorX > sample.m_ClientRight ||
                         sample.m_CursorY > sample.m_ClientBottom;
    // A left drag that began inside goes on outside; anything else out there is no edit, nor is the click that
    // brings the cursor back.
    if (outside && !(leftLastTick && !m_IgnoreButtonsOnce))
    {
        m_IgnoreButtonsOnce = true;
        return;
    }
    bool left = sample.m_LeftButton;
    bool middle = sample.m_MiddleButton;
    bool right = sample.m_RightButton;
    if (m_IgnoreButtonsOnce)
    {
        left = middle = right = leftLastTick = false;
        m_LeftButtonWasDown = false;
        m_IgnoreButtonsOnce = false;
    }
    if (dx == 0 && dy == 0 && !left && !middle && !right && !leftLastTick)
        return;

    const bool moved = dx != 0 || dy != 0;
    RequestRedraw();

    const CSize size = GetViewSize();
    const RECT viewport = {0, 0, size.cx, size.cy};
    V_Vector direction;
    V_Rasterizer::GetPickRayDirection(viewport, sample.m_CursorX, sample.m_CursorY, direction);
    RasterViewSetStatusPanes(u"Depth: 0", u"( 0, 0, 0 )");

    RV_InputState& input = m_InputState;
    input.m_RayDirection = direction;
    input.m_LeftButton = left;
    input.m_MiddleButton = middle;
    input.m_RightButton = right;
    input.m_LeftButtonLastTick = leftLastTick;
    input.m_MouseDeltaX = dx;
    input.m_MouseDeltaY = dy;
    input.m_Ctrl = sample.m_Ctrl;
    input.m_Shift = sample.m_Shift;
    input.m_Alt = sample.m_Alt;
    input.m_KeyX = sample.m_KeyX;
    input.m_KeyY = sample.m_KeyY;
    input.m_KeyZ = sample.m_KeyZ;

    if (moved)
        MouseCameraControl(input);

    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    V_Vector hit;
    input.m_Picked = PickAlongRay(eye, input.m_RayDirection, RasterViewPicksWater(*pDoc), hit);
    if (!input.m_Picked)
        return;
    input.m_PickDelta = hit - m_LastPickPoint;
    m_LastPickPoint = hit;
    input.m_PickPoint = hit;

    V_String depth;
    depth.Format(u"Depth: %.2f", static_cast<double>(Editor_WaterManager::GetWaterDepthAt(pDoc, hit.x, hit.y)));
    V_String position;
    position.Format(u"(%.2f, %.2f, %.2f)", static_cast<double>(hit.x), static_cast<double>(hit.y),
                    static_cast<double>(hit.z));
    RasterViewSetStatusPanes(depth.GetBuffer(), position.GetBuffer());

    UpdateBrushFootprint(pDoc, hit);
    DispatchInput(*pDoc, input);
    // A click or a drag has ended: the Properties bar shows what is selected now.
    if (input.IsRelease())
        ShowSelectionProperties(*pDoc);

    if (input.IsRelease() &&
        std::any_of(std::begin(m_IsBoxSelecting), std::end(m_IsBoxSelecting), [](bool on) { return on; }))
    {
        std::fill(std::begin(m_DragRect), std::end(m_DragRect), 0);
        std::fill(std::begin(m_IsBoxSelecting), std::end(m_IsBoxSelecting), false);
        RequestRedraw();
    }
}

void CRasterView::ShowSelectionProperties(CMedDoc& doc)
{
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(doc);
}

bool CRasterView::PickAlongRay(const V_Vector& eye, const V_Vector& direction, bool preferWater, V_Vector& hit)
{
    if (preferWater && V_WaterManager::IntersectRay(eye, direction, hit))
        return true;
    const bool picked = V_TerrainManager::IntersectRay(eye, direction, hit);
    if (!preferWater)
        m_TerrainPicked = picked;
    return picked;
}

V_Vector CRasterView::GetCameraEye() const
{
    V_Vector eye, target, up;
    m_ViewCamera.GetLookAt(eye, target, up);
    return eye;
}

V_Vector CRasterView::GetWalkablePlacePoint(CMedDoc& doc, const RV_InputState& input) const
{
    V_Vector position = input.m_PickPoint;
    FindWalkablePoint(doc, input, nullptr, position);
    return position;
}

bool CRasterView::FindWalkablePoint(CMedDoc& doc, const RV_InputState& input, const Editor_Placeable* pExcluded,
                                    V_Vector& point) const
{
    // The pick finds the ground only, which lies under a bridge, so the surface is looked for from high above.
    constexpr float kWalkableSearch = 10000.0f;
    const V_Vector probe(input.m_PickPoint.x, input.m_PickPoint.y, input.m_PickPoint.z + kWalkableSearch);
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const WalkableMesh* pMesh = doc.m_EditorObjectManager.m_ObjectManager.GetWalkableMeshAt(probe, layer, pExcluded);
    if (pMesh == nullptr && layer == V_TERRAIN_LAYER_BOTTOM)
        pMesh = doc.m_EditorObjectManager.m_DungeonManager.GetDeckOnLayerAt(probe, layer);
    V_Vector hit;
    const MeshCell* pCell =
        pMesh != nullptr ? pMesh->GetClosestCell(V_Ray(GetCameraEye(), input.m_RayDirection), hit, kWalkableSearch)
                         : nullptr;
    if (pCell == nullptr)
        return false;
    point = input.m_PickPoint;
    point.z = pCell->GetHeightAt(hit);
    return true;
}

RECT CRasterView::SpanDragRect(const CPoint& anchor)
{
    m_DragRect[0] = std::min(anchor.x, m_CursorPos.x);
    m_DragRect[1] = std::min(anchor.y, m_CursorPos.y);
    m_DragRect[2] = std::max(anchor.x, m_CursorPos.x);
    m_DragRect[3] = std::max(anchor.y, m_CursorPos.y);
    return RECT{m_DragRect[0], m_DragRect[1], m_DragRect[2], m_DragRect[3]};
}

float CRasterView::GetMouseRaise(const RV_InputState& input) const
{
    const float viewHeight = static_cast<float>(std::max<LONG>(GetViewSize().cy, 1));
    // Up the screen is up in the world.
    return -(static_cast<float>(input.m_MouseDeltaY) / viewHeight) * kRaisePerViewHeight;
}

float CRasterView::GetMouseTurn(const RV_InputState& input, float rotateSpeed) const
{
    const CSize size = GetViewSize();
    const float width = static_cast<float>(std::max<LONG>(size.cx, 1));
    const float height = static_cast<float>(std::max<LONG>(size.cy, 1));
    const float across = static_cast<float>(input.m_MouseDeltaX) / width * rotateSpeed;
    const float down = static_cast<float>(input.m_MouseDeltaY) / height * rotateSpeed;
    return std::fabs(across) >= std::fabs(down) ? across : down;
}

void CRasterView::DispatchInput(CMedDoc& doc, const RV_InputState& input)
{
    // The other modes' handlers join as their tools do.
    switch (doc.m_EditMode)
    {
    case EDITMODE_OBJECTS:
        OnObjectsInput(input);
        break;
    case EDITMODE_SPAWNS:
        OnSpawnsInput(input);
        break;
    case EDITMODE_TERRAIN:
        OnTerrainInput(input);
        break;
    case EDITMODE_SOUNDS:
        OnSoundsInput(input);
        break;
    case EDITMODE_LIGHTS:
        OnLightsInput(input);
        break;
    case EDITMODE_MARKERS:
        OnMarkersInput(input);
        break;
    case EDITMODE_TRAPS:
        OnTrapsInput(input);
        break;
    case EDITMODE_PASSABILITY:
        OnPassabilityInput(input);
        break;
    case EDITMODE_LAKES:
        OnLakesInput(input);
        break;
    case EDITMODE_UNITPATHS:
        OnUnitPathsInput(input);
        break;
    case EDITMODE_CAMERAS:
        OnCamerasInput(input);
        break;
    default:
        break;
    }
    // The dungeon editing of the Objects mode follows the mode's own handling of the tick, which selects on the press.
    if (doc.m_EditMode == EDITMODE_OBJECTS)
        OnDungeonsInput(input);
}

bool CRasterView::KeepStrokeStep(CMedDoc& doc, const RV_InputState& input, UndoableCmd* pCmd)
{
    // A tick joins the stroke only when the stroke has its entry: a first step that changed nothing (and so was
    // not kept) must not leave the later ones to join whatever entry came before the stroke.
    const bool continues = input.m_LeftButtonLastTick && m_LeftButtonWasDown && m_StrokeHasEntry;
    const bool kept = doc.ExecuteCommand(pCmd, continues);
    if (!continues)
        m_StrokeHasEntry = kept;
    RequestRedraw();
    return kept;
}

void CRasterView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || m_PlayingCameraPath)
        return;
    m_CursorPos = point;
    m_bRedraw = true;
    const CSize size = GetViewSize();
    const RECT viewport = {0, 0, size.cx, size.cy};
    V_Vector direction;
    V_Rasterizer::GetPickRayDirection(viewport, point.x, point.y, direction);
    if (pDoc->m_LevelSystem.DoesTerrainExist())
    {
        V_Vector eye;
        V_Vector target;
        V_Vector up;
        m_ViewCamera.GetLookAt(eye, target, up);
        V_Vector hit;
        if (V_TerrainManager::IntersectRay(eye, direction, hit))
        {
            m_LastPickPoint = hit;
            if (pDoc->m_EditMode == EDITMODE_MARKERS)
                SelectCameraPointGroup(*pDoc, eye, direction);
        }
    }
    Invalidate(FALSE);
    CView::OnLButtonDblClk(nFlags, point);
}
