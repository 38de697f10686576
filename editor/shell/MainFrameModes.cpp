// The main frame's edit modes: the eleven mode commands of the tool bar and the function keys, the panel each
// puts in the splitter's left pane, and the tool bar's place/select switch.

#include "editor/shell/MainFrame.h"

#include "editor/cameras/CameraView.h"
#include "editor/lakes/EditLakeView.h"
#include "editor/lights/LightView.h"
#include "editor/markup/MarkerView.h"
#include "editor/markup/MonsterSpawnView.h"
#include "editor/markup/PathDataView.h"
#include "editor/markup/TrapView.h"
#include "editor/paths/UnitMovementPathView.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/ObjectViewPlace.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/SoundView.h"
#include "editor/terrain/TerrainPanel.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

#include <iterator>

namespace
{
// How a mode sets the document's footprint grid as it is chosen.
enum class ModeFootprint
{
    // The footprint number of the mode before stays in the document, and the view is not asked to
    // move the grid.
    Unchanged,
    TerrainVertices,
    // Decided once, from the tool the document holds when the mode is chosen: 0 for a terrain
    // vertex tool, 1 for any other.
    ByTerrainTool,
    CameraMesh,
};

// One mode's settings. A row's position in the table is also its index in m_ModeButtonDown, so a
// row added or moved must keep the two in step, and kNumEditModes must match the count.
struct EditModeRow
{
    UINT m_Command;
    EditMode m_Mode;
    // The panel's class; null until the mode's panel exists, and the left pane then stays as it is.
    const CRuntimeClass* m_pPanel;
    ModeFootprint m_Footprint;
};

// The order of the tool bar's mode buttons and of m_ModeButtonDown.
const EditModeRow kEditModes[CMainFrame::kNumEditModes] = {
    {ID_EDIT_TERRAIN, EDITMODE_TERRAIN, RUNTIME_CLASS(CTerrainPanel), ModeFootprint::ByTerrainTool},
    {ID_EDIT_LAKES, EDITMODE_LAKES, RUNTIME_CLASS(CEditLakeView), ModeFootprint::TerrainVertices},
    {ID_EDIT_PASSABILITY, EDITMODE_PASSABILITY, RUNTIME_CLASS(CPathDataView), ModeFootprint::TerrainVertices},
    {ID_PLACE_OBJECTS, EDITMODE_OBJECTS, RUNTIME_CLASS(CObjectViewPlace), ModeFootprint::Unchanged},
    {ID_EDIT_LIGHTING, EDITMODE_LIGHTS, RUNTIME_CLASS(CLightView), ModeFootprint::Unchanged},
    {ID_PLACE_SOUNDS, EDITMODE_SOUNDS, RUNTIME_CLASS(CSoundView), ModeFootprint::Unchanged},
    {ID_PLACE_MARKERS, EDITMODE_MARKERS, RUNTIME_CLASS(CMarkerView), ModeFootprint::Unchanged},
    {ID_PLACE_CAMERA_PLANES, EDITMODE_CAMERAS, RUNTIME_CLASS(CCameraView), ModeFootprint::CameraMesh},
    {ID_EDIT_TRAPS, EDITMODE_TRAPS, RUNTIME_CLASS(CTrapView), ModeFootprint::Unchanged},
    {ID_EDIT_UNIT_MOVEMENT_PATHS, EDITMODE_UNITPATHS, RUNTIME_CLASS(CUnitMovementPathView),
     ModeFootprint::Unchanged},
    {ID_EDIT_MONSTER_SPAWNS, EDITMODE_SPAWNS, RUNTIME_CLASS(CMonsterSpawnView), ModeFootprint::Unchanged},
};

// Returns a pointer into the table itself, not a copy: callers subtract kEditModes from it to get
// the button's index, or compare it with a row's address. A command without a row gives null.
const EditModeRow* FindEditModeRow(UINT command)
{
    for (const EditModeRow& row : kEditModes)
        if (row.m_Command == command)
            return &row;
    return nullptr;
}

// The terrain tools that work on terrain vertices; every other tool works on the hyper-terrain's grid.
bool IsTerrainVertexTool(uint32_t tool)
{
    // Whole values are compared, not single bits: 1025 is listed and counts as a vertex tool,
    // while 1027, which is 1024 + 2 + 1, is not and gives false.
    constexpr uint32_t kVertexTools[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 1025, 1026, 1028, 1032};
    for (uint32_t vertexTool : kVertexTools)
        if (tool == vertexTool)
            return true;
    return false;
}

// Both codes travel in the object pointer of UpdateAllViews. They are numbers cast to a pointer,
// so a receiver must compare them and must not dereference them.
constexpr uintptr_t kEditModeChangedCode = 58;
constexpr uintptr_t kSubModeChangedCode = 70;
} // namespace

void CMainFrame::OnEditTerrain() { ChooseEditMode(ID_EDIT_TERRAIN); }
void CMainFrame::OnEditLakes() { ChooseEditMode(ID_EDIT_LAKES); }
void CMainFrame::OnEditPassability() { ChooseEditMode(ID_EDIT_PASSABILITY); }
void CMainFrame::OnPlaceObjects() { ChooseEditMode(ID_PLACE_OBJECTS); }
void CMainFrame::OnEditLighting() { ChooseEditMode(ID_EDIT_LIGHTING); }
void CMainFrame::OnPlaceSounds() { ChooseEditMode(ID_PLACE_SOUNDS); }
void CMainFrame::OnPlaceMarkers() { ChooseEditMode(ID_PLACE_MARKERS); }
void CMainFrame::OnPlaceCameraPlanes() { ChooseEditMode(ID_PLACE_CAMERA_PLANES); }
void CMainFrame::OnEditTraps() { ChooseEditMode(ID_EDIT_TRAPS); }
void CMainFrame::OnEditUnitMovementPaths() { ChooseEditMode(ID_EDIT_UNIT_MOVEMENT_PATHS); }
void CMainFrame::OnEditMonsterSpawns() { ChooseEditMode(ID_EDIT_MONSTER_SPAWNS); }

void CMainFrame::OnUpdateEditModeButton(CCmdUI* pCmdUI)
{
    // The row's distance from the start of the table is the button's index; the third row, for
    // instance, reads m_ModeButtonDown[2]. A command without a row leaves the button untouched.
    const EditModeRow* pRow = FindEditModeRow(pCmdUI->m_nID);
    if (pRow != nullptr)
        pCmdUI->SetRadio(m_ModeButtonDown[pRow - kEditModes] ? TRUE : FALSE);
}

// The whole change of mode runs in a fixed order: document and footprint, menu and view
// notification, button states, left panel, properties bar. The properties bar comes last so that
// it reads a document already in the new mode.
void CMainFrame::ChooseEditMode(UINT command)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    const EditModeRow* pRow = FindEditModeRow(command);
    if (pDoc == nullptr || pRow == nullptr)
        return;
    // Without terrain the user is first led to create a level. If that is cancelled or fails, the
    // function returns before anything is written, so the old mode, buttons and panel all stay.
    if (!pDoc->m_LevelSystem.DoesTerrainExist())
    {
        AfxMessageBox(IDS_CREATE_MAP_FIRST, MB_OK);
        if (!pDoc->OnNewDocument())
            return;
    }
    // Set before the footprint is updated, because UpdateBrushFootprint is handed the document and
    // should find the new mode there. SetEditModeMenuCheck writes the same value again.
    pDoc->m_EditMode = pRow->m_Mode;
    if (pRow->m_Footprint != ModeFootprint::Unchanged)
    {
        // TerrainVertices has no branch below because it keeps this 0. In terrain mode, tool 1024
        // also gives 0, while 2048 is not a vertex tool and gives 1; the camera mesh gives 2.
        uint32_t footprint = 0;
        if (pRow->m_Footprint == ModeFootprint::ByTerrainTool)
            footprint = IsTerrainVertexTool(pDoc->m_TerrainTool) ? 0 : 1;
        else if (pRow->m_Footprint == ModeFootprint::CameraMesh)
            footprint = 2;
        pDoc->m_BrushFootprintMode = footprint;
        if (CRasterView* pView = pDoc->m_pRasterView)
            pView->UpdateBrushFootprint(pDoc, pView->m_LastPickPoint);
    }
    SetEditModeMenuCheck(command, pRow->m_Mode);
    // Comparing addresses leaves exactly one button down, since pRow points at one of these rows.
    for (uint32_t i = 0; i < kNumEditModes; ++i)
        m_ModeButtonDown[i] = &kEditModes[i] == pRow;
    SwitchPanel(command);
    if (m_PropertiesBar.GetSafeHwnd() != nullptr)
        m_PropertiesBar.ShowModeSelection(*pDoc);
}

// Fetches the document and stores the mode itself, so it does not rely on ChooseEditMode having
// done so.
void CMainFrame::SetEditModeMenuCheck(UINT command, EditMode mode)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->m_IgnoreButtonsOnce = true;
    // Menu checks are independent of each other, so every mode's item is visited and all but the
    // chosen one are cleared.
    if (CMenu* pMenu = GetMenu())
        for (const EditModeRow& row : kEditModes)
            pMenu->CheckMenuItem(row.m_Command, MF_BYCOMMAND | (row.m_Command == command ? MF_CHECKED : MF_UNCHECKED));
    pDoc->m_EditMode = mode;
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(kEditModeChangedCode));
}

void CMainFrame::SwitchPanel(UINT command)
{
    // Choosing the mode whose panel is already up keeps that panel with whatever it holds, instead
    // of building it again.
    if (command == m_CurrentPanel || m_Splitter.GetSafeHwnd() == nullptr)
        return;
    int width = 0;
    int minimum = 0;
    // Read while the old panel still stands, so the new one can be created at the column's present
    // width. The minimum is only fetched because the call returns both.
    m_Splitter.GetColumnInfo(0, width, minimum);
    const EditModeRow* pRow = FindEditModeRow(command);
    if (pRow == nullptr || pRow->m_pPanel == nullptr)
        return;
    // The context ties the new panel to the document: a CView created with it attaches itself to
    // m_pCurrentDoc.
    CCreateContext context;
    context.m_pNewViewClass = pRow->m_pPanel;
    context.m_pCurrentDoc = GetActiveDocument();
    context.m_pCurrentFrame = this;
    // The splitter creates a view only in an empty pane, so the old panel has to go first.
    if (m_Splitter.GetPane(0, 0) != nullptr)
        m_Splitter.DeleteView(0, 0);
    if (!m_Splitter.CreateView(0, 0, pRow->m_pPanel, CSize(width, 0), &context))
        return;
    m_Splitter.RecalcLayout();
    m_CurrentPanel = command;
    CWnd* pPanel = m_Splitter.GetPane(0, 0);
    m_Splitter.SetActivePane(0, 0, pPanel);
    // The frame's own initial update does not cover a view created later, so it is called by hand,
    // after the pane is laid out and active. A panel that is not a CView is skipped.
    if (auto* pView = dynamic_cast<CView*>(pPanel))
        pView->OnInitialUpdate();
}

void CMainFrame::OnSelectionToggle()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // A missing menu is reported but does not stop the switch, as nothing below uses the menu.
    if (GetMenu() == nullptr)
        V_Assert::RaiseAndBreak(u"pTempMenu", V_THIS_FILE, __LINE__, u"");
    // Swaps 1 and 2. Any other value is left as it is, though the views are still notified.
    if (pDoc->m_PlaceSelectMode == 1)
        pDoc->m_PlaceSelectMode = 2;
    else if (pDoc->m_PlaceSelectMode == 2)
        pDoc->m_PlaceSelectMode = 1;
    // The placement preview of the objects mode follows the sub-mode with that mode's tools.
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(kSubModeChangedCode));
}

void CMainFrame::OnUpdateSelectionToggle(CCmdUI* pCmdUI)
{
    const auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    // The button shows as pressed for sub-mode 2, and as released when there is no document.
    pCmdUI->SetCheck(pDoc != nullptr && pDoc->m_PlaceSelectMode == 2 ? 1 : 0);
}
