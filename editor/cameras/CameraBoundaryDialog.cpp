/*
 * Runs the dialog that edits the camera boundaries of one terrain layer and that layer's
 * passability margins, writing each change straight into the main frame's document.
 * FillBoundaryControls is the hub: it rebuilds both lists for the layer, makes the active boundary
 * the manager's selected one and shows its edges. The edge handlers then work on that selected
 * boundary, while deleting and picking go by the current entry of a list. Spin steps and typed
 * text are both held to half the map's size along the edge's axis before they are stored. Camera
 * edges belong to a boundary and margins to the layer, so switching boundaries changes only the
 * former.
 */
#include "editor/cameras/CameraBoundaryDialog.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/resources/CameraBoundaryResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "mfc/dialogs/CFileDialog.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
// The views' notice that the boundaries changed.
constexpr uintptr_t kBoundaryViewCode = 69;

// Each row of the dialog: the boundary's edge and the level's margin it edits, and whether its limit is the map's
// depth (else its width).
struct BoundaryDialogEdge
{
    // Index into a boundary's m_CameraRect.
    CameraBoundaryEdge cameraEdge;
    // Member pointers let one store and one show routine serve all four edges; the first argument
    // is the terrain layer.
    void (Level::*setMargin)(uint32_t, float);
    float (Level::*getMargin)(uint32_t) const;
    bool deep;
};

// Indexed by Edge, so the rows must keep the enum's order. Y grows towards the top: the top row
// edits the margin at the greatest Y and the bottom row the one at the least.
constexpr BoundaryDialogEdge kBoundaryDialogEdges[CCameraBoundaryDialog::EDGE_COUNT] = {
    {CAMERA_BOUNDARY_LEFT, &Level::SetPassabilityMarginMinX, &Level::GetPassabilityMarginMinX, false},
    {CAMERA_BOUNDARY_RIGHT, &Level::SetPassabilityMarginMaxX, &Level::GetPassabilityMarginMaxX, false},
    {CAMERA_BOUNDARY_TOP, &Level::SetPassabilityMarginMaxY, &Level::GetPassabilityMarginMaxY, true},
    {CAMERA_BOUNDARY_BOTTOM, &Level::SetPassabilityMarginMinY, &Level::GetPassabilityMarginMinY, true},
};

// The line comes from the caller, so that the report points at the handler that failed and not at
// this helper. Callers still deal with the null afterwards, in case the assertion returns.
void BoundaryDialogAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// For handlers that cannot sensibly run without a document. Those that may run without one call
// FindMainFrameDocument themselves and return quietly.
CMedDoc* BoundaryDialogDocument(int32_t line)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        BoundaryDialogAssert(u"pDoc", line);
    return pDoc;
}

// Reads the manager's selection, which is separate from the highlighted entry of the list box;
// FillBoundaryControls brings the two together. A null is asserted and still returned, so each
// caller must test it.
Editor_CameraBoundary* SelectedBoundary(CMedDoc& doc, int32_t line)
{
    Editor_CameraBoundary* pBoundary = doc.m_CameraBoundaryManager.GetSelectedBoundary();
    if (pBoundary == nullptr)
        BoundaryDialogAssert(u"pBoundary", line);
    return pBoundary;
}

// The boundary of the list's current entry: null without an entry, asserted when the entry's id names none.
template <typename BoundaryList>
Editor_CameraBoundary* BoundaryOfCurrentEntry(CMedDoc& doc, const BoundaryList& list, int32_t line)
{
    // List boxes and combo boxes both answer -1 when nothing is chosen, so one test serves either
    // kind of list.
    const int index = list.GetCurSel();
    if (index < 0)
        return nullptr;
    // IDs are stored as unsigned 32-bit item data. An ID of -1 goes in as 4294967295, and
    // narrowing to uint32_t before the signed cast brings back -1 even where item data is 64 bits
    // wide.
    Editor_CameraBoundary* pBoundary =
        doc.m_CameraBoundaryManager.FindBoundary(static_cast<int32_t>(static_cast<uint32_t>(list.GetItemData(index))));
    if (pBoundary == nullptr)
        BoundaryDialogAssert(u"pBoundary", line);
    return pBoundary;
}

// Safe to call from the edge handlers without setting them off again: the edge edits are mapped
// for losing the focus, not for a change of text.
void ShowEdgeValue(CEdit& edit, float value)
{
    V_String text;
    text.SetDouble(value, 5);
    edit.SetWindowText(text.GetBuffer());
}

void RefreshBoundaryViews(CMedDoc& doc)
{
    // The hint object is a plain number dressed as a pointer, so a view may compare it but must
    // not dereference it. The null sender means that no view is left out of the notice.
    doc.UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(kBoundaryViewCode));
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
}
} // namespace

IMPLEMENT_DYNAMIC(CCameraBoundaryDialog, CDialog)

BEGIN_MESSAGE_MAP(CCameraBoundaryDialog, CDialog)
ON_NOTIFY(UDN_DELTAPOS, kCameraEdgeSpinIDs[0], OnDeltaposCameraLeft)
ON_NOTIFY(UDN_DELTAPOS, kCameraEdgeSpinIDs[1], OnDeltaposCameraRight)
ON_NOTIFY(UDN_DELTAPOS, kCameraEdgeSpinIDs[2], OnDeltaposCameraTop)
ON_NOTIFY(UDN_DELTAPOS, kCameraEdgeSpinIDs[3], OnDeltaposCameraBottom)
ON_NOTIFY(UDN_DELTAPOS, kPassabilityEdgeSpinIDs[0], OnDeltaposPassabilityLeft)
ON_NOTIFY(UDN_DELTAPOS, kPassabilityEdgeSpinIDs[1], OnDeltaposPassabilityRight)
ON_NOTIFY(UDN_DELTAPOS, kPassabilityEdgeSpinIDs[2], OnDeltaposPassabilityTop)
ON_NOTIFY(UDN_DELTAPOS, kPassabilityEdgeSpinIDs[3], OnDeltaposPassabilityBottom)
ON_EN_KILLFOCUS(kCameraEdgeEditIDs[0], OnKillfocusCameraLeft)
ON_EN_KILLFOCUS(kCameraEdgeEditIDs[1], OnKillfocusCameraRight)
ON_EN_KILLFOCUS(kCameraEdgeEditIDs[2], OnKillfocusCameraTop)
ON_EN_KILLFOCUS(kCameraEdgeEditIDs[3], OnKillfocusCameraBottom)
ON_EN_KILLFOCUS(kPassabilityEdgeEditIDs[0], OnKillfocusPassabilityLeft)
ON_EN_KILLFOCUS(kPassabilityEdgeEditIDs[1], OnKillfocusPassabilityRight)
ON_EN_KILLFOCUS(kPassabilityEdgeEditIDs[2], OnKillfocusPassabilityTop)
ON_EN_KILLFOCUS(kPassabilityEdgeEditIDs[3], OnKillfocusPassabilityBottom)
ON_BN_CLICKED(IDC_BOUNDARY_ADD, OnAdd)
ON_BN_CLICKED(IDC_BOUNDARY_RENAME, OnRename)
ON_BN_CLICKED(IDC_BOUNDARY_DELETE, OnDelete)
ON_CBN_SELCHANGE(IDC_BOUNDARY_ACTIVE, OnSelchangeActiveBoundary)
ON_EN_CHANGE(IDC_BOUNDARY_NAME, OnChangeName)
ON_LBN_SELCHANGE(IDC_BOUNDARY_LIST, OnSelchangeBoundaryList)
ON_CBN_SELCHANGE(IDC_BOUNDARY_TERRAINLAYER, OnSelchangeTerrainLayer)
ON_BN_CLICKED(IDC_BOUNDARY_DEFAULT, OnDefault)
ON_BN_CLICKED(IDC_BOUNDARY_EXPORTTGA, OnExportMinimapTga)
ON_WM_MOVE()
END_MESSAGE_MAP()

CCameraBoundaryDialog::CCameraBoundaryDialog(CWnd* pParent) : CDialog(IDD_CAMERABOUNDARIES, pParent) {}

// Only ties the controls to their members. No values pass through here: the handlers read and
// write the edits themselves.
void CCameraBoundaryDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOUNDARY_TERRAINLAYER, m_TerrainLayerCombo);
    DDX_Control(pDX, IDC_BOUNDARY_NAME, m_NameEdit);
    DDX_Control(pDX, IDC_BOUNDARY_LIST, m_BoundaryList);
    DDX_Control(pDX, IDC_BOUNDARY_ADD, m_AddButton);
    DDX_Control(pDX, IDC_BOUNDARY_RENAME, m_RenameButton);
    DDX_Control(pDX, IDC_BOUNDARY_DELETE, m_DeleteButton);
    DDX_Control(pDX, IDC_BOUNDARY_DEFAULT, m_DefaultCheck);
    DDX_Control(pDX, IDC_BOUNDARY_ACTIVE, m_ActiveBoundaryCombo);
    // The four ID arrays and the four control arrays share the order of Edge, so one index always
    // means the same edge.
    for (uint32_t edge = 0; edge < EDGE_COUNT; ++edge)
    {
        DDX_Control(pDX, static_cast<int>(kCameraEdgeEditIDs[edge]), m_CameraEdits[edge]);
        DDX_Control(pDX, static_cast<int>(kCameraEdgeSpinIDs[edge]), m_CameraSpins[edge]);
        DDX_Control(pDX, static_cast<int>(kPassabilityEdgeEditIDs[edge]), m_PassabilityEdits[edge]);
        DDX_Control(pDX, static_cast<int>(kPassabilityEdgeSpinIDs[edge]), m_PassabilitySpins[edge]);
    }
}

// Counts the tiles along the axis on which the edge moves: on a map 256 across and 128 deep, left
// and right get 256, top and bottom 128. The top layer is measured whichever layer is being
// edited, and without it the result is 0, which leaves 0 as the only value allowed.
uint32_t CCameraBoundaryDialog::EdgeTiles(const CMedDoc& doc, Edge edge)
{
    const V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    if (pTerrain == nullptr)
        return 0;
    return kBoundaryDialogEdges[edge].deep ? pTerrain->GetNumTilesDeep() : pTerrain->GetNumTilesAcross();
}

// The largest whole position of a spin. The division drops a half: 129 tiles give 64 here, while
// ReadEdge accepts typed values up to 64.5.
uint32_t CCameraBoundaryDialog::EdgeLimit(const CMedDoc& doc, Edge edge)
{
    // Top and bottom step as far as typed values reach: half the depth, not half the width.
    return EdgeTiles(doc, edge) / 2;
}

BOOL CCameraBoundaryDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, so no control member can be used before it.
    CDialog::OnInitDialog();
    if (g_pMainFrame == nullptr)
        BoundaryDialogAssert(u"gpMainFrame", __LINE__);
    // Set before the fill, because ShowEdges reads the margins of m_TerrainLayer.
    m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    FillBoundaryControls(m_TerrainLayer);
    m_TerrainLayerCombo.ResetContent();
    if (CMedDoc* pDoc = FindMainFrameDocument())
    {
        // A layer is offered only if the document has an editor terrain for it. The top one is
        // preselected to agree with m_TerrainLayer.
        if (pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP) != nullptr)
        {
            const int index = m_TerrainLayerCombo.AddString(u"Top Layer");
            m_TerrainLayerCombo.SetItemData(index, V_TERRAIN_LAYER_TOP);
            m_TerrainLayerCombo.SetCurSel(index);
        }
        if (pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM) != nullptr)
            m_TerrainLayerCombo.SetItemData(m_TerrainLayerCombo.AddString(u"Bottom Layer"), V_TERRAIN_LAYER_BOTTOM);
    }
    // Add and Rename stay off until a name is typed; OnChangeName turns them on.
    m_DeleteButton.EnableWindow(TRUE);
    m_RenameButton.EnableWindow(FALSE);
    m_AddButton.EnableWindow(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Rebuilds both lists from the manager, keeping only the layer's boundaries. Meeting the active
// boundary on the way also selects it in the manager and loads the edits. If the layer has no
// active boundary, the lists end without a selection, and the manager's selection and the edits
// stay as they were.
void CCameraBoundaryDialog::FillBoundaryControls(int32_t terrainLayer)
{
    m_BoundaryList.ResetContent();
    m_ActiveBoundaryCombo.ResetContent();
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        return;
    Editor_CameraBoundaryManager& manager = pDoc->m_CameraBoundaryManager;
    const Editor_CameraBoundary* pActive = manager.GetActiveBoundary(static_cast<uint32_t>(terrainLayer));
    for (auto* hNode = manager.GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
    {
        Editor_CameraBoundary* pBoundary = hNode->element;
        if (pBoundary->m_TerrainLayer != static_cast<uint32_t>(terrainLayer))
            continue;
        // Both lists sort by name, so the entry stands at the same place in each.
        const int index = m_BoundaryList.AddString(pBoundary->GetName().GetBuffer());
        // The entry carries the ID, not a pointer; handlers look the boundary up again through the
        // manager.
        m_BoundaryList.SetItemData(index, static_cast<uint32_t>(pBoundary->GetID()));
        m_ActiveBoundaryCombo.SetItemData(m_ActiveBoundaryCombo.AddString(pBoundary->GetName().GetBuffer()),
                                          static_cast<uint32_t>(pBoundary->GetID()));
        if (pBoundary != pActive)
            continue;
        // Setting the selection from code sends no change notice, so the selection handlers, which
        // may themselves have called this method, are not entered again.
        m_BoundaryList.SetCurSel(index);
        m_ActiveBoundaryCombo.SetCurSel(index);
        manager.SetSelectedBoundary(pBoundary);
        ShowEdges(*pDoc, *pBoundary);
        m_AddButton.EnableWindow(FALSE);
        m_RenameButton.EnableWindow(FALSE);
        m_DefaultCheck.SetCheck(pBoundary->m_IsDefault ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Camera values come from the boundary and margins from the level, by m_TerrainLayer. The caller
// must therefore have set that member to the boundary's layer first.
void CCameraBoundaryDialog::ShowEdges(const CMedDoc& doc, const Editor_CameraBoundary& boundary)
{
    const uint32_t layer = static_cast<uint32_t>(m_TerrainLayer);
    for (uint32_t i = 0; i < EDGE_COUNT; ++i)
    {
        const Edge edge = static_cast<Edge>(i);
        const BoundaryDialogEdge& row = kBoundaryDialogEdges[edge];
        const int limit = static_cast<int>(EdgeLimit(doc, edge));
        const float cameraValue = boundary.m_CameraRect[row.cameraEdge];
        const float passabilityValue = (doc.m_LevelSystem.*row.getMargin)(layer);
        ShowEdgeValue(m_CameraEdits[edge], cameraValue);
        ShowEdgeValue(m_PassabilityEdits[edge], passabilityValue);
        // The range goes first, as an up-down control holds its position within the range it has
        // at that moment.
        m_CameraSpins[edge].SetRange32(0, limit);
        // A spin holds whole numbers only: a value of 12.75 shows in full in the edit but puts the
        // spin at 12, so the next step up gives 13.
        m_CameraSpins[edge].SetPos32(static_cast<int>(cameraValue));
        m_PassabilitySpins[edge].SetRange32(0, limit);
        m_PassabilitySpins[edge].SetPos32(static_cast<int>(passabilityValue));
    }
}

// Add needs only some text. Rename also needs a selected boundary whose ID is not -1; a boundary
// with that ID keeps its name.
void CCameraBoundaryDialog::OnChangeName()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    const Editor_CameraBoundary* pBoundary = pDoc != nullptr ? SelectedBoundary(*pDoc, __LINE__) : nullptr;
    if (pBoundary == nullptr)
        return;
    const bool hasText = m_NameEdit.GetWindowTextLength() > 0;
    m_AddButton.EnableWindow(hasText ? TRUE : FALSE);
    m_RenameButton.EnableWindow(hasText && pBoundary->GetID() != -1 ? TRUE : FALSE);
}

// Fills name even when it returns false. The check runs against the document's m_UsedNames, not
// just the entries of this dialog. Empty text is not refused here; that rests on OnChangeName
// keeping both buttons off while the edit is empty.
bool CCameraBoundaryDialog::ReadNewName(const CMedDoc& doc, V_String& name)
{
    CString text;
    m_NameEdit.GetWindowText(text);
    name = text.GetString();
    // Find needs somewhere to put its result; only whether the name was found matters.
    uint32_t used = 0;
    if (!doc.m_UsedNames.Find(name, used))
        return true;
    MessageBox(u"Scriptname already exists, please try another.", u"ZYNEditor Error", MB_OK | MB_ICONWARNING);
    return false;
}

// Adds one entry to both lists without a full refill, which would move the selection back to the
// active boundary.
void CCameraBoundaryDialog::AddBoundaryEntry(const Editor_CameraBoundary& boundary)
{
    const int index = m_BoundaryList.AddString(boundary.GetName().GetBuffer());
    m_BoundaryList.SetItemData(index, static_cast<uint32_t>(boundary.GetID()));
    m_ActiveBoundaryCombo.SetItemData(m_ActiveBoundaryCombo.AddString(boundary.GetName().GetBuffer()),
                                      static_cast<uint32_t>(boundary.GetID()));
    m_DeleteButton.EnableWindow(TRUE);
    m_RenameButton.EnableWindow(FALSE);
    m_DefaultCheck.SetCheck(boundary.m_IsDefault ? BST_CHECKED : BST_UNCHECKED);
    // Only the list box moves to the new entry. The combo keeps its choice, as adding a boundary
    // here does not choose it as the active one.
    m_BoundaryList.SetCurSel(index);
}

void CCameraBoundaryDialog::OnAdd()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    V_String name;
    if (pDoc == nullptr || !ReadNewName(*pDoc, name))
        return;
    // Cleared only once the name is accepted, so a refused one stays in the edit to be corrected.
    m_NameEdit.SetWindowText(u"");
    Editor_CameraBoundary* pBoundary =
        pDoc->m_CameraBoundaryManager.AddBoundary(name, static_cast<uint32_t>(m_TerrainLayer));
    if (pBoundary == nullptr)
    {
        BoundaryDialogAssert(u"pBoundary", __LINE__);
        return;
    }
    // Just the camera edits go to zero; the passability edits show the layer's margins, which a
    // new boundary leaves alone.
    for (uint32_t edge = 0; edge < EDGE_COUNT; ++edge)
    {
        m_CameraEdits[edge].SetWindowText(u"0.0");
        m_CameraSpins[edge].SetPos32(0);
    }
    AddBoundaryEntry(*pBoundary);
}

void CCameraBoundaryDialog::OnRename()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    Editor_CameraBoundary* pBoundary = pDoc != nullptr ? SelectedBoundary(*pDoc, __LINE__) : nullptr;
    if (pBoundary == nullptr)
        return;
    CString text;
    m_NameEdit.GetWindowText(text);
    V_String name;
    name = text.GetString();
    // The unchanged name is caught first, since ReadNewName would find it among the used names and
    // report it as taken.
    if (name == pBoundary->GetName() || !ReadNewName(*pDoc, name))
        return;
    m_NameEdit.SetWindowText(u"");
    // The old name must leave the register before SetName, after which GetName no longer gives it.
    pDoc->m_UsedNames.Remove(pBoundary->GetName());
    pDoc->m_UsedNames.Add(name, false);
    pBoundary->SetName(name);
    // The lists sort by name, so a renamed entry may belong elsewhere: "Zone" renamed to "Arch"
    // moves up. The refill puts it in place in both.
    FillBoundaryControls(m_TerrainLayer);
}

// Deletes the entry highlighted in the list box, not the manager's selection, and does nothing if
// no entry is highlighted.
void CCameraBoundaryDialog::OnDelete()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    const int index = m_BoundaryList.GetCurSel();
    if (pDoc == nullptr || index == LB_ERR)
        return;
    pDoc->m_CameraBoundaryManager.DeleteBoundary(
        static_cast<int32_t>(static_cast<uint32_t>(m_BoundaryList.GetItemData(index))));
    // The refill takes the deleted entry out of both lists and selects the layer's active
    // boundary, if it has one.
    FillBoundaryControls(m_TerrainLayer);
}

void CCameraBoundaryDialog::OnSelchangeActiveBoundary()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    Editor_CameraBoundary* pBoundary =
        pDoc != nullptr ? BoundaryOfCurrentEntry(*pDoc, m_ActiveBoundaryCombo, __LINE__) : nullptr;
    if (pBoundary == nullptr)
        return;
    // Unlike a pick in the list box, this changes which boundary is active, and so which one
    // FillBoundaryControls selects when it next runs.
    pDoc->m_CameraBoundaryManager.SetActiveBoundary(pBoundary);
    RefreshBoundaryViews(*pDoc);
}

void CCameraBoundaryDialog::OnSelchangeBoundaryList()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    Editor_CameraBoundary* pBoundary =
        pDoc != nullptr ? BoundaryOfCurrentEntry(*pDoc, m_BoundaryList, __LINE__) : nullptr;
    if (pBoundary == nullptr)
        return;
    pDoc->m_CameraBoundaryManager.SetSelectedBoundary(pBoundary);
    // The refill selects the layer's active boundary again: the edits always show that one.
    FillBoundaryControls(m_TerrainLayer);
}

void CCameraBoundaryDialog::OnSelchangeTerrainLayer()
{
    const int index = m_TerrainLayerCombo.GetCurSel();
    if (index == CB_ERR)
        return;
    // Stored before the refill, because ShowEdges takes the layer of the margins from this member.
    m_TerrainLayer = static_cast<int32_t>(m_TerrainLayerCombo.GetItemData(index));
    FillBoundaryControls(m_TerrainLayer);
}

// The state of the check box is not read: a click makes the selected boundary the default
// whichever way the box turns.
void CCameraBoundaryDialog::OnDefault()
{
    CMedDoc* pDoc = BoundaryDialogDocument(__LINE__);
    const Editor_CameraBoundary* pBoundary = pDoc != nullptr ? SelectedBoundary(*pDoc, __LINE__) : nullptr;
    if (pBoundary != nullptr)
        pDoc->m_CameraBoundaryManager.SetDefaultBoundary(pBoundary->GetID());
}

// Works out where a spin step would lead and whether that is allowed. With a limit of 128, a step
// from 127 to 128 passes and one to 129 does not; from 0 down, the sum wraps to 4294967295 and
// fails. The position is written in either case and means something only when the result is true.
bool CCameraBoundaryDialog::StepEdge(const CMedDoc& doc, Edge edge, const NMHDR* pNMHDR, uint32_t& position)
{
    // Valid only for UDN_DELTAPOS, whose notice begins with the NMHDR passed in.
    const auto* pChange = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    // Taken unsigned, a step below 0 lies past the limit too.
    position = static_cast<uint32_t>(pChange->iPos + pChange->iDelta);
    return position <= EdgeLimit(doc, edge);
}

// A non-zero result tells the up-down control to refuse the step. It is set first, so that every
// early return leaves the spin where it was, and goes to 0 only when the value is about to be
// stored.
void CCameraBoundaryDialog::StepCameraEdge(Edge edge, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
    CMedDoc* pDoc = BoundaryDialogDocument(__LINE__);
    uint32_t position = 0;
    if (pDoc == nullptr || !StepEdge(*pDoc, edge, pNMHDR, position))
        return;
    Editor_CameraBoundary* pBoundary = SelectedBoundary(*pDoc, __LINE__);
    if (pBoundary == nullptr)
        return;
    *pResult = 0;
    // Steps store whole tiles, so a fraction typed earlier is lost with the first step.
    pBoundary->m_CameraRect[kBoundaryDialogEdges[edge].cameraEdge] = static_cast<float>(position);
    RefreshBoundaryViews(*pDoc);
    ShowEdgeValue(m_CameraEdits[edge], static_cast<float>(position));
}

// Follows StepCameraEdge, but the value goes to the layer's margin. A selected boundary is still
// required, although nothing is written to it.
void CCameraBoundaryDialog::StepPassabilityEdge(Edge edge, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
    CMedDoc* pDoc = BoundaryDialogDocument(__LINE__);
    uint32_t position = 0;
    if (pDoc == nullptr || !StepEdge(*pDoc, edge, pNMHDR, position) || SelectedBoundary(*pDoc, __LINE__) == nullptr)
        return;
    *pResult = 0;
    // This also rebuilds the passability and refreshes the views, so no refresh follows here.
    StorePassabilityEdge(*pDoc, edge, static_cast<float>(position));
    ShowEdgeValue(m_PassabilityEdits[edge], static_cast<float>(position));
}

// Turns typed text into a value between 0 and half the map. On 256 tiles, 300 becomes 128, -5
// becomes 0 and 12.5 stays as it is.
float CCameraBoundaryDialog::ReadEdge(const CMedDoc& doc, Edge edge, CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    const double typed = V_wcstod(text.GetString(), nullptr);
    // Halved as a double, so that an odd number of tiles keeps its half.
    const double limit = static_cast<double>(EdgeTiles(doc, edge)) * 0.5;
    // Text that is no number (or not a number at all) reads as 0.
    const float value = typed >= 0.0 ? static_cast<float>(std::min(typed, limit)) : 0.0f;
    // Written back so that the edit shows the value in use and not the text as typed.
    ShowEdgeValue(edit, value);
    return value;
}

// Runs whenever the edit loses the focus, whether or not its text changed. The text is tidied by
// ReadEdge even if no boundary is selected to take the value.
void CCameraBoundaryDialog::TypeCameraEdge(Edge edge)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        return;
    const float value = ReadEdge(*pDoc, edge, m_CameraEdits[edge]);
    Editor_CameraBoundary* pBoundary = SelectedBoundary(*pDoc, __LINE__);
    if (pBoundary == nullptr)
        return;
    pBoundary->m_CameraRect[kBoundaryDialogEdges[edge].cameraEdge] = value;
    RefreshBoundaryViews(*pDoc);
}

// The selected boundary is only a condition here; the value belongs to the layer.
void CCameraBoundaryDialog::TypePassabilityEdge(Edge edge)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        return;
    const float value = ReadEdge(*pDoc, edge, m_PassabilityEdits[edge]);
    if (SelectedBoundary(*pDoc, __LINE__) != nullptr)
        StorePassabilityEdge(*pDoc, edge, value);
}

// The one place where the dialog sets a margin, for steps and typed values alike. The order
// matters: the rebuild reads the new margin, and the views are refreshed after it.
void CCameraBoundaryDialog::StorePassabilityEdge(CMedDoc& doc, Edge edge, float value)
{
    const uint32_t layer = static_cast<uint32_t>(m_TerrainLayer);
    (doc.m_LevelSystem.*kBoundaryDialogEdges[edge].setMargin)(layer, value);
    // Even an unchanged value rebuilds: the maps then show what the margins say.
    doc.RebuildLayerPassability(layer);
    RefreshBoundaryViews(doc);
}

void CCameraBoundaryDialog::OnExportMinimapTga()
{
    CMedDoc* pDoc = BoundaryDialogDocument(__LINE__);
    Editor_CameraBoundary* pBoundary = pDoc != nullptr ? pDoc->m_CameraBoundaryManager.GetSelectedBoundary() : nullptr;
    // The image is built anew before its texture is looked up, so the export does not depend on
    // one built earlier.
    if (pBoundary == nullptr || !pDoc->BuildBoundaryImage(*pBoundary))
        return;
    V_Texture* pFinalTexture = V_TextureManager::GetTexture(pBoundary->m_MiniMap.m_hFinalImage);
    if (pFinalTexture == nullptr)
    {
        BoundaryDialogAssert(u"pFinalTexture", __LINE__);
        return;
    }
    // The boundary's name is offered as the file name.
    V_String proposed = pBoundary->GetName();
    proposed.AppendWide(u".tga");
    CFileDialog dialog(FALSE, u".tga", proposed.GetBuffer(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"TGA Files(*.tga)|*.tga|All Files (*.*)|*.*||", this);
    // Cancelling ends the export without a message, and so does a texture that has no device
    // texture to save.
    if (dialog.DoModal() != IDOK || pFinalTexture->GetDeviceTexture() == nullptr)
        return;
    // The whole path the user chose, not its bare name in whatever folder is current; the writer makes the
    // extension ".tga".
    V_String path;
    path = dialog.GetPathName().GetString();
    // Success is silent; only a failed write is reported, with the path that was tried.
    if (pFinalTexture->SaveToFile(path.GetBuffer(), false))
        return;
    V_String message = path;
    message.AppendWide(u" could not be written.");
    MessageBox(message.GetBuffer(), u"ZYNEditor Error", MB_OK | MB_ICONEXCLAMATION);
}

// Redraws the raster view as the dialog moves over it. CenterWindow can send this message while
// the dialog is still opening, so a missing document or view is passed over without an assertion.
void CCameraBoundaryDialog::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc != nullptr && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}
