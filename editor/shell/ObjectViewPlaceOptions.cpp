// The objects panel's placement options: the type chosen in the "Available objects" tree becomes the hub's
// temporary object, turned, sized and dressed as the random boxes and the model variant say; the axis lists, the
// player and the switches write the document's settings.

#include "editor/shell/ObjectViewPlace.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/EditorObjectData.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/ObjectPanelRules.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/ObjectPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/PreviewWindow.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

#include <cmath>
#include <span>

namespace
{
// The controls only some kinds of temporary object use; the bounding-box switch is enabled again at once.
constexpr UINT kPanelPlacementOptions[] = {IDC_MODELVARIANTLABEL, IDC_MODELVARIANT,    IDC_MODELVARIANTSPIN,
                                      IDC_RANDOMVARIANT,     IDC_RANDOMROTATION,  IDC_RANDOMSCALE,
                                      IDC_IGNOREBOUNDINGBOXES, IDC_JOINOBJECT,    IDC_TRANSLATION,
                                      IDC_SCALING,           IDC_ROTATION};
// What only objects use: their model variants and random size.
constexpr UINT kPanelObjectOptions[] = {IDC_MODELVARIANTLABEL, IDC_MODELVARIANT, IDC_MODELVARIANTSPIN, IDC_RANDOMVARIANT,
                                   IDC_RANDOMSCALE};

// The place of an entry in these three lists is the value the document stores: the OnSelchange
// handlers write GetCurSel straight into it. Reordering or inserting entries changes what a stored
// number means.
constexpr const char16_t* kPanelTranslations[] = {u"Follow terrain", u"X-Y-Axis", u"Z-Axis"};
constexpr const char16_t* kPanelRotations[] = {u"X-Axis", u"Y-Axis", u"Z-Axis"};
constexpr const char16_t* kPanelScalings[] = {u"X-Axis",   u"Y-Axis",   u"Z-Axis",    u"X-Y-Axis",
                                         u"X-Z-Axis", u"Y-Z-Axis", u"X-Y-Z-Axis"};
// These are indexes into the lists above and have to move with them: 0 is "Follow terrain", 2 is
// "Z-Axis" in the rotation list, and 6 is "X-Y-Z-Axis" in the scaling list.
constexpr int kPanelFollowTerrain = 0;
constexpr int kPanelZAxis = 2;
constexpr int kPanelAllAxes = 6;
// FillPlayerList writes each player as a single digit, so ten, giving 0 to 9, is the most it can
// show.
constexpr int kPanelNumPlayers = 10;

// The preview's camera for an effect or decal, and how far it stands off a model's box.
constexpr float kPanelItemPreviewZoom = 5.0f;
constexpr float kPanelModelPreviewDistance = 2.5f;
constexpr uint32_t kPanelPreviewBoxLayer = 2;

// The lists are sorted, so the entries go in at their places to keep the order they are shown in.
void FillPanelList(CComboBox& combo, std::span<const char16_t* const> entries, int selected)
{
    combo.ResetContent();
    for (size_t i = 0; i < entries.size(); ++i)
        combo.InsertString(static_cast<int>(i), entries[i]);
    // SetCurSel sends no CBN_SELCHANGE, so a caller has to write the matching value into the
    // document itself, as ResetPlacementOptions does.
    combo.SetCurSel(selected);
}

// The kinds that RenewTempObject and OnRandomRotation treat through their type data. Decals are
// handled before this test, and effects fail it.
bool IsPanelObjectKind(uint32_t type)
{
    return type == PLACEABLE_OBJECT_TYPE_UNIT || type == PLACEABLE_OBJECT_TYPE_BUILDING ||
           type == PLACEABLE_OBJECT_TYPE_OBJECT;
}

// The preview is a member of the raster view, so the pointer is good only as long as that view; it
// is null when the document has none.
CPreviewWindow* PanelPreviewOf(CMedDoc& doc)
{
    return doc.m_pRasterView != nullptr ? &doc.m_pRasterView->m_PreviewWindow : nullptr;
}

// Null both for a placeable that is no Editor_Object and for an object without type data, so
// callers need one test.
const EditorObjectData* PanelTypeDataOf(const Editor_Placeable& temp)
{
    const auto* pObject = dynamic_cast<const Editor_Object*>(&temp);
    return pObject != nullptr ? pObject->GetTypeData() : nullptr;
}
} // namespace

// An id with no control in the dialog is passed over, so callers can run through whole id lists.
void CObjectViewPlace::Enable(UINT id, bool enable)
{
    if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
        pControl->EnableWindow(enable ? TRUE : FALSE);
}

// This includes the bounding-box switch, which ResetPlacementOptions and OnSubModeChanged turn on
// again straight afterwards.
void CObjectViewPlace::DisablePlacementOptions()
{
    for (UINT id : kPanelPlacementOptions)
        Enable(id, false);
}

// Puts the panel back to its starting state for the current document. Each axis list is filled
// together with the document value it stands for, so that what is shown and what is used agree.
// Both trees are emptied first and filled last.
void CObjectViewPlace::ResetPlacementOptions()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    DisablePlacementOptions();
    Enable(IDC_IGNOREBOUNDINGBOXES, true);
    m_AvailableTree.DeleteAllItems();
    m_UsedTree.DeleteAllItems();
    FillPanelList(m_ScalingCombo, kPanelScalings, kPanelAllAxes);
    pDoc->m_EditorObjectManager.m_ScaleAxes = kPanelAllAxes;
    FillPanelList(m_TranslationCombo, kPanelTranslations, kPanelFollowTerrain);
    pDoc->m_TranslationMode = kPanelFollowTerrain;
    FillPanelList(m_RotationCombo, kPanelRotations, kPanelZAxis);
    pDoc->m_RotationAxis = kPanelZAxis;
    CheckDlgButton(static_cast<int>(IDC_IDENTIFYLOCKED), pDoc->m_ShowLockedItems ? BST_CHECKED : BST_UNCHECKED);
    const Editor_Placeable* pTemp = pDoc->m_EditorObjectManager.GetTempObject();
    // The options for the temporary object are useful only while placing, so in other modes they
    // stay disabled.
    if (pDoc->m_PlaceSelectMode == PLACEABLE_PLACE_SUBMODE && pTemp != nullptr)
        EnableForTempObject(*pTemp);
    FillAvailableTree();
    ResetUsedTree();
}

// Player n sits at index n, which OnSelchangePlayerID relies on when it stores the index as the
// player. No entry is selected here.
void CObjectViewPlace::FillPlayerList()
{
    m_PlayerCombo.ResetContent();
    for (int player = 0; player < kPanelNumPlayers; ++player)
    {
        // For player 7 this is u'0' + 7, the character '7', followed by the terminating zero.
        const char16_t digit[] = {static_cast<char16_t>(u'0' + player), 0};
        m_PlayerCombo.InsertString(player, digit);
    }
}

// An object gets the variant controls, random size and random rotation; a unit, a building or a
// decal gets random rotation alone; an effect gets none of them. The other placement options are
// left as they are.
void CObjectViewPlace::EnableForTempObject(const Editor_Placeable& temp)
{
    const uint32_t type = temp.GetPlaceableType();
    for (UINT id : kPanelObjectOptions)
        Enable(id, type == PLACEABLE_OBJECT_TYPE_OBJECT);
    Enable(IDC_RANDOMROTATION, type != PLACEABLE_OBJECT_TYPE_EFFECT);
}

// Only displays the number, in the spin control's position and in the text field. The callers keep
// m_ModelVariant themselves.
void CObjectViewPlace::ShowModelVariant(int32_t variant)
{
    if (m_ModelVariantSpin.GetSafeHwnd() != nullptr)
        m_ModelVariantSpin.SetPos(variant);
    V_String text;
    text.Format(u"%d", variant);
    SetDlgItemText(static_cast<int>(IDC_MODELVARIANT), text.GetBuffer());
}

void CObjectViewPlace::RedrawRasterView()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc != nullptr && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

// Turns the chosen tree item into the hub's temporary object. Once the object exists, the options
// are enabled for its kind, its type is remembered for RenewTempObject, and the preview is framed.
// Effects and decals stop at a fixed preview; the rest also get their boxes, variant and random
// rotation and size set.
void CObjectViewPlace::OnSelchangedAvailableTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const HTREEITEM hItem = reinterpret_cast<const NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
    CMedDoc* pDoc = GetMedDocument();
    // The new item is null when the tree loses its selection, for example when its items are
    // deleted.
    if (hItem == nullptr || pDoc == nullptr)
        return;
    if (!pDoc->m_LevelSystem.DoesTerrainExist())
    {
        AfxMessageBox(IDS_CREATE_MAP_FIRST, MB_OK);
        // The terrain is checked again because making a new document may succeed and still leave
        // none.
        if (!pDoc->OnNewDocument() || !pDoc->m_LevelSystem.DoesTerrainExist())
            return;
    }
    // Roots and hierarchy items carry no type.
    const auto* pKey = reinterpret_cast<const EditorObjectKey*>(m_AvailableTree.GetItemData(hItem));
    if (pKey == nullptr)
        return;
    const uint32_t type = pKey->m_PlaceableType;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    // RenewTempObject passes the same V_MAX_ULONG as variant when it wants a random one. On
    // failure m_CurrentType and m_CurrentTypeIndex keep their former values.
    if (!hub.SetTempObject(type, pKey->m_TypeIndex, V_MAX_ULONG))
    {
        RedrawRasterView();
        return;
    }
    Editor_Placeable* pTemp = hub.GetTempObject();
    if (pTemp == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTempObject", V_THIS_FILE, __LINE__, u"");
        return;
    }
    EnableForTempObject(*pTemp);
    // Stored only after the object was made, so that RenewTempObject can make the same type again.
    hub.m_CurrentType = type;
    hub.m_CurrentTypeIndex = pKey->m_TypeIndex;

    CPreviewWindow* pPreview = PanelPreviewOf(*pDoc);
    // These kinds leave before the type data is asked for, and with a fixed zoom in place of one
    // taken from a model's box.
    if (type == PLACEABLE_OBJECT_TYPE_EFFECT || type == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        if (pPreview != nullptr)
        {
            pPreview->SetZoom(kPanelItemPreviewZoom);
            pPreview->SetTilt(0.0f);
        }
        return;
    }
    const EditorObjectData* pObjectData = PanelTypeDataOf(*pTemp);
    if (pObjectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The boxes are set before RandomiseTempObject runs because it reads the random size box. A
    // choice made for the former type is replaced by this type's default.
    CheckDlgButton(static_cast<int>(IDC_RANDOMSCALE), pObjectData->m_ScalesRandomlyByDefault ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(static_cast<int>(IDC_RANDOMVARIANT), BST_CHECKED);
    // V_MAX_ULONG marks an object without a variant; it becomes 1 so that the document and the
    // spin control get a real number.
    if (pTemp->GetVariant() == V_MAX_ULONG)
        pTemp->SetVariant(1);
    pDoc->m_ModelVariant = static_cast<int32_t>(pTemp->GetVariant());
    ShowModelVariant(pDoc->m_ModelVariant);
    RandomiseTempObject(*pTemp, *pObjectData);
    RedrawRasterView();

    const V_Model* pModel = pTemp->GetModel();
    if (pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_BBox box;
    Editor_Object::GetModelLayerBox(*pModel, kPanelPreviewBoxLayer, box);
    if (pPreview != nullptr)
    {
        // The distance grows with the half diagonal of the box: half sizes of 3, 4 and 0 have the
        // magnitude 5, which gives a zoom of 12.5.
        pPreview->SetZoom(kPanelModelPreviewDistance * box.m_HalfDims.Magnitude());
        pPreview->SetTilt(0.0f);
    }
}

// Applies the two random boxes to the temporary object, drawing from the document's own generator.
// The two differ when off: the rotation is then left as it is, while the size goes back to 1.
void CObjectViewPlace::RandomiseTempObject(Editor_Placeable& temp, const EditorObjectData& type)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    if (IsChecked(IDC_RANDOMROTATION))
    {
        const V_Vector angles = ObjectPanelRules::RandomRotation(type, pDoc->m_Random);
        // An object's ground decal turns with it.
        if (auto* pObject = dynamic_cast<Editor_Object*>(&temp))
            pObject->SetRotation(angles.x, angles.y, angles.z);
        else
            temp.SetRotationAngles(angles.x, angles.y, angles.z);
    }
    // Reset first, so that a random size from an earlier call does not stay on when the box is
    // off.
    temp.SetScale(V_Vector(1.0f, 1.0f, 1.0f));
    if (IsChecked(IDC_RANDOMSCALE))
        temp.SetScale(ObjectPanelRules::RandomScale(type, pDoc->m_Random));
}

// Gives the temporary object new random values, as far as the boxes ask for them. A decal only
// turns about Z; objects, units and buildings may be made anew with another variant and then get
// their rotation and size; effects are left alone.
void CObjectViewPlace::RenewTempObject()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    Editor_Placeable* pTemp = hub.GetTempObject();
    // V_MAX_ULONG as the current type means that none has been chosen, so there is nothing to make
    // again.
    if (hub.m_CurrentType == V_MAX_ULONG || pTemp == nullptr)
        return;
    if (pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        if (IsChecked(IDC_RANDOMROTATION))
            pTemp->SetRotationAngles(0.0f, 0.0f, pDoc->m_Random.GetFloat(-180.0f, 180.0f));
        return;
    }
    if (!IsPanelObjectKind(pTemp->GetPlaceableType()))
        return;
    if (IsChecked(IDC_RANDOMVARIANT))
    {
        // This may replace the temporary object, so the old pTemp must not be used after it; it is
        // fetched again below.
        const bool created = hub.SetTempObject(hub.m_CurrentType, hub.m_CurrentTypeIndex, V_MAX_ULONG);
        if (!created || hub.GetTempObject() == nullptr)
        {
            V_Assert::RaiseAndBreak(u"created", V_THIS_FILE, __LINE__, u"");
            return;
        }
        pTemp = hub.GetTempObject();
        pDoc->m_ModelVariant = static_cast<int32_t>(pTemp->GetVariant());
    }
    // An object without a variant is shown as 1, and the document's number is not changed for it.
    ShowModelVariant(pTemp->GetVariant() == V_MAX_ULONG ? 1 : pDoc->m_ModelVariant);
    if (const EditorObjectData* pObjectData = PanelTypeDataOf(*pTemp))
        RandomiseTempObject(*pTemp, *pObjectData);
}

// Ticking the box turns the current temporary object at once. Clearing it changes nothing, so the
// last rotation stays.
void CObjectViewPlace::OnRandomRotation()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_Placeable* pTemp = pDoc != nullptr ? pDoc->m_EditorObjectManager.GetTempObject() : nullptr;
    if (pTemp == nullptr || !IsChecked(IDC_RANDOMROTATION))
        return;
    if (pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        // Decals turn about Z alone, by an angle drawn between -180 and 180 degrees, and need no
        // type data.
        pTemp->SetRotationAngles(0.0f, 0.0f, pDoc->m_Random.GetFloat(-180.0f, 180.0f));
        return;
    }
    if (!IsPanelObjectKind(pTemp->GetPlaceableType()))
        return;
    const EditorObjectData* pObjectData = PanelTypeDataOf(*pTemp);
    if (pObjectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_Vector angles = ObjectPanelRules::RandomRotation(*pObjectData, pDoc->m_Random);
    pTemp->SetRotationAngles(angles.x, angles.y, angles.z);
}

// Steps the temporary object's model variant. A result of 1 forbids the spin control to move by
// itself, because ShowModelVariant sets its position to the variant that StepModelVariant allowed.
void CObjectViewPlace::OnDeltaposModelVariant(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    *pResult = 0;
    if (pUpDown->iDelta == 0)
    {
        *pResult = 1;
        return;
    }
    CMedDoc* pDoc = GetMedDocument();
    Editor_PlaceableObjectsManager* pHub = pDoc != nullptr ? &pDoc->m_EditorObjectManager : nullptr;
    if (pHub == nullptr || pHub->GetTempObject() == nullptr ||
        pHub->GetTempObject()->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT)
        return;
    // The event data carries the number of model resources, which bounds the step; without it the
    // handler leaves with result 0.
    const EditorModelEventData* pModelEventData = pHub->GetTempModelEvent();
    if (pModelEventData == nullptr)
        return;
    // iPos is the position before the click and iDelta the step asked for, so StepModelVariant
    // sees where the control stands and where it wants to go.
    const ObjectPanelRules::VariantStep step = ObjectPanelRules::StepModelVariant(
        pUpDown->iPos, pUpDown->iDelta, static_cast<int32_t>(pModelEventData->m_NumModelResources));
    *pResult = 1;
    // Without a change no model is loaded and no view is updated.
    if (!step.changed)
        return;
    ShowModelVariant(step.variant);
    pHub->LoadTempVariant(*pModelEventData, static_cast<uint32_t>(step.variant));
    pDoc->m_ModelVariant = step.variant;
    RedrawRasterView();
    // The hint is a code dressed up as a CObject pointer; views must compare it and never
    // dereference it.
    pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(PLACEABLE_CODE_SELECTION_CHANGED));
    Invalidate();
}

void CObjectViewPlace::OnSelchangeTranslation()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_TranslationMode = m_TranslationCombo.GetCurSel();
}

void CObjectViewPlace::OnSelchangeRotation()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_RotationAxis = m_RotationCombo.GetCurSel();
}

// The index is the value m_ScaleAxes holds, so choosing "X-Y-Axis" stores 3 and "X-Y-Z-Axis"
// stores 6.
void CObjectViewPlace::OnSelchangeScaling()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_EditorObjectManager.m_ScaleAxes = static_cast<uint32_t>(m_ScalingCombo.GetCurSel());
}

void CObjectViewPlace::OnSelchangePlayerID()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_PlacementPlayer = m_PlayerCombo.GetCurSel();
}

// Maps a check box to the flag it controls, so that StoreSwitch serves all of them. The pointer
// leads into the document and is meant for immediate use. An id not listed gives null, which
// StoreSwitch ignores; a new switch needs a case here.
bool* CObjectViewPlace::SwitchFlag(UINT id)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    switch (id)
    {
    case IDC_IGNOREBOUNDINGBOXES:
        return &pDoc->m_IgnoreBoundingBoxes;
    case IDC_DISABLEROOMSELECTION:
        // This flag belongs to the dungeon manager, while the others are the document's own.
        return &pDoc->m_EditorObjectManager.m_DungeonManager.m_DisableRoomSelection;
    case IDC_DRAWROOMWALLS:
        return &pDoc->m_DrawRoomWalls;
    case IDC_DRAWROOMROOFS:
        return &pDoc->m_DrawRoomRoofs;
    case IDC_SHOWCOLLIDINGOBJECTS:
        return &pDoc->m_ShowCollidingObjects;
    case IDC_SHOWCOLLIDINGLIGHTS:
        return &pDoc->m_ShowCollidingLights;
    default:
        return nullptr;
    }
}

void CObjectViewPlace::StoreSwitch(UINT id)
{
    if (bool* pFlag = SwitchFlag(id))
        *pFlag = IsChecked(id);
}

void CObjectViewPlace::OnIgnoreBoundingBoxes() { StoreSwitch(IDC_IGNOREBOUNDINGBOXES); }
void CObjectViewPlace::OnDisableRoomSelection() { StoreSwitch(IDC_DISABLEROOMSELECTION); }
void CObjectViewPlace::OnDrawRoomWalls() { StoreSwitch(IDC_DRAWROOMWALLS); }
void CObjectViewPlace::OnDrawRoomRoofs() { StoreSwitch(IDC_DRAWROOMROOFS); }

// Switched off, the marks stay as they are until the next pass that is on.
void CObjectViewPlace::OnShowCollidingObjects()
{
    // The flag goes in before the update, so the pass runs under the new setting.
    StoreSwitch(IDC_SHOWCOLLIDINGOBJECTS);
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_EditorObjectManager.UpdateCollidingObjects();
}

void CObjectViewPlace::OnShowCollidingLights()
{
    // As with the objects, the flag has to be stored before the pass that follows.
    StoreSwitch(IDC_SHOWCOLLIDINGLIGHTS);
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_EditorObjectManager.UpdateCollidingLights();
}

// Every change of mode starts from disabled options. Only on entering the placing mode are the
// selection dropped and the options for the temporary object enabled.
void CObjectViewPlace::OnSubModeChanged(CMedDoc& doc)
{
    DisablePlacementOptions();
    Enable(IDC_IGNOREBOUNDINGBOXES, true);
    if (doc.m_PlaceSelectMode != PLACEABLE_PLACE_SUBMODE)
        return;
    // An edit still open in the property grid is ended while the items it belongs to are still
    // selected.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
    doc.m_EditorObjectManager.ClearSelection();
    // Comes after ClearSelection, so that the bar shows the emptied selection and not the former
    // items.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(doc);
    if (const Editor_Placeable* pTemp = doc.m_EditorObjectManager.GetTempObject())
        EnableForTempObject(*pTemp);
}

// The zoom and tilt ranges and the colour are set even before the preview has a window; only the
// calls that need a window handle are guarded by GetSafeHwnd.
void CObjectViewPlace::SetUpPreview(CMedDoc& doc)
{
    CPreviewWindow* pPreview = PanelPreviewOf(doc);
    if (pPreview == nullptr)
        return;
    if (pPreview->GetSafeHwnd() != nullptr)
        pPreview->SetWindowText(u"Object preview");
    pPreview->SetZoomRange(25, 0);
    pPreview->SetTiltRange(85);
    // The setting keeps red, green and blue; the preview clears with alpha 0.
    pPreview->m_BackgroundColor = V_Color(doc.m_PreviewObjectBackgroundColor & 0x00FFFFFFu);
    if (pPreview->m_BackgroundSwatch.GetSafeHwnd() != nullptr)
        pPreview->m_BackgroundSwatch.SetColor(pPreview->m_BackgroundColor);
    // FALSE leaves the old background unerased before the repaint.
    if (pPreview->GetSafeHwnd() != nullptr)
        pPreview->Invalidate(FALSE);
}

// Switches the effects attached to the temporary object's model. Switching on is refused unless
// models are shown and the placing mode is active, while switching off goes through in any mode.
// Effects and decals are skipped.
void CObjectViewPlace::SwitchTempAttachments(CMedDoc& doc, bool enabled)
{
    const Editor_Placeable* pTemp = doc.m_EditorObjectManager.GetTempObject();
    if (pTemp == nullptr || pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT ||
        pTemp->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
        return;
    if (enabled && (!doc.m_ShowObjectModels || doc.m_PlaceSelectMode != PLACEABLE_PLACE_SUBMODE))
        return;
    if (V_Model* pModel = pTemp->GetModel())
    {
        pModel->SetEffectAttachmentsEnabled(true, enabled);
        pModel->UpdateEx(GetTickCount(), V_Matrix(), false);
    }
}
