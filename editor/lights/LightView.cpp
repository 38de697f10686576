/*
 * Runs the lighting panel: control events are written into the global light of the selected
 * terrain layer or into the key frames of the selected point lights, and the document, engine
 * lights and 3D view are then told as each edit needs. List entries carry GUIDs and layer numbers
 * as item data, and lights are looked up again for each use. Selection travels both ways, from the
 * list to the light manager when the user picks and back again when OnUpdate brings a hint. The
 * terrain layer list must be filled before the global light controls, because its selection
 * decides which light they show.
 */
#include "editor/lights/LightView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/DeleteLightCmd.h"
#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/LightPanelRules.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/GameConstants.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
// Both scroll handlers act on codes up to and including this one; a higher code only goes on to
// CFormView.
constexpr UINT kLastPanelScrollCode = 8;
// Takes an alpha byte to the 0..1 scale of the edit box: 255 gives 1.0 and 51 gives 0.2.
constexpr float kPanelByteToFloat = 0.003921569f;

// The line comes from the caller, since __LINE__ written in here would name this function for
// every failure. Callers must still handle the bad value themselves, as they do by returning,
// skipping the light or testing it again.
void PanelAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// Returns the text by value. A caller may pass GetString() of the result straight to a
// LightPanelRules reader, because the temporary lives until that full expression ends.
CString PanelEditText(const CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return text;
}

void ShowPanelNumber(CEdit& edit, float value)
{
    edit.SetWindowText(LightPanelRules::FormatNumber(value).GetBuffer());
}

void ShowPanelInteger(CEdit& edit, int32_t value)
{
    V_String text;
    text.SetLong(value);
    edit.SetWindowText(text.GetBuffer());
}

void RedrawLightsView(CMedDoc& doc)
{
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
}

// Skipped while the mini map window is off, so callers may ask for it without testing.
void RefreshLightsMiniMap(CMedDoc& doc)
{
    if (doc.m_ShowMiniMapWindow && doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RefreshMiniMap(doc);
}

// The Properties bar, once its grid exists.
CPropertiesSheet* LightPropertiesBar()
{
    // The bar is a member of the main frame and can exist before its grid has a window, so both
    // are tested. Callers treat null as nothing to update.
    if (g_pMainFrame == nullptr || g_pMainFrame->m_PropertiesBar.GetGrid().GetSafeHwnd() == nullptr)
        return nullptr;
    return &g_pMainFrame->m_PropertiesBar;
}

void ShowSelectedLightsInBar(CMedDoc& doc)
{
    if (CPropertiesSheet* pBar = LightPropertiesBar())
        pBar->ShowProperties(doc.m_LightManager.GetSelectedItems());
}

// The light's frame nearest time 0, which the panel edits; null, after the assertion, without one.
Editor_LightKeyFrame* PanelKeyFrame(Editor_Light& light)
{
    Editor_LightKeyFrame* pKeyFrame = light.GetNearestKeyFrame(0.0f);
    if (pKeyFrame == nullptr)
        PanelAssert(u"pKeyFrame", __LINE__);
    return pKeyFrame;
}

// The engine light shows the edited frame as every changed light does.
void ShowPanelLight(CMedDoc& doc, Editor_Light& light)
{
    light.ShowNearestKeyFrame(doc.m_LightManager.GetLayerTime(light.GetTerrainLayer()));
}
} // namespace

IMPLEMENT_DYNCREATE(CLightView, CFormView)

BEGIN_MESSAGE_MAP(CLightView, CFormView)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_VKEYTOITEM()
ON_LBN_SELCHANGE(IDC_LIGHT_TERRAINLAYERS, OnSelchangeTerrainLayerList)
ON_LBN_SELCHANGE(IDC_LIGHT_POINTLIGHTS, OnSelchangePointLightList)
ON_LBN_DBLCLK(IDC_LIGHT_POINTLIGHTS, OnDblclkPointLightList)
ON_STN_CLICKED(IDC_LIGHT_SUNCOLOR, OnSunColor)
ON_STN_CLICKED(IDC_LIGHT_AMBIENTCOLOR, OnAmbientColor)
ON_STN_CLICKED(IDC_LIGHT_RIMCOLOR, OnRimColor)
ON_STN_CLICKED(IDC_LIGHT_SHADOWCOLOR, OnShadowColor)
ON_STN_CLICKED(IDC_LIGHT_DIFFUSECOLOR, OnDiffuseColor)
ON_EN_KILLFOCUS(IDC_LIGHT_SUNINTENSITY, OnKillfocusSunIntensity)
ON_EN_KILLFOCUS(IDC_LIGHT_AMBIENTINTENSITY, OnKillfocusAmbientIntensity)
ON_EN_KILLFOCUS(IDC_LIGHT_RIMINTENSITY, OnKillfocusRimIntensity)
ON_EN_KILLFOCUS(IDC_LIGHT_SHADOWALPHA, OnShadowColor)
ON_EN_KILLFOCUS(IDC_LIGHT_SHADOWLENGTHVALUE, OnKillfocusShadowLength)
ON_BN_CLICKED(IDC_LIGHT_SHOWCOLLIDINGOBJECTS, OnShowCollidingObjects)
ON_BN_CLICKED(IDC_LIGHT_SHOWCOLLIDINGLIGHTS, OnShowCollidingLights)
ON_BN_CLICKED(IDC_LIGHT_AUTOSIZE, OnAutoSize)
ON_BN_CLICKED(IDC_LIGHT_RESETSETTINGS, OnResetSettings)
END_MESSAGE_MAP()

CLightView::CLightView() : CFormView(IDD_LIGHTVIEW) {}

// Attaches the member controls to the dialog's windows. Until this has run for the first time they
// have no window handle, which is why GetGlobalLight tests the layer list's handle before using
// it.
void CLightView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIGHT_INITIALTIME, m_InitialTimeSlider);
    DDX_Control(pDX, IDC_LIGHT_INITIALTIMEVALUE, m_InitialTimeEdit);
    DDX_Control(pDX, IDC_LIGHT_SHADOWLENGTH, m_ShadowLengthSlider);
    DDX_Control(pDX, IDC_LIGHT_SHADOWLENGTHVALUE, m_ShadowLengthEdit);
    DDX_Control(pDX, IDC_LIGHT_POINTLIGHTS, m_PointLightList);
    DDX_Control(pDX, IDC_LIGHT_TERRAINLAYERS, m_TerrainLayerList);
    DDX_Control(pDX, IDC_LIGHT_SUNCOLOR, m_SunColor);
    DDX_Control(pDX, IDC_LIGHT_SUNINTENSITY, m_SunIntensity);
    DDX_Control(pDX, IDC_LIGHT_AMBIENTCOLOR, m_AmbientColor);
    DDX_Control(pDX, IDC_LIGHT_AMBIENTINTENSITY, m_AmbientIntensity);
    DDX_Control(pDX, IDC_LIGHT_RIMCOLOR, m_RimColor);
    DDX_Control(pDX, IDC_LIGHT_RIMINTENSITY, m_RimIntensity);
    DDX_Control(pDX, IDC_LIGHT_SHADOWCOLOR, m_ShadowColor);
    DDX_Control(pDX, IDC_LIGHT_SHADOWALPHA, m_ShadowAlpha);
    DDX_Control(pDX, IDC_LIGHT_SHOWCOLLIDINGOBJECTS, m_ShowCollidingObjects);
    DDX_Control(pDX, IDC_LIGHT_SHOWCOLLIDINGLIGHTS, m_ShowCollidingLights);
    DDX_Control(pDX, IDC_LIGHT_DIFFUSECOLOR, m_DiffuseColor);
    DDX_Control(pDX, IDC_LIGHT_INTENSITY, m_IntensitySlider);
    DDX_Control(pDX, IDC_LIGHT_RADIUS, m_RadiusSlider);
    DDX_Control(pDX, IDC_LIGHT_CONSTANT, m_ConstantSlider);
    DDX_Control(pDX, IDC_LIGHT_LINEAR, m_LinearSlider);
    DDX_Control(pDX, IDC_LIGHT_QUADRATIC, m_QuadraticSlider);
    DDX_Control(pDX, IDC_LIGHT_AUTOSIZE, m_AutoSize);
    DDX_Control(pDX, IDC_LIGHT_SUNHEADING, m_HeadingSlider);
    DDX_Control(pDX, IDC_LIGHT_SUNPITCH, m_PitchSlider);
    DDX_Control(pDX, IDC_LIGHT_PITCHVALUE, m_PitchEdit);
}

CMedDoc* CLightView::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

// The light belongs to the layer selected in the list, not necessarily to the document's current
// one. With raise set, a missing selection or light raises the assertion first; a missing document
// or list window gives a silent null either way. Callers must test the result in both cases.
Editor_GlobalLight* CLightView::GetGlobalLight(bool raise)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_TerrainLayerList.GetSafeHwnd() == nullptr)
        return nullptr;
    const int entry = m_TerrainLayerList.GetCurSel();
    if (entry < 0)
    {
        if (raise)
            PanelAssert(u"terrainLayer != V_TERRAIN_LAYER_INVALID", __LINE__);
        return nullptr;
    }
    // The layer is read from the item data because the entry number is no substitute: layers
    // without a terrain are left out of the list, so the bottom layer can be entry 0.
    Editor_GlobalLight* pGlobalLight =
        pDoc->m_LightManager.GetGlobalLight(static_cast<uint32_t>(m_TerrainLayerList.GetItemData(entry)));
    if (pGlobalLight == nullptr && raise)
        PanelAssert(u"pGlobalLight", __LINE__);
    return pGlobalLight;
}

// Looking the light up by GUID each time keeps the list box free of pointers that a deletion would
// leave dangling. Callers test for null before using the light.
Editor_Light* CLightView::FindLight(uint32_t guid) const
{
    CMedDoc* pDoc = GetMedDocument();
    return pDoc != nullptr ? static_cast<Editor_Light*>(pDoc->m_LightManager.FindItem(guid)) : nullptr;
}

// Gives the GUIDs back to front: entries 1, 4 and 6 yield those of 6, 4 and 1. The result is a
// copy, so callers can change the list or delete lights while they walk it.
std::vector<uint32_t> CLightView::SelectedLightGUIDs() const
{
    std::vector<uint32_t> guids;
    const int count = m_PointLightList.GetSelCount();
    if (count <= 0)
        return guids;
    std::vector<int> entries(static_cast<size_t>(count));
    const int found = m_PointLightList.GetSelItems(count, entries.data());
    // GetSelItems answers with a negative value on error, which must become 0 before it is cast to
    // a size.
    entries.resize(static_cast<size_t>(std::max(found, 0)));
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        guids.push_back(static_cast<uint32_t>(m_PointLightList.GetItemData(*entry)));
    return guids;
}

// The order matters. The base call attaches the controls, InitControls gives the sliders their
// ranges before any position is set, and the layer list must have its selection before the global
// light controls ask which light to show.
void CLightView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    InitControls();
    RefreshPointLightList();
    RefreshTerrainLayerList();
    RefreshGlobalLightControls();
    ShowSelectedLightsInBar(*pDoc);
}

void CLightView::InitControls()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    m_DiffuseColor.SetColor(V_COLOR_WHITE);
    for (const LightPanelRules::Trackbar& trackbar : LightPanelRules::kTrackbars)
    {
        // Used without a null test, so each control ID in kTrackbars needs its slider in
        // PointLightSlider. The same holds for the other loops over the table.
        CSliderCtrl* pSlider = PointLightSlider(trackbar.m_ID);
        pSlider->SetRange(trackbar.m_Min, trackbar.m_Max);
        pSlider->SetPos(0);
    }
    EnablePointLightControls(false);
    // The check boxes take their state from the document, which keeps both flags when the panel is
    // created anew.
    m_ShowCollidingObjects.SetCheck(pDoc->m_ShowCollidingObjects ? BST_CHECKED : BST_UNCHECKED);
    m_ShowCollidingLights.SetCheck(pDoc->m_ShowCollidingLights ? BST_CHECKED : BST_UNCHECKED);
    m_HeadingSlider.SetRange(0, LightPanelRules::kMaxHeading);
    // The callback receives nothing but the slider, so OnHeadingChanged has to find the document
    // and this view through the main frame.
    m_HeadingSlider.m_pfnOnChange = &CLightView::OnHeadingChanged;
    m_PitchSlider.SetRange(LightPanelRules::kMinPitch, LightPanelRules::kMaxPitch);
    m_PitchSlider.SetPos(LightPanelRules::kMinPitch);
    m_PitchEdit.EnableWindow(FALSE);
    // The time of day in minutes, as Reset settings shows it.
    m_InitialTimeSlider.SetRange(0, 1440);
}

// Matches by the windows' own control IDs, so it works only once DoDataExchange has attached the
// sliders.
CSliderCtrl* CLightView::PointLightSlider(UINT id)
{
    CSliderCtrl* const sliders[] = {&m_IntensitySlider, &m_RadiusSlider, &m_ConstantSlider, &m_LinearSlider,
                                    &m_QuadraticSlider};
    for (CSliderCtrl* pSlider : sliders)
        if (pSlider->GetDlgCtrlID() == static_cast<int>(id))
            return pSlider;
    return nullptr;
}

// The selection handlers enable these controls for exactly one selected light, since the sliders
// can show just one key frame.
void CLightView::EnablePointLightControls(bool enable)
{
    const BOOL on = enable ? TRUE : FALSE;
    m_DiffuseColor.EnableWindow(on);
    for (const LightPanelRules::Trackbar& trackbar : LightPanelRules::kTrackbars)
        PointLightSlider(trackbar.m_ID)->EnableWindow(on);
    m_AutoSize.EnableWindow(on);
}

// Moving a slider from code sends no scroll message, so showing a frame doesn't write it back. A
// value beyond the range is shown at the end of the slider, while the frame keeps it: radius 80
// asks for position 800 and stops at 640.
void CLightView::ShowKeyFrame(const Editor_LightKeyFrame& keyFrame)
{
    m_IntensitySlider.SetRange(-100, 100);
    m_DiffuseColor.SetColor(keyFrame.m_Color);
    for (const LightPanelRules::Trackbar& trackbar : LightPanelRules::kTrackbars)
        PointLightSlider(trackbar.m_ID)->SetPos(LightPanelRules::ToPosition(trackbar, keyFrame.*trackbar.m_pField));
}

// The common end of an edit. The global lights are applied before the redraw is requested, so that
// the view is asked to draw the new state. Callers choose whether to apply them and whether the
// mini map is refreshed too.
void CLightView::LightsChanged(CMedDoc& doc, bool applyGlobalLights, bool refreshMiniMap)
{
    doc.SetModifiedFlag(TRUE);
    if (applyGlobalLights)
        doc.m_LightManager.ApplyGlobalLights();
    RedrawLightsView(doc);
    if (refreshMiniMap)
        RefreshLightsMiniMap(doc);
}

void CLightView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // The hint is a number carried in the pointer argument and must not be dereferenced. The
    // framework's own first update passes a null one.
    switch (reinterpret_cast<uintptr_t>(pHint))
    {
    case LIGHT_CODE_DELETE_SELECTED:
        // Returns rather than breaks: with nothing selected, the lights aren't applied and no
        // redraw is requested.
        if (m_PointLightList.GetSelCount() <= 0)
            return;
        DeleteSelectedLights(*pDoc);
        RefreshPointLightList();
        break;
    case LIGHT_CODE_PLACED:
    case LIGHT_CODE_CHANGED:
        // Refilling the list drops its selection, so the selection is restored from the lights
        // themselves.
        RefreshPointLightList();
        SyncPointLightSelection();
        break;
    case LIGHT_CODE_SELECTION:
        SyncPointLightSelection();
        break;
    case LIGHT_CODE_DELETED:
        RefreshPointLightList();
        break;
    // A level opened or made new while the panel shows: its lists would name the old level's lights and layers.
    case MEDDOC_VIEW_CODE_LEVEL_LOADED:
        RefreshPointLightList();
        EnablePointLightControls(false);
        // Must come before the global light controls, which read the layer selected here.
        RefreshTerrainLayerList();
        RefreshGlobalLightControls();
        break;
    default:
        break;
    }
    // Reached by every hint that doesn't return above, including codes the switch doesn't know.
    pDoc->m_LightManager.ApplyGlobalLights();
    RedrawLightsView(*pDoc);
}

void CLightView::RefreshTerrainLayerList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    m_TerrainLayerList.ResetContent();
    const struct
    {
        uint32_t layer;
        const char16_t* name;
    } layers[] = {{V_TERRAIN_LAYER_TOP, u"Top Layer"}, {V_TERRAIN_LAYER_BOTTOM, u"Bottom Layer"}};
    for (const auto& layer : layers)
    {
        if (pDoc->m_TerrainManager.GetEditorTerrain(layer.layer) == nullptr)
            continue;
        const int entry = m_TerrainLayerList.AddString(layer.name);
        m_TerrainLayerList.SetItemData(entry, layer.layer);
        // Selecting from code sends no selection notice, so OnSelchangeTerrainLayerList doesn't
        // run from here. If the current layer has no terrain, nothing is selected and
        // GetGlobalLight finds no light.
        if (pDoc->m_CurrentTerrainLayer == layer.layer)
            m_TerrainLayerList.SetCurSel(entry);
    }
}

// Reads the global light back into the controls. The edit handlers call it after writing, so the
// panel shows the values the light really holds rather than what was asked for. Without a light
// for the selected layer, the controls stay as they are.
void CLightView::RefreshGlobalLightControls()
{
    if (FindMainFrameDocument() == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(true);
    if (pGlobalLight == nullptr)
        return;
    int32_t heading = 0;
    int32_t pitch = 0;
    LightPanelRules::GetHeadingAndPitch(pGlobalLight->GetSunDirection(), heading, pitch);
    m_HeadingSlider.SetPos(heading);
    m_PitchSlider.SetPos(pitch);
    ShowPanelInteger(m_PitchEdit, pitch);

    m_SunColor.SetColor(pGlobalLight->GetSunColor());
    ShowPanelNumber(m_SunIntensity, pGlobalLight->GetSunIntensity());
    m_AmbientColor.SetColor(pGlobalLight->m_Color);
    ShowPanelNumber(m_AmbientIntensity, pGlobalLight->m_Intensity);
    m_RimColor.SetColor(pGlobalLight->m_RimColor);
    ShowPanelNumber(m_RimIntensity, pGlobalLight->m_RimIntensity);
    // One stored colour feeds two controls: the swatch shows the colour, and the edit box its
    // alpha on a 0..1 scale. OnShadowColor puts the two together again.
    m_ShadowColor.SetColor(pGlobalLight->m_ExtraColor);
    ShowPanelNumber(m_ShadowAlpha, static_cast<float>(pGlobalLight->m_ExtraColor.GetAlpha()) * kPanelByteToFloat);
    m_ShadowLengthSlider.EnableWindow(FALSE);
    m_InitialTimeSlider.EnableWindow(FALSE);
}

void CLightView::OnSelchangeTerrainLayerList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    const int entry = m_TerrainLayerList.GetCurSel();
    // Picking the layer that is already current only refreshes the controls; a different one goes
    // through the main frame first.
    if (entry >= 0 && static_cast<uint32_t>(m_TerrainLayerList.GetItemData(entry)) != pDoc->m_CurrentTerrainLayer &&
        g_pMainFrame != nullptr)
        g_pMainFrame->OnEditDungeon();
    RefreshGlobalLightControls();
}

void CLightView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The form's own scroll bar only scrolls the panel.
    if (pScrollBar == nullptr)
    {
        CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(true);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    if (nSBCode <= kLastPanelScrollCode)
    {
        // MFC passes a slider's window as the scroll bar argument, so the handles tell which
        // control moved. A vertical slider other than the pitch one changes no light but still
        // refreshes the panel.
        if (pScrollBar->GetSafeHwnd() == m_PitchSlider.GetSafeHwnd())
        {
            // SetPitch starts from the sun's present direction, so the heading survives. It
            // returns the vector toward the sun, which is what is stored here.
            pGlobalLight->SetPositionVector(
                LightPanelRules::SetPitch(pGlobalLight->GetSunDirection(), m_PitchSlider.GetPos()));
            pDoc->SetModifiedFlag(TRUE);
        }
        RefreshGlobalLightControls();
        pDoc->m_LightManager.ApplyGlobalLights();
        RedrawLightsView(*pDoc);
    }
    CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
}

// Called by the heading slider itself, outside the message map. It leaves quietly unless the
// editor is in the lights mode and the main frame's first pane holds this kind of view.
void CLightView::OnHeadingChanged(V_MFC_CircleSlider* pSlider)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr || pSlider == nullptr || pDoc->m_EditMode != EDITMODE_LIGHTS ||
        g_pMainFrame->m_Splitter.GetSafeHwnd() == nullptr)
        return;
    auto* pView = dynamic_cast<CLightView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
    if (pView == nullptr)
        return;
    Editor_GlobalLight* pGlobalLight = pView->GetGlobalLight(true);
    if (pGlobalLight == nullptr)
        return;
    // SetHeading keeps the pitch of the present direction and replaces the heading alone.
    pGlobalLight->SetPositionVector(
        LightPanelRules::SetHeading(pGlobalLight->GetSunDirection(), static_cast<float>(pSlider->GetPos())));
    pDoc->SetModifiedFlag(TRUE);
    pView->RefreshGlobalLightControls();
    pDoc->m_LightManager.ApplyGlobalLights();
}

void CLightView::OnSunColor()
{
    SetGlobalColor(m_SunColor, &Editor_GlobalLight::SetSunColor);
}

void CLightView::OnRimColor()
{
    SetGlobalColor(m_RimColor, &Editor_GlobalLight::SetRimColor);
}

// Shared by the sun and rim swatches, which differ only in the setter they pass. Without a light
// for the selected layer, neither the light nor the document's modified flag is touched.
void CLightView::SetGlobalColor(const CColorStatic& swatch, void (Editor_GlobalLight::*set)(V_Color))
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(true);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    (pGlobalLight->*set)(swatch.GetColor());
    pDoc->SetModifiedFlag(TRUE);
}

void CLightView::OnAmbientColor()
{
    CMedDoc* pDoc = GetMedDocument();
    // A missing selection or light is passed over here without the assertion.
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(false);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    pGlobalLight->SetColor(m_AmbientColor.GetColor());
    LightsChanged(*pDoc, false, true);
}

void CLightView::OnKillfocusAmbientIntensity()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(false);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    // Unlike the sun and rim intensities, this one isn't held within 0..1: 2.5 stays 2.5 here,
    // where theirs would become 1.
    const float intensity = LightPanelRules::ReadNumber(PanelEditText(m_AmbientIntensity).GetString());
    pGlobalLight->SetIntensity(intensity);
    ShowPanelNumber(m_AmbientIntensity, intensity);
    LightsChanged(*pDoc, false, true);
}

void CLightView::OnKillfocusSunIntensity()
{
    SetGlobalIntensity(m_SunIntensity, &Editor_GlobalLight::SetSunIntensity);
}

void CLightView::OnKillfocusRimIntensity()
{
    SetGlobalIntensity(m_RimIntensity, &Editor_GlobalLight::SetRimIntensity);
}

// The value is written back to the box after the limit, so the text matches what the light was
// given: typing 1.7 stores 1 and shows 1.0, and an emptied box shows 0.0.
void CLightView::SetGlobalIntensity(CEdit& edit, void (Editor_GlobalLight::*set)(float))
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(true);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    const float intensity = LightPanelRules::ReadUnit(PanelEditText(edit).GetString());
    (pGlobalLight->*set)(intensity);
    ShowPanelNumber(edit, intensity);
    pDoc->SetModifiedFlag(TRUE);
    pDoc->m_LightManager.ApplyGlobalLights();
}

// Serves both a click on the swatch and the alpha box losing focus. Each time it reads both
// controls and stores one whole colour, so a change of colour keeps the alpha and the other way
// round.
void CLightView::OnShadowColor()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(true);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    V_Color color = m_ShadowColor.GetColor();
    color.SetAlpha(LightPanelRules::ReadUnit(PanelEditText(m_ShadowAlpha).GetString()));
    pGlobalLight->m_ExtraColor = color;
    pDoc->SetModifiedFlag(TRUE);
}

void CLightView::OnKillfocusShadowLength()
{
    if (GetMedDocument() == nullptr)
        return;
    // The number is limited first and then shown in both controls, so 25 typed in the box becomes
    // 10 there and on the slider. No light is written here.
    const uint32_t length = LightPanelRules::ReadShadowLength(PanelEditText(m_ShadowLengthEdit).GetString());
    ShowPanelInteger(m_ShadowLengthEdit, static_cast<int32_t>(length));
    m_ShadowLengthSlider.SetPos(static_cast<int>(length));
}

void CLightView::RefreshPointLightList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    // This also clears the selection in the list box, but not the one the light manager holds.
    // Callers that want it shown again run SyncPointLightSelection afterwards.
    m_PointLightList.ResetContent();
    for (auto* node = pDoc->m_LightManager.GetItems().GetHeadNode(); node; node = node->next)
    {
        V_String name;
        node->element->GetName(name);
        const int entry = m_PointLightList.AddString(name.GetBuffer());
        // The name is only for display; every lookup goes through this GUID, so two lights may
        // share a name.
        m_PointLightList.SetItemData(entry, node->element->GetGUID());
    }
}

// Carries the list's selection over to the light manager, the opposite way to
// SyncPointLightSelection. The manager is cleared first and refilled, so it ends with just the
// lights chosen in the list.
void CLightView::OnSelchangePointLightList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    if (CPropertiesSheet* pBar = LightPropertiesBar())
        pBar->GetGrid().EndEdit();
    Editor_LightManager& lights = pDoc->m_LightManager;
    lights.ClearSelection();
    const std::vector<uint32_t> guids = SelectedLightGUIDs();
    EnablePointLightControls(guids.size() == 1);
    for (uint32_t guid : guids)
    {
        Editor_Light* pLight = FindLight(guid);
        if (pLight == nullptr)
        {
            PanelAssert(u"pLight", __LINE__);
            continue;
        }
        // With several lights selected, the sliders keep their old positions and stay disabled.
        if (guids.size() == 1)
            if (const Editor_LightKeyFrame* pKeyFrame = pLight->GetNearestKeyFrame(0.0f))
                ShowKeyFrame(*pKeyFrame);
        lights.SelectItem(pLight);
    }
    ShowSelectedLightsInBar(*pDoc);
    RedrawLightsView(*pDoc);
}

// Carries the lights' own selected flags into the list box. Setting entries from code sends no
// selection notice, so this doesn't call back into OnSelchangePointLightList.
void CLightView::SyncPointLightSelection()
{
    if (GetMedDocument() == nullptr)
        return;
    // An index of -1 addresses all entries, so the marking starts from an empty selection.
    m_PointLightList.SetSel(-1, FALSE);
    Editor_Light* pOnlyLight = nullptr;
    int selected = 0;
    for (int entry = 0; entry < m_PointLightList.GetCount(); ++entry)
    {
        Editor_Light* pLight = FindLight(static_cast<uint32_t>(m_PointLightList.GetItemData(entry)));
        if (pLight == nullptr)
        {
            PanelAssert(u"pLight", __LINE__);
            continue;
        }
        if (!pLight->IsSelected())
            continue;
        m_PointLightList.SetSel(entry, TRUE);
        pOnlyLight = pLight;
        ++selected;
    }
    EnablePointLightControls(selected == 1);
    // pOnlyLight is the last selected light found, so it stands for the whole selection only when
    // the count is 1.
    if (selected == 1)
        if (const Editor_LightKeyFrame* pKeyFrame = pOnlyLight->GetNearestKeyFrame(0.0f))
            ShowKeyFrame(*pKeyFrame);
}

void CLightView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = GetMedDocument();
    // A null trackbar means the form's own scroll bar or a slider outside the table. Neither edits
    // a light; the message just goes on to the base class.
    const LightPanelRules::Trackbar* pTrackbar =
        pScrollBar != nullptr ? LightPanelRules::FindTrackbar(static_cast<UINT>(pScrollBar->GetDlgCtrlID())) : nullptr;
    if (pDoc != nullptr && pTrackbar != nullptr && nSBCode <= kLastPanelScrollCode)
    {
        const std::vector<uint32_t> guids = SelectedLightGUIDs();
        // A slider edits a light only when exactly one is selected. With none or several, no frame
        // is written and the document isn't marked as modified.
        Editor_Light* pLight = guids.size() == 1 ? FindLight(guids.front()) : nullptr;
        Editor_LightKeyFrame* pKeyFrame = pLight != nullptr ? PanelKeyFrame(*pLight) : nullptr;
        if (guids.size() == 1 && pLight == nullptr)
            PanelAssert(u"pLight", __LINE__);
        if (pKeyFrame != nullptr)
        {
            // The table row names both the field and its scale: radius position 125 writes 12.5
            // into m_Radius.
            pKeyFrame->*pTrackbar->m_pField =
                LightPanelRules::ToField(*pTrackbar, PointLightSlider(pTrackbar->m_ID)->GetPos());
            ShowPanelLight(*pDoc, *pLight);
            if (CPropertiesSheet* pBar = LightPropertiesBar())
            {
                pBar->ShowLightProperties(*pLight);
                pBar->Invalidate(TRUE);
                // Paints the bar at once instead of waiting for the next paint message, so its
                // numbers keep up while the slider is dragged.
                pBar->UpdateWindow();
            }
            pDoc->SetModifiedFlag(TRUE);
        }
        pDoc->m_LightManager.ApplyGlobalLights();
        RedrawLightsView(*pDoc);
        pDoc->m_LightManager.MarkObjectsLitBySelection();
    }
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CLightView::OnDiffuseColor()
{
    CMedDoc* pDoc = GetMedDocument();
    const std::vector<uint32_t> guids = SelectedLightGUIDs();
    if (pDoc == nullptr || guids.empty())
        return;
    // Read once before the loop, so all the selected lights get the same colour. A light that
    // isn't found is skipped and the others are still changed.
    const V_Color color = m_DiffuseColor.GetColor();
    for (uint32_t guid : guids)
    {
        Editor_Light* pLight = FindLight(guid);
        if (pLight == nullptr)
        {
            PanelAssert(u"pItem", __LINE__);
            continue;
        }
        if (Editor_LightKeyFrame* pKeyFrame = PanelKeyFrame(*pLight))
        {
            pKeyFrame->m_Color = color;
            ShowPanelLight(*pDoc, *pLight);
        }
    }
    LightsChanged(*pDoc, true, true);
}

void CLightView::OnAutoSize()
{
    CMedDoc* pDoc = GetMedDocument();
    const std::vector<uint32_t> guids = SelectedLightGUIDs();
    if (pDoc == nullptr || guids.empty())
        return;
    for (uint32_t guid : guids)
    {
        Editor_Light* pLight = FindLight(guid);
        // The engine light is needed for its type. Lights other than point lights are passed over
        // without an assertion, while a missing editor or engine light raises one.
        V_Light* pActualLight = pLight != nullptr ? V_LightManager::GetLight(pLight->GetActualLight()) : nullptr;
        if (pActualLight == nullptr)
        {
            PanelAssert(pLight == nullptr ? u"pEditorLight" : u"pActualLight", __LINE__);
            continue;
        }
        if (pActualLight->m_Type != V_LIGHT_TYPE_POINT)
            continue;
        Editor_LightKeyFrame* pKeyFrame = PanelKeyFrame(*pLight);
        if (pKeyFrame == nullptr)
            continue;
        // The old radius goes in as well because it is the answer when all three attenuations are
        // 0. With only linear set, to 0.5, the factor reaches a tenth at 20, so the radius ends
        // just above 20.
        pKeyFrame->m_Radius =
            LightPanelRules::ComputeAutoSizeRadius(pKeyFrame->m_ConstantAttenuation, pKeyFrame->m_LinearAttenuation,
                                  pKeyFrame->m_QuadraticAttenuation, pKeyFrame->m_Radius);
        ShowPanelLight(*pDoc, *pLight);
        if (guids.size() == 1)
            m_RadiusSlider.SetPos(LightPanelRules::AutoSizePosition(pKeyFrame->m_Radius));
    }
    pDoc->SetModifiedFlag(TRUE);
    pDoc->m_LightManager.ApplyGlobalLights();
    ShowSelectedLightsInBar(*pDoc);
    RedrawLightsView(*pDoc);
    RefreshLightsMiniMap(*pDoc);
}

void CLightView::OnResetSettings()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_GlobalLight* pGlobalLight = GetGlobalLight(false);
    if (pDoc == nullptr || pGlobalLight == nullptr)
        return;
    Editor_GlobalLight& light = *pGlobalLight;
    light.m_DayDuration = 3600.0f;
    light.SetInitialTime(0.5f, true);
    light.SetDawnTime(0.25f);
    light.SetDuskTime(0.75f);
    light.m_NoonSunHeight = 1.0f;
    light.m_TimeOfDayFlag = 0;
    // The time is a fraction of a day: 0.5 gives 720 of 1440 minutes here and 43200 of 86400
    // seconds for the text, which is noon.
    m_InitialTimeSlider.SetPos(static_cast<int>(light.m_InitialTime * 1440.0f));
    V_String time;
    Editor_GlobalLight::FormatTime(light.m_InitialTime * 86400.0f, time);
    m_InitialTimeEdit.SetWindowText(time.GetBuffer());
    // The shadow length runs against the noon height: height 1 gives 0, and 0.5 would give 5.
    const auto shadowLength = static_cast<int32_t>((1.0f - light.m_NoonSunHeight) * 10.0f);
    m_ShadowLengthSlider.SetPos(shadowLength);
    ShowPanelInteger(m_ShadowLengthEdit, shadowLength);
    light.SetIntensity(1.0f);
    ShowPanelNumber(m_AmbientIntensity, 1.0f);
    light.SetColor(V_Color(DEFAULT_AMBIENT_COLOR));
    m_AmbientColor.SetColor(light.m_Color);
    V_CopyList<Editor_LightKeyFrame>& keyFrames = light.GetSun()->GetKeyFrameList();
    // The sun's old frames are all dropped and a single white one at time 0 takes their place, so
    // the list isn't left empty.
    keyFrames.Clear();
    light.GetSun()->AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
    // Sets the same time once more, now that the sun's frames have been replaced.
    light.SetInitialTime(light.m_InitialTime, true);
    light.SetSunColor(V_COLOR_WHITE);
    light.SetSunIntensity(1.0f);
    light.SetRimColor(V_Color(DEFAULT_RIM_COLOR));
    light.SetRimIntensity(1.0f);
    // Reads the sun, ambient, rim and shadow colour values back into the panel. It sets neither
    // the time nor the shadow length, which is why those controls were filled by hand above.
    RefreshGlobalLightControls();
    LightsChanged(*pDoc, true, true);
}

void CLightView::OnDblclkPointLightList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PanelAssert(u"pDoc", __LINE__);
        return;
    }
    // The caret marks the entry last acted on, which is the one double-clicked even when several
    // are selected.
    const int entry = m_PointLightList.GetCaretIndex();
    Editor_Light* pLight = entry >= 0 ? FindLight(static_cast<uint32_t>(m_PointLightList.GetItemData(entry))) : nullptr;
    if (pLight == nullptr)
        PanelAssert(u"pLight", __LINE__);
    CRasterView* pView = pDoc->m_pRasterView;
    if (pView == nullptr || pLight == nullptr)
        return;
    Editor_Terrain* pEditorTerrain = pLight->GetEditorTerrain();
    V_Terrain* pActualTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pActualTerrain == nullptr)
    {
        PanelAssert(pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pActualTerrain", __LINE__);
        return;
    }
    const V_Vector& position = pLight->GetPosition();
    // The camera aims at the ground below the light, not at the light's own height.
    const V_Vector target(position.x, position.y, pActualTerrain->GetHeightAt(position.x, position.y));
    V_Vector eye, oldTarget, up;
    pView->m_ViewCamera.GetLookAt(eye, oldTarget, up);
    // Keeps the viewing angle and distance by moving the eye as far as the target. With eye (0,
    // -10, 10) and old target (0, 0, 0), a new target of (50, 20, 3) puts the eye at (50, 10, 13).
    const V_Vector newEye = target - (oldTarget - eye);
    pView->m_ViewCamera.SetLookAt(newEye, target, up);
    V_Rasterizer::SetViewMatrix(newEye, target, up);
    pView->OnCameraMoved(pDoc);
    pView->RequestRedraw();
}

void CLightView::DeleteSelectedLights(CMedDoc& doc)
{
    bool hasStep = false;
    // The GUIDs are collected before the first deletion, and each light is looked up just before
    // its own command is made, so no pointer is carried over from one deletion to the next.
    for (uint32_t guid : SelectedLightGUIDs())
    {
        Editor_Light* pLight = FindLight(guid);
        if (pLight == nullptr)
        {
            PanelAssert(u"pItem", __LINE__);
            continue;
        }
        auto* pCmd = V_NewObject<DeleteLightCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, pLight);
        // The whole deletion is one step.
        hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep;
    }
}

// The return value steers the list box: -1 leaves the key to its default handling, and -2 says
// that it has been dealt with entirely.
int CLightView::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT)
{
    if (pListBox == nullptr)
    {
        PanelAssert(u"pListBox", __LINE__);
        return -1;
    }
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr || nKey != VK_DELETE || m_PointLightList.GetSelCount() <= 0)
        return -1;
    DeleteSelectedLights(*pDoc);
    RefreshPointLightList();
    RedrawLightsView(*pDoc);
    return -2;
}

void CLightView::OnShowCollidingObjects()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // The document's flag is updated before the marks are worked out again, so that the call sees
    // the new setting.
    pDoc->m_ShowCollidingObjects = m_ShowCollidingObjects.GetCheck() == BST_CHECKED;
    pDoc->m_LightManager.MarkObjectsLitBySelection();
}

void CLightView::OnShowCollidingLights()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // As above, the flag is stored before the marks are refreshed.
    pDoc->m_ShowCollidingLights = m_ShowCollidingLights.GetCheck() == BST_CHECKED;
    pDoc->m_LightManager.MarkLightsOfChosenObject();
}
