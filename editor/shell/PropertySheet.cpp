/*
 * Runs the Properties bar: it creates the grid and one editor control for nearly each slot, then
 * fills the grid with rows for whatever is selected. ShowCurrentSelection picks the selection that
 * belongs to the edit mode, and ShowProperties passes it to the method for one item or for
 * several. Rows come from a shared table that says in which modes each one appears. m_TemplateMode
 * remembers the mode the rows were built for, so they are rebuilt only when it changes, and -1
 * forces a rebuild. The finished edit comes back through EditorDoneCallback, which ends editing in
 * the grid.
 */
#include "editor/shell/PropertySheet.h"

#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/CallbackEdit.h"
#include "editor/shell/FloatEdit.h"
#include "editor/shell/MainFrame.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"

BEGIN_MESSAGE_MAP(CPropertiesSheet, COXSizeControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

namespace
{
// Selects the control class that OnCreate makes for a slot: CCallbackEdit, CFloatEdit or
// COXListEdit.
enum class EditorKind
{
    Text,
    Float,
    List
};

// A slot that is not named here gets a number field, so a new text or list row must be added to
// this switch.
EditorKind EditorKindOf(PropertySlot slot)
{
    switch (slot)
    {
    case PROPERTY_ENUMERATION_NAME:
    case PROPERTY_NAME:
    case PROPERTY_TRAP_OWNER:
        return EditorKind::Text;
    case PROPERTY_LOCK_POSITION:
    case PROPERTY_IS_MASTER:
    case PROPERTY_LOCK_SCALE:
    case PROPERTY_HITPOINTS:
    case PROPERTY_REACTIONARY:
    case PROPERTY_GAME_VOLUME_OVERRIDE:
    case PROPERTY_CREATURE_TYPE:
    case PROPERTY_IS_FLOCK:
    case PROPERTY_JUMP_LINK_OBJECT:
    case PROPERTY_UNIT_OBJECT_DROP:
    case PROPERTY_UNIT_OVERRIDE_PARAMETERS:
    case PROPERTY_MISSION_SPECIFIC:
    case PROPERTY_ATTENTION_GETTER:
    case PROPERTY_TOWN_GRID_TYPE:
        return EditorKind::List;
    default:
        return EditorKind::Float;
    }
}

// Names the lists whose choices are fixed to True and False. OnCreate asks this only for slots
// that EditorKindOf calls a list, so a new flag row belongs in both switches. The other lists,
// apart from the town grid type, are created without choices and can be filled through SetChoices.
bool IsFlagList(PropertySlot slot)
{
    switch (slot)
    {
    case PROPERTY_LOCK_POSITION:
    case PROPERTY_IS_MASTER:
    case PROPERTY_LOCK_SCALE:
    case PROPERTY_REACTIONARY:
    case PROPERTY_GAME_VOLUME_OVERRIDE:
    case PROPERTY_IS_FLOCK:
    case PROPERTY_MISSION_SPECIFIC:
    case PROPERTY_ATTENTION_GETTER:
        return true;
    default:
        return false;
    }
}

// The rows of a mode's template, in order.
constexpr uint32_t kAllModes = 0xFFFFFFFFu;
// A slot may have more than one row as long as their modes do not overlap. PROPERTY_MINIMUM_RANGE
// has one for sounds and one for terrain, each with its own description, and the mode selects
// between them.
struct TemplateRow
{
    PropertySlot slot;
    const char16_t* label;
    // The text a row is built with, which ShowTemplateTexts can put back later.
    const char16_t* initial;
    const char16_t* description;
    const char16_t* category;
    // A set of edit mode bits. kAllModes & ~EDITMODE_TERRAIN gives a row to all modes but terrain,
    // and 0 leaves the row to the flag below alone.
    uint32_t modes;
    // Markers show the row only while the marker panel places town grids.
    bool markersWhenPlacingGrids;
};

// clang-format off
const TemplateRow kTemplateRows[] = {
    {PROPERTY_NAME, u"Name", u"", u"The name of the object.", u"", kAllModes & ~EDITMODE_TERRAIN, false},
    {PROPERTY_ENUMERATION_NAME, u"Enumeration Name", u"", u"The enumeration name of the object.", u"", EDITMODE_OBJECTS, false},
    {PROPERTY_POS_X, u"PosX", u"0.00", u"The X coordinate of the position.", u"Position", kAllModes & ~EDITMODE_CAMERAS, false},
    {PROPERTY_POS_Y, u"PosY", u"0.00", u"The Y coordinate of the position.", u"Position", kAllModes & ~EDITMODE_CAMERAS, false},
    {PROPERTY_POS_Z, u"PosZ", u"0.00", u"The Z coordinate of the position.", u"Position", kAllModes & ~EDITMODE_CAMERAS, false},
    {PROPERTY_ROT_X, u"RotX", u"0.00", u"The rotation about the X axis.", u"Rotation", EDITMODE_OBJECTS, true},
    {PROPERTY_ROT_Y, u"RotY", u"0.00", u"The rotation about the Y axis.", u"Rotation", EDITMODE_OBJECTS, true},
    {PROPERTY_ROT_Z, u"RotZ", u"0.00", u"The rotation about the Z axis.", u"Rotation", EDITMODE_OBJECTS, true},
    {PROPERTY_PLAYER, u"PlayerID", u"0", u"The player controlling an item.", u"", 0, true},
    {PROPERTY_SCALE_X, u"ScaleX", u"1.00", u"The scale in the X direction.", u"Scale", EDITMODE_OBJECTS, false},
    {PROPERTY_SCALE_Y, u"ScaleY", u"1.00", u"The scale in the Y direction.", u"Scale", EDITMODE_OBJECTS, false},
    {PROPERTY_SCALE_Z, u"ScaleZ", u"1.00", u"The scale in the Z direction.", u"Scale", EDITMODE_OBJECTS, false},
    {PROPERTY_VOLUME, u"Volume", u"0", u"How loud a sound is.", u"Sound", EDITMODE_SOUNDS, false},
    {PROPERTY_MINIMUM_RANGE, u"Minimum Range", u"0", u"The nearest distance from a sound before the volume fades.", u"Sound", EDITMODE_SOUNDS, false},
    {PROPERTY_MAXIMUM_RANGE, u"Maximum Range", u"0", u"The distance at which a sound can no longer be heard.", u"Sound", EDITMODE_SOUNDS, false},
    {PROPERTY_GAME_VOLUME_OVERRIDE, u"IsGameVolumeOverride", u"False", u"Whether or not the volume overrides the game volume.", u"Sound", EDITMODE_SOUNDS, false},
    {PROPERTY_RADIUS, u"Radius", u"1.0", u"The amount of ore an item beings with.", u"Appearance", EDITMODE_LIGHTS, false},
    {PROPERTY_INTENSITY, u"Intensity", u"1.0", u"How intense a light should appear.", u"Appearance", EDITMODE_LIGHTS, false},
    {PROPERTY_CONSTANT_ATTENUATION, u"Constant Attenuation", u"1.0", u"How a light should fade constantly.", u"Attenuation", EDITMODE_LIGHTS, false},
    {PROPERTY_LINEAR_ATTENUATION, u"Linear Attenuation", u"1.0", u"How a light should fade linearly.", u"Attenuation", EDITMODE_LIGHTS, false},
    {PROPERTY_QUADRATIC_ATTENUATION, u"Quadratic Attenuation", u"1.0", u"How a light should fade quadratically.", u"Attenuation", EDITMODE_LIGHTS, false},
    {PROPERTY_PRIORITY, u"Priority", u"0", u"How important it is for a light to be on.", u"", EDITMODE_LIGHTS, false},
    {PROPERTY_MINIMUM_RANGE, u"Minimum Range", u"0", u"The distance beneath the center position of the hyper terrain.", u"", EDITMODE_TERRAIN, false},
    {PROPERTY_MAXIMUM_RANGE, u"Maximum Range", u"0", u"The distance above the center position of the hyper terrain.", u"", EDITMODE_TERRAIN, false},
    {PROPERTY_SLOPE_ANGLE, u"Slope Angle", u"0.0", u"The angle of terrain change from this node to the next in the set.", u"", EDITMODE_TERRAIN, false},
    {PROPERTY_WIDTH, u"Slope Width", u"0.0", u"The amount of terrain on either side of the node that will be affected.", u"", EDITMODE_TERRAIN, false},
};
// clang-format on
} // namespace

CPropertiesSheet::CPropertiesSheet() : COXSizeControlBar(SZBARF_ALLOW_MDI_FLOAT) {}

CPropertiesSheet::~CPropertiesSheet() = default;

// The pointer is the user data registered in OnCreate, where it is &m_Grid. It arrives as void*,
// so whoever registers this callback must pass the property control and nothing else.
void CPropertiesSheet::EditorDoneCallback(void* pControl)
{
    if (pControl != nullptr)
        static_cast<CPropertyControl*>(pControl)->EndEdit();
}

CWnd* CPropertiesSheet::GetEditor(PropertySlot slot) const
{
    // Max Creatures is edited with the Priority editor: the two never show together.
    if (slot == PROPERTY_MAX_CREATURES)
        slot = PROPERTY_PRIORITY;
    // A slot outside the array gives null, as does one whose editor has not been created.
    return slot < PROPERTY_SLOT_COUNT ? m_Editors[slot].Get() : nullptr;
}

// Returning -1 makes the creation of the window fail. The grid is created before the editors
// because each of them is made as its child window.
int CPropertiesSheet::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (COXSizeControlBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_Grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0))
        return -1;
    m_Grid.ShowCategoryBar(FALSE);
    const CString flags[] = {CString(u"True"), CString(u"False")};
    const CString gridTypes[] = {CString(u"Normal"), CString(u"Expansion")};
    for (uint32_t index = 0; index < PROPERTY_SLOT_COUNT; ++index)
    {
        const auto slot = static_cast<PropertySlot>(index);
        // The entry in m_Editors stays empty for this slot, and GetEditor answers with the
        // Priority editor instead.
        if (slot == PROPERTY_MAX_CREATURES)
            continue;
        // Their edits end only through the grid's own end of editing.
        const bool ownCallback = slot != PROPERTY_ENUMERATION_NAME && slot != PROPERTY_TRAP_OWNER;
        switch (EditorKindOf(slot))
        {
        case EditorKind::Text:
        {
            auto* pEdit = new CCallbackEdit();
            pEdit->Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), &m_Grid, 0);
            if (ownCallback)
            {
                // Without these two members the edit does not call back into the grid when it is
                // done.
                pEdit->m_pfnDone = &EditorDoneCallback;
                pEdit->m_pUser = &m_Grid;
            }
            m_Editors[slot].Reset(pEdit);
            break;
        }
        case EditorKind::Float:
        {
            auto* pEdit = new CFloatEdit();
            pEdit->Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), &m_Grid, 0);
            pEdit->m_pfnDone = &EditorDoneCallback;
            pEdit->m_pUser = &m_Grid;
            m_Editors[slot].Reset(pEdit);
            break;
        }
        case EditorKind::List:
        {
            auto* pList = new COXListEdit();
            pList->Create(WS_CHILD | WS_VSCROLL, CRect(0, 0, 0, 200), &m_Grid, 0);
            // Both callbacks of the list lead to the same EndEdit call.
            pList->SetEditCallback(&EditorDoneCallback, &m_Grid);
            pList->SetListCallback(&EditorDoneCallback, &m_Grid);
            // Choices known in advance are set once here.
            if (IsFlagList(slot))
                pList->SetChoices(flags, 2);
            else if (slot == PROPERTY_TOWN_GRID_TYPE)
                pList->SetChoices(gridTypes, 2);
            m_Editors[slot].Reset(pList);
            break;
        }
        }
    }
    return 0;
}

void CPropertiesSheet::OnSize(UINT nType, int cx, int cy)
{
    COXSizeControlBar::OnSize(nType, cx, cy);
    // A size message can arrive while the base class is still creating the bar, when the grid has
    // no window yet and cannot be laid out.
    if (m_Grid.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // The grid fills the whole client area of the bar.
    m_Grid.MoveWindow(&client);
    m_Grid.Invalidate(FALSE);
}

void CPropertiesSheet::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    COXSizeControlBar::OnWindowPosChanged(lpwndpos);
    ReflectBarVisibility(*lpwndpos, &CMedDoc::m_ShowProperties, ID_SHOW_PROPERTIES);
}

void CPropertiesSheet::OnSetFocus(CWnd* pOldWnd)
{
    V_TRACE(u"FOCUS: Property Sheet GAINED focus.", u"CPropertiesSheet::OnSetFocus");
    COXSizeControlBar::OnSetFocus(pOldWnd);
}

void CPropertiesSheet::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    V_TRACE(u"ACTIVATE: Property Sheet has GAINED active window status.", u"CPropertiesSheet::OnActivate");
    COXSizeControlBar::OnActivate(nState, pWndOther, bMinimized);
}

// Empties the grid and asks for the rows in table order, each with the editor that belongs to its
// slot. UseMode calls this when the mode differs from the one last built.
void CPropertiesSheet::BuildModeRows(uint32_t mode)
{
    m_Grid.ClearRows();
    m_Grid.DeleteAllProperties();
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    // This is read only while the rows are built. Switching grid placement on or off later shows
    // in the rows after the next build, not at once. Without a document it counts as off.
    const bool placingGrids = pDoc != nullptr && pDoc->m_MarkerManager.m_PlaceGrid;
    for (const TemplateRow& row : kTemplateRows)
    {
        // The PlayerID row has no mode bits, so it appears only in the marker mode while grids are
        // being placed. The rotation rows appear in the object mode, and under that same condition
        // in the marker mode.
        const bool shown =
            (row.modes & mode) != 0 || (row.markersWhenPlacingGrids && mode == EDITMODE_MARKERS && placingGrids);
        if (shown)
            m_Grid.EnsureRow(row.slot, row.label, row.initial, row.description, row.category, GetEditor(row.slot));
    }
}

// Puts the starting texts back without building rows. Only the mode bits are looked at, so in the
// marker mode the rows that depend on grid placement are not reset.
void CPropertiesSheet::ShowTemplateTexts(uint32_t mode)
{
    for (const TemplateRow& row : kTemplateRows)
        if ((row.modes & mode) != 0)
            m_Grid.SetRowText(row.slot, CPropertyControl::TextOf(row.initial));
}

// The title is set on each call, but the rows are kept when the mode is the same as before, so
// selecting another item of that mode only needs new texts. Code that clears the rows must also
// set m_TemplateMode to -1, or the next call would take the empty grid for a built one.
void CPropertiesSheet::UseMode(const char16_t* title, uint32_t mode)
{
    SetWindowText(title);
    if (m_TemplateMode != static_cast<int32_t>(mode))
    {
        BuildModeRows(mode);
        // Stored after the build, so it names the mode whose rows are in the grid.
        m_TemplateMode = static_cast<int32_t>(mode);
    }
}

// Adds the editor for the slot to the request, so callers do not need to know that the Max
// Creatures row borrows the Priority editor.
HPROPERTY CPropertiesSheet::EnsureRow(PropertySlot slot, const char16_t* label, const char16_t* initial,
                                      const char16_t* description, const char16_t* category)
{
    return m_Grid.EnsureRow(slot, label, initial, description, category, GetEditor(slot));
}

// Both ends are included and the range follows the order of the slot values, not the order of the
// table. Modes are ignored: asking for PROPERTY_ROT_X to PROPERTY_ROT_Z brings the rotation rows
// into any mode.
void CPropertiesSheet::EnsureTemplateRows(PropertySlot first, PropertySlot last)
{
    for (const TemplateRow& row : kTemplateRows)
        if (row.slot >= first && row.slot <= last)
            EnsureRow(row.slot, row.label, row.initial, row.description, row.category);
}

void CPropertiesSheet::SetChoices(PropertySlot slot, const V_String* choices, int count)
{
    // A slot without an editor, or with one that is not a list, gives null here and is left alone.
    auto* pList = dynamic_cast<COXListEdit*>(GetEditor(slot));
    if (pList == nullptr)
        return;
    // The old choices go first, so calling this again replaces them instead of adding to them.
    pList->ResetContent();
    for (int i = 0; i < count; ++i)
        pList->AddString(choices[i].GetBuffer());
}

void CPropertiesSheet::SetPosition(const Editor_Placeable& item)
{
    const V_Vector& position = item.GetPosition();
    m_Grid.SetRowText(PROPERTY_POS_X, CPropertyControl::FloatText(position.x));
    m_Grid.SetRowText(PROPERTY_POS_Y, CPropertyControl::FloatText(position.y));
    m_Grid.SetRowText(PROPERTY_POS_Z, CPropertyControl::FloatText(position.z));
}

void CPropertiesSheet::SetRotation(const Editor_Placeable& item)
{
    float angles[3] = {};
    item.GetRotationAngles(angles[0], angles[1], angles[2]);
    // Adding the axis number to PROPERTY_ROT_X gives the slot, so axis 2 is PROPERTY_ROT_Z. This
    // holds only while the three slots are consecutive.
    for (uint32_t axis = 0; axis < 3; ++axis)
        m_Grid.SetRowText(static_cast<PropertySlot>(PROPERTY_ROT_X + axis), CPropertyControl::FloatText(angles[axis]));
}

// Each edit mode keeps its selection in a different place; this finds the right one and hands it
// to ShowProperties.
void CPropertiesSheet::ShowCurrentSelection(CMedDoc& doc)
{
    switch (doc.m_EditMode)
    {
    case EDITMODE_OBJECTS:
        ShowProperties(const_cast<V_PointerList<Editor_Placeable>&>(doc.m_EditorObjectManager.GetSelectedItems()));
        break;
    case EDITMODE_MARKERS:
        ShowProperties(doc.m_MarkerManager.GetSelectedItems());
        break;
    case EDITMODE_LIGHTS:
        ShowProperties(doc.m_LightManager.GetSelectedItems());
        break;
    case EDITMODE_TRAPS:
        ShowProperties(const_cast<V_PointerList<Editor_Placeable>&>(doc.m_TrapManager.GetSelectedItems()));
        break;
    case EDITMODE_SOUNDS:
        ShowProperties(doc.m_SoundManager.GetSelectedItems());
        break;
    case EDITMODE_TERRAIN:
        // When the current layer has no terrain, the rows stay as they are.
        if (Editor_Terrain* pTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer))
            ShowProperties(*pTerrain->GetSelectedSlopeNodes());
        break;
    case EDITMODE_CAMERAS:
    {
        // Camera points carry a selected flag of their own, so a temporary list is gathered from
        // them. It holds the document's points, not copies, and lasts only for this call.
        V_PointerList<Editor_Placeable> points;
        for (auto* hNode = doc.m_CameraWaypoints.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
            if (hNode->element->IsSelected())
                points.AddTail(hNode->element);
        ShowProperties(points);
        break;
    }
    default:
        // A mode without a selection of its own shows no rows, and the next UseMode has to build
        // them anew. The grid may not have a window yet, and then nothing is done.
        if (m_Grid.GetSafeHwnd() != nullptr)
        {
            m_Grid.ClearRows();
            m_TemplateMode = -1;
        }
        break;
    }
}

// Shows the selection from scratch, dropping the rows even if the mode has not changed.
void CPropertiesSheet::ShowModeSelection(CMedDoc& doc)
{
    if (m_Grid.GetSafeHwnd() == nullptr)
        return;
    m_Grid.ClearRows();
    // This has to be set before ShowCurrentSelection: UseMode compares against it and would
    // otherwise skip the build and leave the cleared grid empty.
    m_TemplateMode = -1;
    ShowCurrentSelection(doc);
    m_Grid.Invalidate(FALSE);
}

// The active document's edit mode, not the items in the list, decides how the selection is shown
// and which casts are made. The list must therefore belong to that mode.
void CPropertiesSheet::ShowProperties(V_PointerList<Editor_Placeable>& selection)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr || m_Grid.GetSafeHwnd() == nullptr)
        return;
    Editor_Placeable* pFirst = selection.GetHeadNode() != nullptr ? selection.GetHeadNode()->element : nullptr;
    const uint32_t count = selection.GetSize();
    // An empty selection clears the rows and forgets their mode, so the next selection builds them
    // again.
    if (count == 0)
    {
        m_Grid.ClearRows();
        m_TemplateMode = -1;
    }
    else if (count == 1)
    {
        switch (pDoc->m_EditMode)
        {
        case EDITMODE_TERRAIN:
            // Only slope nodes are selected in the terrain mode; anything else shows nothing.
            if (auto* pNode = dynamic_cast<Editor_SlopeNode*>(pFirst))
                ShowSlopeNodeProperties(*pNode);
            break;
        case EDITMODE_OBJECTS:
            // The rows must be in place before the item's values are written into them.
            UseMode(u"Item Properties", EDITMODE_OBJECTS);
            ShowItemProperties(*pFirst);
            break;
        case EDITMODE_MARKERS:
            // Markers and town grids share one selection, so the placeable type decides the cast.
            // A marker is the item whose type reads as invalid here; other types show nothing.
            if (pFirst->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
                ShowNexusGridProperties(*static_cast<Editor_NexusGrid*>(pFirst));
            else if (pFirst->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_INVALID)
                ShowMarkerProperties(*static_cast<Editor_Marker*>(pFirst));
            break;
        case EDITMODE_LIGHTS:
            ShowLightProperties(*static_cast<Editor_Light*>(pFirst));
            break;
        case EDITMODE_SOUNDS:
            ShowSoundProperties(*static_cast<Editor_Sound*>(pFirst));
            break;
        case EDITMODE_CAMERAS:
            // An item that is not a camera point leaves the rows unchanged.
            if (auto* pPoint = dynamic_cast<Editor_CameraPoint*>(pFirst))
                ShowCameraProperties(*pPoint);
            break;
        case EDITMODE_TRAPS:
            ShowTrapProperties(*pFirst);
            break;
        default:
            break;
        }
    }
    else
    {
        // Several items have rows of their own only for objects, markers, lights and sounds. Of
        // these methods only the one for objects is given the list.
        switch (pDoc->m_EditMode)
        {
        case EDITMODE_OBJECTS:
            UseMode(u"Item Properties", EDITMODE_OBJECTS);
            ShowMultipleItemProperties(selection);
            break;
        case EDITMODE_MARKERS:
            ShowMultipleMarkerProperties();
            break;
        case EDITMODE_LIGHTS:
            ShowMultipleLightProperties();
            break;
        case EDITMODE_SOUNDS:
            ShowMultipleSoundProperties();
            break;
        default:
            break;
        }
    }
    // The repaint is requested without erasing the background, and UpdateWindow has it done at
    // once instead of waiting for the next paint message.
    m_Grid.Invalidate(FALSE);
    m_Grid.UpdateWindow();
}
