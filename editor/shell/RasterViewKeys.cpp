// The 3D view's keys: one table of every key the view acts on, read by its key messages and by the per-tick polling
// of held keys. Keys that the frame's accelerators translate never reach the view, so a letter bound there is the
// frame's command whatever the table says.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/PathDataView.h"
#include "editor/objects/EditorObjectData.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/MainFrame.h"
#include "editor/sounds/RV_Sounds.h"
#include "editor/terrain/TerrainPanel.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Time.h"

#include <cmath>
#include <iterator>

namespace
{
// Turns key messages into editing commands through a table of event, key, modifier, modes and
// action. The handlers pass each key to RunKeys, which runs at most one entry meant for all modes
// and then at most one for the current mode; an action that returns false ends the matter, and
// CView does not get the key. Actions that choose a tool switch the frame's mode and then work the
// left panel's own controls by message, so the panel's handlers run too. Others change the
// document or the placement object directly, or send the other views a code.
constexpr uint32_t kBrushModes = EDITMODE_TERRAIN | EDITMODE_LAKES | EDITMODE_PASSABILITY | EDITMODE_CAMERAS;
// Windows OEM key codes. These characters belong to them on a US keyboard; other layouts may have
// different ones on the same codes.
constexpr UINT kKeyBackquote = 0xC0;
constexpr UINT kKeyComma = 0xBC;
constexpr UINT kKeyPeriod = 0xBE;
constexpr UINT kKeySlash = 0xBF;
constexpr UINT kKeyOpenBracket = 0xDB;
constexpr UINT kKeyCloseBracket = 0xDD;
constexpr uintptr_t kCodeScaled = 15;
constexpr uintptr_t kCodeDeleteLights = 40;
constexpr uintptr_t kCodeDeleteCameraPoints = 45;
constexpr uint32_t kPlaceableEffect = 3;
constexpr uint32_t kPlaceableDecal = 5;
// The slope tools' direction slider steps by this many degrees; the preview turns by the larger step.
constexpr int kSlopeStepDegrees = 3;
constexpr float kTurnStepDegrees = 5.0f;
constexpr float kKeyDegreesToRadians = 0.017453292f;
// DrawBrushFootprint compares the same m_CameraTool with a constant of its own,
// kFootprintCameraSlopeTool, so the two values have to stay equal.
constexpr uint32_t kCameraToolSlope = 4;

using K = RasterViewKeyEvent;
using M = RasterViewKeyModifier;

// The first match in a pass wins, so entries for the same event and key should not share a mode
// unless their modifiers tell them apart. The brackets appear twice, once for objects and once for
// the brush modes. Modes of 0 stand for every mode, and Any accepts the key whatever modifiers are
// held, so the comma also matches with Shift down.
const RasterViewKey kRasterViewKeys[] = {
    {K::Down, VK_SPACE, M::Any, 0, &CRasterView::KeyToggleSubMode, "place or select"},
    {K::Down, kKeyComma, M::Any, 0, &CRasterView::KeyDecreaseRotation, "turn left"},
    {K::Down, kKeyPeriod, M::Any, 0, &CRasterView::KeyIncreaseRotation, "turn right"},
    {K::Down, kKeySlash, M::Any, 0, &CRasterView::KeySmoothTool, "terrain smoothing"},
    {K::Down, 'V', M::Any, 0, &CRasterView::KeyVertexColorTool, "terrain vertex colour"},
    {K::Down, 'I', M::Any, 0, &CRasterView::KeyImpassabilityTool, "paint impassability"},
    {K::Down, 'R', M::Any, 0, &CRasterView::KeyRoadblocksTool, "paint roadblocks"},
    {K::Down, 'P', M::Any, 0, &CRasterView::KeyUserPassability, "display user passability"},
    {K::Down, 'W', M::Ctrl, 0, &CRasterView::KeyPaintWater, "paint water"},
    {K::Down, 'A', M::Ctrl, 0, &CRasterView::KeyPaintSurfaceAlpha, "paint surface alpha"},
    {K::Down, '0', M::Any, 0, &CRasterView::KeyFirstMarkerType, "marker type 1"},
    // Without a modifier the frame's layer switch takes the backquote first.
    {K::Down, kKeyBackquote, M::Any, 0, &CRasterView::KeyFourthMarkerType, "marker type 4"},
    {K::Down, VK_SHIFT, M::Any, EDITMODE_SOUNDS, &CRasterView::KeySoundShiftDown, "sound shift down"},
    {K::Down, kKeyCloseBracket, M::Any, EDITMODE_OBJECTS, &CRasterView::KeyNextVariant, "next model variant"},
    {K::Down, kKeyOpenBracket, M::Any, EDITMODE_OBJECTS, &CRasterView::KeyPreviousVariant, "previous model variant"},
    {K::Down, kKeyCloseBracket, M::Any, kBrushModes, &CRasterView::KeyNextBrush, "next brush"},
    {K::Down, kKeyOpenBracket, M::Any, kBrushModes, &CRasterView::KeyPreviousBrush, "previous brush"},
    {K::Up, VK_SHIFT, M::Any, EDITMODE_SOUNDS, &CRasterView::KeySoundShiftUp, "sound shift up"},
    {K::SysDown, 'X', M::Alt, EDITMODE_OBJECTS, &CRasterView::KeyLockSelection, "lock selection"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_SOUNDS, &CRasterView::KeyDeleteSounds, "delete sounds"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_LIGHTS, &CRasterView::KeyDeleteLights, "delete lights"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_CAMERAS, &CRasterView::KeyDeleteCameraPoints, "delete camera points"},
    // Each edit mode's issue connects its delete command here.
    {K::Held, VK_DELETE, M::Any, EDITMODE_OBJECTS, &CRasterView::KeyDeleteObjects, "delete objects"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_MARKERS, &CRasterView::KeyDeleteMarkers, "delete markers, grids or cylinder"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_TERRAIN, &CRasterView::KeyDeleteHyperTerrainPatch,
     "delete hyper-terrain patches"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_TRAPS, &CRasterView::KeyDeleteTraps, "delete traps"},
    {K::Held, VK_DELETE, M::Any, EDITMODE_SPAWNS, &CRasterView::KeyDeleteSpawns, "delete spawns"},
};

// One observer serves all views; null means that nobody listens.
RasterViewKeyObserver g_RasterViewKeyObserver = nullptr;

// The entry matched: the observer hears of it, then its action runs. False when the action ends the handling.
bool RasterViewRunEntry(CRasterView& view, const RasterViewKey& entry, CMedDoc& doc)
{
    if (g_RasterViewKeyObserver != nullptr)
        g_RasterViewKeyObserver(entry);
    return entry.m_Action == nullptr || (view.*entry.m_Action)(doc);
}

// Asks for the state at the moment of the call, not of the key message. Further modifiers are not
// refused: Ctrl together with Shift still passes as Ctrl.
bool RasterViewModifierHeld(RasterViewKeyModifier modifier)
{
    switch (modifier)
    {
    // Held now: a modifier pressed and let go before the key (the low bit) does not count.
    case M::Ctrl:
        return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    case M::Alt:
        return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
    case M::Any:
        break;
    }
    return true;
}

// UpdateAllViews carries its hint object as a CObject pointer, so the number travels in that form.
// It points to no object: a receiver has to compare it or cast it back and must not follow it.
CObject* RasterViewKeyCode(uintptr_t code)
{
    return reinterpret_cast<CObject*>(code);
}

// The mode of the command becomes current; its panel, the left pane, when there is one.
CWnd* RasterViewSwitchMode(UINT command)
{
    if (g_pMainFrame == nullptr)
        return nullptr;
    // SendMessage comes back after the command has been handled, so the pane read next is the new
    // mode's. With a posted message it would still be the old one.
    g_pMainFrame->SendMessage(WM_COMMAND, command);
    return g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr ? g_pMainFrame->m_Splitter.GetPane(0, 0) : nullptr;
}

// The panel's button is pressed as a click does, when the panel has it.
void RasterViewPressPanelButton(CWnd* pPanel, UINT button)
{
    CWnd* pButton = pPanel != nullptr ? pPanel->GetDlgItem(static_cast<int>(button)) : nullptr;
    if (pButton == nullptr)
        return;
    // CheckDlgButton sends the panel no notification, so the click's WM_COMMAND follows by hand.
    // In this order the panel's handler finds the button already checked.
    pPanel->CheckDlgButton(static_cast<int>(button), BST_CHECKED);
    pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(pButton->GetSafeHwnd()));
}

// The first entry of the panel's combo whose item data is the value is chosen, as the user chooses it.
void RasterViewChoosePanelEntry(CWnd* pPanel, UINT comboID, DWORD_PTR itemData, UINT notification)
{
    // For a control with no CComboBox object attached, GetDlgItem returns a plain temporary CWnd;
    // the cast then gives null and nothing is chosen.
    auto* pCombo = pPanel != nullptr ? dynamic_cast<CComboBox*>(pPanel->GetDlgItem(static_cast<int>(comboID)))
                                     : nullptr;
    if (pCombo == nullptr)
        return;
    for (int entry = 0; entry < pCombo->GetCount(); ++entry)
        if (pCombo->GetItemData(entry) == itemData)
        {
            // SetCurSel raises no notification by itself, so one is sent after it. The caller
            // names it, since the lakes panel is sent CBN_CLOSEUP and the markers panel
            // CBN_SELCHANGE. If no entry has the value, the choice stays and nothing is sent.
            pCombo->SetCurSel(entry);
            pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(comboID, notification),
                                reinterpret_cast<LPARAM>(pCombo->GetSafeHwnd()));
            return;
        }
}

// The slope tools keep their direction as an angle; the panel's slider shows (450 - degrees) mod 360.
float RasterViewStepSlope(float radians, int step)
{
    const int degrees = static_cast<int>(std::lround(radians / kKeyDegreesToRadians));
    // The remainder of a negative number is negative in C++, hence the added 360: 500 degrees
    // gives -50 and then 310. The wrap below corrects by one turn, which is enough for steps
    // smaller than 360.
    int position = ((450 - degrees) % 360 + 360) % 360 + step;
    if (position < 0)
        position += 360;
    else if (position >= 360)
        position -= 360;
    // Position is 0 to 359 here, so 450 - position is at least 91 and its remainder cannot be
    // negative.
    return static_cast<float>((450 - position) % 360) * kKeyDegreesToRadians;
}

// Corrects by a single turn, enough for an angle in range moved by one step: 178 + 5 = 183 becomes
// -177. Both -180 and 180 are kept as they are.
float RasterViewWrapTurn(float degrees)
{
    if (degrees < -180.0f)
        return degrees + 360.0f;
    if (degrees > 180.0f)
        return degrees - 360.0f;
    return degrees;
}
} // namespace

// Lends out the table itself, which lives as long as the program; the caller must not free it and
// learns its length through count.
const RasterViewKey* CRasterView::GetKeyTable(uint32_t& count)
{
    count = static_cast<uint32_t>(std::size(kRasterViewKeys));
    return kRasterViewKeys;
}

// Replaces the observer set before, for all views and not just this one; null turns it off.
void CRasterView::SetKeyObserver(RasterViewKeyObserver observer)
{
    g_RasterViewKeyObserver = observer;
}

// The result says whether the key should also go to the base class, and a key that matches nothing
// gives true. A false from the first pass skips the second; after a true, the mode's own entry for
// the same key can still run.
bool CRasterView::RunKeys(CMedDoc& doc, RasterViewKeyEvent event, UINT key)
{
    // The keys of every mode first (the first that matches), then those of the mode current after it.
    for (const RasterViewKey& entry : kRasterViewKeys)
        if (entry.m_Event == event && entry.m_Key == key && entry.m_Modes == 0 &&
            RasterViewModifierHeld(entry.m_Modifier))
        {
            if (!RasterViewRunEntry(*this, entry, doc))
                return false;
            break;
        }
    // The mode is read afresh, since an action above may have switched it. Entries with modes 0
    // cannot pass the mask, so none runs in both passes.
    for (const RasterViewKey& entry : kRasterViewKeys)
        if (entry.m_Event == event && entry.m_Key == key && (entry.m_Modes & doc.m_EditMode) != 0 &&
            RasterViewModifierHeld(entry.m_Modifier))
            return RasterViewRunEntry(*this, entry, doc);
    return true;
}

// The repeat count is not given to the actions: one message is one step, however many repeats it
// stands for.
void CRasterView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc != nullptr && !RunKeys(*pDoc, RasterViewKeyEvent::Down, nChar))
        return;
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CRasterView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc != nullptr && !RunKeys(*pDoc, RasterViewKeyEvent::Up, nChar))
        return;
    CView::OnKeyUp(nChar, nRepCnt, nFlags);
}

// Keys pressed with Alt arrive here. Passing them on matters, because Windows' default handling is
// what makes Alt+F4 close a window. Unlike the other two handlers, this one asserts when there is
// no document, and the key still goes on.
void CRasterView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    else if (!RunKeys(*pDoc, RasterViewKeyEvent::SysDown, nChar))
        return;
    CView::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

// Mode 2 goes to 1 and any other value to 2; place is true when the new mode is 1, the placing
// one. The false at the end keeps Space from the current mode's entries and from CView.
bool CRasterView::KeyToggleSubMode(CMedDoc& doc)
{
    const bool place = doc.m_PlaceSelectMode == 2;
    doc.m_PlaceSelectMode = place ? 1 : 2;
    Editor_Placeable* pTemp = doc.m_EditorObjectManager.GetTempObject();
    if (doc.m_EditMode == EDITMODE_OBJECTS && pTemp != nullptr &&
        pTemp->GetPlaceableType() != kPlaceableEffect && pTemp->GetPlaceableType() != kPlaceableDecal)
    {
        // The placement model shows only while placing, with its effects and those of the models on it.
        pTemp->SetVisible(place);
        if (V_Model* pModel = pTemp->GetModel())
        {
            pModel->SetVisible(place);
            pModel->SetEffectAttachmentsEnabled(true, place);
            // Goes one level down: what is attached to an attached model is not visited.
            for (uint32_t i = 0; i < pModel->GetModelAttachmentCount(); ++i)
                if (V_Model* pAttached = pModel->GetModelAttachment(i))
                    pAttached->SetEffectAttachmentsEnabled(true, place);
            V_Matrix identity;
            pModel->Update(GetTickCount(), identity);
        }
    }
    return false;
}

bool CRasterView::KeyDecreaseRotation(CMedDoc&)
{
    DecreaseRotation();
    return true;
}

bool CRasterView::KeyIncreaseRotation(CMedDoc&)
{
    IncreaseRotation();
    return true;
}

void CRasterView::DecreaseRotation()
{
    StepRotation(-1);
}

void CRasterView::IncreaseRotation()
{
    StepRotation(1);
}

// Turns whatever the current mode has to turn: the terrain slope, the object being placed or the
// camera slope. In any other mode or with another tool it does nothing. A slope moves 3 degrees
// and an object 5, about its third angle.
void CRasterView::StepRotation(int direction)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    if (pDoc->m_EditMode == EDITMODE_TERRAIN && pDoc->m_TerrainTool == TERRAINTOOL_SLOPE)
    {
        // The step counts in slider units, so direction 1 lowers the stored angle: 0 degrees
        // becomes 357.
        pDoc->m_SlopeAngle = RasterViewStepSlope(pDoc->m_SlopeAngle, direction * kSlopeStepDegrees);
        return;
    }
    Editor_Placeable* pTemp = pDoc->m_EditorObjectManager.GetTempObject();
    if (pDoc->m_EditMode == EDITMODE_OBJECTS && pDoc->m_PlaceSelectMode == 1 && pTemp != nullptr)
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        // All three angles are read so that x and y can be handed back unchanged.
        pTemp->GetRotationAngles(x, y, z);
        // A decal's own rotation also turns its engine decal.
        pTemp->SetRotationAngles(x, y, RasterViewWrapTurn(z + static_cast<float>(direction) * kTurnStepDegrees));
        return;
    }
    if (pDoc->m_EditMode == EDITMODE_CAMERAS && pDoc->m_CameraTool == kCameraToolSlope)
        pDoc->m_CameraSlopeAngle = RasterViewStepSlope(pDoc->m_CameraSlopeAngle, direction * kSlopeStepDegrees);
}

namespace
{
// The terrain panel's tool button alone pressed: the button of the tool chosen before is let go.
void RasterViewChooseTerrainTool(CMedDoc& doc, uint32_t tool, UINT button)
{
    CWnd* pPanel = RasterViewSwitchMode(ID_EDIT_TERRAIN);
    // Set directly, so the tool changes even when the panel or its button is not there.
    doc.m_TerrainTool = tool;
    // The release has to come before the press, or it would let go of the new button too.
    if (auto* pTerrainPanel = dynamic_cast<CTerrainPanel*>(pPanel))
        pTerrainPanel->ReleaseAllToolButtons();
    RasterViewPressPanelButton(pPanel, button);
}
} // namespace

// The number is the button's control ID in the terrain panel and has to go with the tool constant
// beside it.
bool CRasterView::KeySmoothTool(CMedDoc& doc)
{
    RasterViewChooseTerrainTool(doc, TERRAINTOOL_SMOOTH, 1757);
    return true;
}

bool CRasterView::KeyVertexColorTool(CMedDoc& doc)
{
    RasterViewChooseTerrainTool(doc, TERRAINTOOL_VERTEXCOLOR, 1760);
    return true;
}

namespace
{
// The passability panel's paint button alone checked, as its click leaves it.
void RasterViewChoosePaintButton(UINT button)
{
    // Unlike the terrain tools, nothing is set in the document here: without the panel's button,
    // the key does no more than ask for the mode.
    CWnd* pPanel = RasterViewSwitchMode(ID_EDIT_PASSABILITY);
    if (auto* pPathDataView = dynamic_cast<CPathDataView*>(pPanel))
        pPathDataView->UncheckPaintButtons();
    RasterViewPressPanelButton(pPanel, button);
}
} // namespace

bool CRasterView::KeyImpassabilityTool(CMedDoc&)
{
    RasterViewChoosePaintButton(1795);
    return true;
}

bool CRasterView::KeyRoadblocksTool(CMedDoc&)
{
    RasterViewChoosePaintButton(1796);
    return true;
}

// Works in every mode and does not switch. The flag changes first, and the panel's box, if it is
// showing, is only brought into line with it; no click is sent.
bool CRasterView::KeyUserPassability(CMedDoc& doc)
{
    doc.m_DisplayUserPassability = !doc.m_DisplayUserPassability;
    CWnd* pPanel = g_pMainFrame != nullptr && g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr
                       ? g_pMainFrame->m_Splitter.GetPane(0, 0)
                       : nullptr;
    if (doc.m_EditMode == EDITMODE_PASSABILITY && pPanel != nullptr && pPanel->GetDlgItem(1323) != nullptr)
    {
        pPanel->CheckDlgButton(1323, doc.m_DisplayUserPassability ? BST_CHECKED : BST_UNCHECKED);
        pPanel->Invalidate(TRUE);
    }
    return true;
}

// The item data looked for is the same number as m_LakeTool, 0 here and 1 for surface alpha. The
// number also matters to DrawBrushFootprint, which raises the footprint by the water's depth for
// tools 1 to 3 but not for 0.
bool CRasterView::KeyPaintWater(CMedDoc& doc)
{
    CWnd* pPanel = RasterViewSwitchMode(ID_EDIT_LAKES);
    doc.m_LakeTool = 0;
    RasterViewChoosePanelEntry(pPanel, 1436, 0, CBN_CLOSEUP);
    return true;
}

bool CRasterView::KeyPaintSurfaceAlpha(CMedDoc& doc)
{
    CWnd* pPanel = RasterViewSwitchMode(ID_EDIT_LAKES);
    doc.m_LakeTool = 1;
    RasterViewChoosePanelEntry(pPanel, 1436, 1, CBN_CLOSEUP);
    return true;
}

// The entry is found by item data and not by its place in the list, so sorting the combo would not
// change which type the key picks.
bool CRasterView::KeyFirstMarkerType(CMedDoc&)
{
    RasterViewChoosePanelEntry(RasterViewSwitchMode(ID_PLACE_MARKERS), 1555, 1, CBN_SELCHANGE);
    return true;
}

bool CRasterView::KeyFourthMarkerType(CMedDoc&)
{
    RasterViewChoosePanelEntry(RasterViewSwitchMode(ID_PLACE_MARKERS), 1555, 4, CBN_SELCHANGE);
    return true;
}

// Key repeat sends this again while Shift stays down; that does no harm, as the flag is set and
// not toggled.
bool CRasterView::KeySoundShiftDown(CMedDoc&)
{
    m_SoundShiftHeld = true;
    return true;
}

bool CRasterView::KeySoundShiftUp(CMedDoc&)
{
    m_SoundShiftHeld = false;
    return true;
}

bool CRasterView::KeyNextVariant(CMedDoc& doc)
{
    return StepModelVariant(doc, 1);
}

bool CRasterView::KeyPreviousVariant(CMedDoc& doc)
{
    return StepModelVariant(doc, -1);
}

// Steps through the variants 1 to count without wrapping round. Where there is no next variant, or
// no placement object or model event, it returns false and the key goes no further.
bool CRasterView::StepModelVariant(CMedDoc& doc, int direction)
{
    Editor_Placeable* pTemp = doc.m_EditorObjectManager.GetTempObject();
    if (pTemp == nullptr)
        return false;
    const uint32_t count = pTemp->GetNumVariants();
    const uint32_t current = pTemp->GetVariant();
    // With 3 variants, forward from 3 gives 4 % 4 = 0 and back from 1 gives 0; both are refused
    // below. Back from 0 wraps the unsigned value to its largest, which the test against count
    // refuses.
    const uint32_t next = direction > 0 ? (current + 1) % (count + 1) : current - 1;
    if (next == 0 || next > count)
        return false;
    const EditorModelEventData* pModelEventData = doc.m_EditorObjectManager.GetTempModelEvent();
    if (pModelEventData == nullptr)
        return false;
    doc.m_EditorObjectManager.LoadTempVariant(*pModelEventData, next);
    // UpdateAllViews leaves out the view passed as the sender, so this view has to ask for its own
    // redraw.
    doc.UpdateAllViews(this, RASTERVIEW_HINT_CAMERA, RasterViewKeyCode(PLACEABLE_CODE_VARIANT_CHANGED));
    RequestRedraw();
    return true;
}

bool CRasterView::KeyNextBrush(CMedDoc& doc)
{
    return StepBrush(doc, 1);
}

bool CRasterView::KeyPreviousBrush(CMedDoc& doc)
{
    return StepBrush(doc, -1);
}

// Moves one place along the palette and stops at the ends, 1 and m_LastBrushID. At an end it
// returns false, so nothing is rebuilt and CView does not see the key.
bool CRasterView::StepBrush(CMedDoc& doc, int direction)
{
    CBrushWindow& palette = m_BrushDialog.m_BrushWindow;
    if (direction > 0)
    {
        if (palette.m_CurrentBrushID == palette.m_LastBrushID)
            return false;
        palette.m_PreviousBrushID = palette.m_CurrentBrushID;
        ++palette.m_CurrentBrushID;
    }
    else
    {
        if (palette.m_CurrentBrushID <= 1)
            return false;
        --palette.m_CurrentBrushID;
    }
    // Must come before the footprint's update, which is laid out from the document's current
    // brush.
    palette.ApplyCurrentBrush(&doc);
    if (palette.GetSafeHwnd() != nullptr)
        palette.Invalidate(FALSE);
    // Laid out again at the last pick, so the footprint has the new brush's shape before the
    // cursor next moves.
    UpdateBrushFootprint(&doc, m_LastPickPoint);
    return true;
}

bool CRasterView::KeyLockSelection(CMedDoc&)
{
    CWnd* pPanel = g_pMainFrame != nullptr && g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr
                       ? g_pMainFrame->m_Splitter.GetPane(0, 0)
                       : nullptr;
    if (pPanel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pPanel", V_THIS_FILE, __LINE__, u"");
        return true;
    }
    CWnd* pBox = pPanel->GetDlgItem(1800);
    if (pBox == nullptr)
        return true;
    // A WM_COMMAND sent by hand does not turn the box over as a real click on an automatic check
    // box does. Its state is therefore changed first, so that the panel's handler finds the new
    // one.
    pPanel->CheckDlgButton(1800, pPanel->IsDlgButtonChecked(1800) == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
    pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(1800, BN_CLICKED), reinterpret_cast<LPARAM>(pBox->GetSafeHwnd()));
    return true;
}

bool CRasterView::KeyDeleteSounds(CMedDoc& doc)
{
    RV_Sounds::DeleteSelected(doc);
    return true;
}

bool CRasterView::KeyDeleteSpawns(CMedDoc&)
{
    DeleteSelectedSpawnEntities();
    return true;
}

bool CRasterView::KeyDeleteHyperTerrainPatch(CMedDoc&)
{
    DeleteSelectedHyperTerrainPatch();
    return true;
}

bool CRasterView::KeyDeleteTraps(CMedDoc&)
{
    DeleteSelectedTraps();
    return true;
}

// Nothing is deleted here: the code goes out to the document's other views, and this view, as the
// sender, does not get it.
bool CRasterView::KeyDeleteLights(CMedDoc& doc)
{
    doc.UpdateAllViews(this, RASTERVIEW_HINT_EDIT, RasterViewKeyCode(kCodeDeleteLights));
    return true;
}

// Goes out with the VIEW hint where the lights use EDIT, so a receiver has to check the code under
// the matching hint.
bool CRasterView::KeyDeleteCameraPoints(CMedDoc& doc)
{
    doc.UpdateAllViews(this, RASTERVIEW_HINT_VIEW, RasterViewKeyCode(kCodeDeleteCameraPoints));
    return true;
}

// Adds step to the scale of each selected item, so a negative step shrinks. Effects are passed
// over, decals change on all axes without limits, and the rest change on the chosen axes within
// the limits of their object data. The other views are told once at the end, even if nothing was
// selected.
void CRasterView::ScaleSelection(CMedDoc& doc, float step)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    // Bits of the axes that change, by the panel's choice: X, Y, Z, XY, XZ, YZ, all.
    constexpr uint32_t kAxes[] = {1, 2, 4, 3, 5, 6, 7};
    const V_PointerList<Editor_Placeable>& selection = hub.GetSelectedItems();
    for (auto* node = selection.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        if (pItem == nullptr)
            continue;
        const uint32_t type = pItem->GetPlaceableType();
        if (type == kPlaceableEffect)
            continue;
        V_Vector scale = pItem->GetScale();
        // Pointers into the local copy let the axes be taken by number; the item itself changes at
        // SetScale.
        float* axis[3] = {&scale.x, &scale.y, &scale.z};
        if (type == kPlaceableDecal)
        {
            for (float* a : axis)
                *a += step;
        }
        else
        {
            const EditorObjectData* pObjectData = hub.GetPlaceableData(pItem->GetTypeIndex(), type);
            // Without object data there are no limits to go by, so this item is skipped and the
            // others are still scaled.
            if (pObjectData == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
                continue;
            }
            // Choice 4 gives 5, binary 101, so X and Z change. An object with m_KeepsRatio set, or
            // a choice past the table's end, gets 7, which is all three.
            const uint32_t axes = pObjectData->m_KeepsRatio || hub.m_ScaleAxes >= std::size(kAxes)
                                      ? 7u
                                      : kAxes[hub.m_ScaleAxes];
            for (uint32_t i = 0; i < 3; ++i)
            {
                if ((axes & (1u << i)) == 0)
                    continue;
                *axis[i] += step;
                // Only an axis that was just changed is held to its limits: 1.9 plus a step of 0.2
                // with a maximum of 2 ends at 2.
                if (*axis[i] < pObjectData->m_ScaleMin[i])
                    *axis[i] = pObjectData->m_ScaleMin[i];
                else if (*axis[i] > pObjectData->m_ScaleMax[i])
                    *axis[i] = pObjectData->m_ScaleMax[i];
            }
        }
        pItem->SetScale(scale);
    }
    doc.UpdateAllViews(this, RASTERVIEW_HINT_EDIT, RasterViewKeyCode(kCodeScaled));
}
