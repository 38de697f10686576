/*
 * Edits the weather, sky, fog of war, grass, reflection map and audio settings of the current
 * terrain layer. OnInitDialog copies the layer's values from the document's level into the
 * controls. Afterwards each handler finds the document again, writes the changed value into the
 * level and, where one exists, into the live sky object, then marks the document modified and in
 * most cases has the views redrawn. List items carry a record number or type value as item data,
 * which is how a selection leads back to the editor tables. The record is looked up afresh because
 * the current layer belongs to the document, not to the dialog.
 */
#include "editor/shell/EnvironmentSettingsDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include "game/Level.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pi / 180 and 180 / pi: the dials work in whole degrees, the trigonometry in radians.
constexpr float kEnvironmentRadians = 0.017453292f;
constexpr float kEnvironmentDegrees = 57.29578f;
// Lower bound applied to each axis of the sky box scale in StoreSkyScale.
constexpr float kEnvironmentMinSkyScale = 0.01f;
// Percent limits shared by the four grass response sliders and the grass height; 50 to 200 is
// stored in the level as a factor of 0.5 to 2.0.
constexpr int kGrassPercentMin = 50;
constexpr int kGrassPercentMax = 200;
// Unsigned, unlike the percent limits, because the level takes the density as uint32_t; slider
// calls cast it to int.
constexpr uint32_t kGrassDensityMin = 2;
constexpr uint32_t kGrassDensityMax = 8;
// The hint on which the 3D view redraws the world.
constexpr LPARAM kEnvironmentViewHint = 3;
// Travels in the hint object pointer of UpdateAllViews, see LevelChanged. It is a number, not an
// address.
constexpr uintptr_t kEnvironmentViewCode = 6;

// Numbers shown with at most five decimals and at least one.
CString EnvironmentDecimalText(double value)
{
    V_String text;
    text.SetDouble(value, 5);
    return CString(text.GetBuffer());
}

// Counterpart of EnvironmentDecimalText for whole numbers. Both go through V_String and hand back
// a CString, the type the MFC controls accept.
CString EnvironmentIntegerText(int value)
{
    V_String text;
    text.Format(u"%d", value);
    return CString(text.GetBuffer());
}

CString EnvironmentWindowText(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

// Degrees 0 to 359 of a direction in the ground plane, measured from the +y axis toward the +x axis. Rounded: a
// direction the dial stored reads back as the dial's own position (89.99997 truncated would turn it back a degree
// at every opening).
int EnvironmentHeadingFromY(float x, float y)
{
    // atan2 is given x first, which moves the zero from the +x axis to the +y axis. Direction (1,
    // 0) gives 90; direction (-1, 0) gives -90, which the next step turns into 270. A zero vector
    // gives 0.
    int degrees = static_cast<int>(std::lround(std::atan2(x, y) * kEnvironmentDegrees));
    if (degrees < 0)
        degrees += 360;
    return degrees % 360;
}

// A slider's position within its limits, also put back on the slider and shown as its window text.
int EnvironmentClampSlider(CSliderCtrl& slider, int low, int high)
{
    // The clamp matters even though the slider has a range of its own: the returned position goes
    // straight into the level, so it keeps to the limits whatever range the control was given.
    const int position = std::clamp(slider.GetPos(), low, high);
    slider.SetPos(position);
    slider.SetWindowText(EnvironmentIntegerText(position));
    return position;
}
} // namespace

// All sliders share the one OnHScroll handler, which tells them apart by control ID. Edit fields
// are taken over when they lose the focus, so a half-typed number is not stored. The three dials
// have no entry here because they report through function pointers set in OnInitDialog.
IMPLEMENT_DYNAMIC(CEnvironmentSettingsDialog, CDialog)

BEGIN_MESSAGE_MAP(CEnvironmentSettingsDialog, CDialog)
ON_WM_HSCROLL()
ON_CBN_SELCHANGE(IDC_PRECIPITATIONTYPE, OnSelchangePrecipitationType)
ON_CBN_SELCHANGE(IDC_WINDTYPE, OnSelchangeWindType)
ON_BN_CLICKED(IDC_DISABLECLOUDS, OnDisableClouds)
ON_BN_CLICKED(IDC_USESKYBOX, OnUseSkyBox)
ON_BN_CLICKED(IDC_USESKYDOME, OnUseSkyDome)
ON_BN_CLICKED(IDC_SKYCOLOR, OnSkyColor)
ON_CBN_SELCHANGE(IDC_SKYLIST, OnSelchangeSky)
ON_EN_KILLFOCUS(IDC_SKYWRAPU, OnKillfocusWrapU)
ON_EN_KILLFOCUS(IDC_SKYWRAPV, OnKillfocusWrapV)
ON_EN_KILLFOCUS(IDC_SKYOFFSETU, OnKillfocusOffsetU)
ON_EN_KILLFOCUS(IDC_SKYOFFSETV, OnKillfocusOffsetV)
ON_EN_KILLFOCUS(IDC_SKYSCALEX, OnKillfocusScaleX)
ON_EN_KILLFOCUS(IDC_SKYSCALEY, OnKillfocusScaleY)
ON_EN_KILLFOCUS(IDC_SKYSCALEZ, OnKillfocusScaleZ)
ON_EN_KILLFOCUS(IDC_GRASSDENSITYEDIT, OnKillfocusGrassDensity)
ON_EN_KILLFOCUS(IDC_GRASSSPRINGINESSEDIT, OnKillfocusGrassSpringiness)
ON_EN_KILLFOCUS(IDC_GRASSMOTIONRESISTANCEEDIT, OnKillfocusGrassMotionResistance)
ON_EN_KILLFOCUS(IDC_GRASSWINDRESPONSEEDIT, OnKillfocusGrassWindResponse)
ON_EN_KILLFOCUS(IDC_GRASSOBJECTRESPONSEEDIT, OnKillfocusGrassObjectResponse)
ON_EN_KILLFOCUS(IDC_GRASSHEIGHTEDIT, OnKillfocusGrassHeight)
ON_BN_CLICKED(IDC_USEGRASS, OnUseGrass)
ON_BN_CLICKED(IDC_GRASSTINT, OnGrassTint)
ON_CBN_SELCHANGE(IDC_GRASSUVANIMATION, OnSelchangeGrassUVAnimation)
ON_BN_CLICKED(IDC_FOGOFWARCOLOR, OnFogOfWarColor)
ON_BN_CLICKED(IDC_DEFAULTFOGOFWAR, OnDefaultFogOfWar)
ON_CBN_SELCHANGE(IDC_ENVIRONMENTMAP, OnSelchangeEnvironmentMap)
ON_CBN_SELCHANGE(IDC_AUDIOPRESET, OnSelchangeAudioPreset)
END_MESSAGE_MAP()

CEnvironmentSettingsDialog::CEnvironmentSettingsDialog(CWnd* pParent) : CDialog(IDD_ENVIRONMENT, pParent) {}

// Attaches each member to its control. It runs more than once, first inside CDialog::OnInitDialog,
// and DDX_Control leaves a control alone that is already attached. The fog of war slider is the
// single plain value exchanged here; the other values are moved by hand in OnInitDialog and the
// handlers.
void CEnvironmentSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISABLECLOUDS, m_DisableClouds);
    DDX_Control(pDX, IDC_MINHUMIDITY, m_MinHumiditySlider);
    DDX_Control(pDX, IDC_MAXHUMIDITY, m_MaxHumiditySlider);
    DDX_Control(pDX, IDC_INITIALHUMIDITY, m_InitialHumiditySlider);
    DDX_Control(pDX, IDC_PRECIPITATIONTYPE, m_PrecipitationTypeList);
    DDX_Control(pDX, IDC_MINWINDSPEED, m_MinWindSpeedSlider);
    DDX_Control(pDX, IDC_MAXWINDSPEED, m_MaxWindSpeedSlider);
    DDX_Control(pDX, IDC_INITIALWINDSPEED, m_InitialWindSpeedSlider);
    DDX_Control(pDX, IDC_WINDDIRECTION, m_WindDirectionDial);
    DDX_Control(pDX, IDC_WINDVARIANCE, m_WindVarianceDial);
    DDX_Control(pDX, IDC_WINDTYPE, m_WindTypeList);
    DDX_Control(pDX, IDC_USESKYBOX, m_UseSkyBox);
    DDX_Control(pDX, IDC_USESKYDOME, m_UseSkyDome);
    DDX_Control(pDX, IDC_SKYCOLOR, m_SkyColor);
    DDX_Control(pDX, IDC_SKYLIST, m_SkyList);
    DDX_Control(pDX, IDC_SKYWRAPU, m_WrapU);
    DDX_Control(pDX, IDC_SKYWRAPV, m_WrapV);
    DDX_Control(pDX, IDC_SKYOFFSETU, m_OffsetU);
    DDX_Control(pDX, IDC_SKYOFFSETV, m_OffsetV);
    DDX_Control(pDX, IDC_SKYSCALEX, m_ScaleX);
    DDX_Control(pDX, IDC_SKYSCALEY, m_ScaleY);
    DDX_Control(pDX, IDC_SKYSCALEZ, m_ScaleZ);
    DDX_Control(pDX, IDC_SKYOFFSETPCTX, m_OffsetPercentX);
    DDX_Control(pDX, IDC_SKYOFFSETPCTY, m_OffsetPercentY);
    DDX_Control(pDX, IDC_SKYOFFSETPCTZ, m_OffsetPercentZ);
    DDX_Control(pDX, IDC_SKYROTATION, m_SkyRotationDial);
    DDX_Control(pDX, IDC_FOGOFWARALPHA, m_FogOfWarAlphaSlider);
    DDX_Control(pDX, IDC_FOGOFWARCOLOR, m_FogOfWarColor);
    // DDX_Slider needs an int reference, so the member passes through a local. Copying it back
    // serves both directions: on loading it is unchanged, on saving it holds the slider's
    // position.
    int alphaPos = m_FogOfWarAlphaPos;
    DDX_Slider(pDX, IDC_FOGOFWARALPHA, alphaPos);
    m_FogOfWarAlphaPos = alphaPos;
    DDX_Control(pDX, IDC_GRASSTINT, m_GrassTint);
    DDX_Control(pDX, IDC_GRASSUVANIMATION, m_GrassUVAnimationList);
    DDX_Control(pDX, IDC_GRASSDENSITY, m_GrassDensitySlider);
    DDX_Control(pDX, IDC_GRASSDENSITYEDIT, m_GrassDensityEdit);
    DDX_Control(pDX, IDC_GRASSSPRINGINESS, m_GrassSpringinessSlider);
    DDX_Control(pDX, IDC_GRASSSPRINGINESSEDIT, m_GrassSpringinessEdit);
    DDX_Control(pDX, IDC_GRASSMOTIONRESISTANCE, m_GrassMotionResistanceSlider);
    DDX_Control(pDX, IDC_GRASSMOTIONRESISTANCEEDIT, m_GrassMotionResistanceEdit);
    DDX_Control(pDX, IDC_GRASSWINDRESPONSE, m_GrassWindResponseSlider);
    DDX_Control(pDX, IDC_GRASSWINDRESPONSEEDIT, m_GrassWindResponseEdit);
    DDX_Control(pDX, IDC_GRASSOBJECTRESPONSE, m_GrassObjectResponseSlider);
    DDX_Control(pDX, IDC_GRASSOBJECTRESPONSEEDIT, m_GrassObjectResponseEdit);
    DDX_Control(pDX, IDC_USEGRASS, m_UseGrass);
    DDX_Control(pDX, IDC_GRASSHEIGHT, m_GrassHeightSlider);
    DDX_Control(pDX, IDC_GRASSHEIGHTEDIT, m_GrassHeightEdit);
    DDX_Control(pDX, IDC_ENVIRONMENTMAP, m_EnvironmentMapList);
    DDX_Control(pDX, IDC_AUDIOPRESET, m_AudioPresetList);
}

// Gives the dial callbacks a document they can write to: null without a document and also without
// terrain, so callers need a single test. The result can be passed to CurrentEnvironment even when
// it is null.
CMedDoc* CEnvironmentSettingsDialog::TerrainDocument()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return nullptr;
    return pDoc;
}

// Returns a pointer into the level's own array, not a copy, so writing through it changes the
// level at once and the caller must not free it. A null document is accepted, which lets handlers
// chain this after GetMainFrameDocument and test only the result. A layer outside the array yields
// null.
EnvironmentObjectStruct* CEnvironmentSettingsDialog::CurrentEnvironment(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
        return nullptr;
    const uint32_t currentTerrainLayer = pDoc->m_CurrentTerrainLayer;
    V_ASSERT(currentTerrainLayer != V_TERRAIN_LAYER_INVALID);
    if (currentTerrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        return nullptr;
    return &pDoc->m_LevelSystem.m_EnvironmentObjects[currentTerrainLayer];
}

// Final step of an edit: call it after the level and the live sky objects hold the new value,
// since the views draw from the document. The document must not be null.
void CEnvironmentSettingsDialog::LevelChanged(CMedDoc* pDoc)
{
    pDoc->SetModifiedFlag(TRUE);
    // The last argument is the number 6 dressed as a pointer. A view must compare it as a number
    // and must not dereference it.
    pDoc->UpdateAllViews(nullptr, kEnvironmentViewHint, reinterpret_cast<CObject*>(kEnvironmentViewCode));
}

// Order matters here: attach the controls, set ranges, fill the lists, then set positions and
// selections, because a slider limits a position to its range and a list can only select an item
// it has. If there is no terrain or no valid layer, it leaves before the controls are filled.
BOOL CEnvironmentSettingsDialog::OnInitDialog()
{
    // Must come first: the base class runs the data exchange that attaches the control members.
    // Before it, calls such as SetRange would have no window to act on.
    CDialog::OnInitDialog();
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return FALSE;
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return FALSE;
    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    Level& level = pDoc->m_LevelSystem;

    // The minimum ends at 99 and the maximum starts at 1, so there is always room to keep the
    // maximum at least one above the minimum, as OnHScroll requires. The wind speed sliders follow
    // the same pattern.
    m_MinHumiditySlider.SetRange(0, 99);
    m_MaxHumiditySlider.SetRange(1, 100);
    m_InitialHumiditySlider.SetRange(0, 100);
    m_MinWindSpeedSlider.SetRange(0, 99);
    m_MaxWindSpeedSlider.SetRange(1, 100);
    m_InitialWindSpeedSlider.SetRange(0, 100);
    // Zero at the top matches EnvironmentHeadingFromY, where 0 is the +y direction and 90 is +x.
    m_WindDirectionDial.m_ZeroDirection = V_MFC_CircleSlider::ZERO_TOP;
    m_WindDirectionDial.SetRange(0, 360);
    // The callback is a plain function pointer without a dialog instance, so the handlers given to
    // the dials have to be static members and reach the document by themselves.
    m_WindDirectionDial.m_pfnOnChange = OnWindDirectionChanged;
    m_WindVarianceDial.SetMirror(true);
    m_WindVarianceDial.m_ZeroDirection = V_MFC_CircleSlider::ZERO_TOP;
    m_WindVarianceDial.SetRange(0, 180);
    m_WindVarianceDial.m_pfnOnChange = OnWindVarianceChanged;
    // 200 steps cover an offset fraction of 0 to 1, so one step is 0.005 and position 100 is the
    // middle.
    m_OffsetPercentX.SetRange(0, 200);
    m_OffsetPercentY.SetRange(0, 200);
    m_OffsetPercentZ.SetRange(0, 200);
    m_SkyRotationDial.m_ZeroDirection = V_MFC_CircleSlider::ZERO_TOP;
    m_SkyRotationDial.SetRange(0, 360);
    m_SkyRotationDial.m_pfnOnChange = OnSkyRotationChanged;

    FillPrecipitationTypes();
    FillWindTypes();
    FillEnvironmentMaps();
    FillAudioPresets();

    m_MinHumiditySlider.SetPos(static_cast<int>(level.GetMinHumidity(layer)));
    m_MaxHumiditySlider.SetPos(static_cast<int>(level.GetMaxHumidity(layer)));
    m_InitialHumiditySlider.SetPos(static_cast<int>(level.GetHumidity(layer)));
    m_MinWindSpeedSlider.SetPos(static_cast<int>(level.GetMinWindSpeed(layer)));
    m_MaxWindSpeedSlider.SetPos(static_cast<int>(level.GetMaxWindSpeed(layer)));
    m_InitialWindSpeedSlider.SetPos(static_cast<int>(level.GetWindSpeed(layer)));
    // The level keeps the wind as a vector; the dial needs a heading. OnWindDirectionChanged
    // performs the reverse conversion.
    V_Vector direction;
    level.GetWindDirection(layer, direction);
    m_WindDirectionDial.SetPos(EnvironmentHeadingFromY(direction.x, direction.y));
    m_WindVarianceDial.SetPos(static_cast<int>(level.GetWindVariance(layer)));

    // These go through the selection handlers, so a stored type missing from the table is replaced
    // in the level while the dialog opens. For a known type the handler finds no difference and
    // the document stays unmodified.
    SelectPrecipitationType(level.GetPrecipitationType(layer));
    SelectWindType(level.GetWindType(layer));
    // The box says "disable", the document flag says "show", so the state is inverted here and
    // again in OnDisableClouds.
    m_DisableClouds.SetCheck(pDoc->m_ShowClouds ? BST_UNCHECKED : BST_CHECKED);

    ShowSky(pDoc);
    m_SkyColor.SetColor(pEnvironment->m_SkyColor);
    m_FogOfWarColor.SetColor(pEnvironment->m_FogOfWarColor);
    // The slider runs opposite to the stored value: a value of 0.25 gives position 75. Only the
    // member is set here; UpdateData(FALSE) at the end carries it to the slider.
    m_FogOfWarAlphaPos = static_cast<int32_t>((1.0f - pEnvironment->m_FogOfWarValue) * 100.0f);

    // Can be null, which is why the animation loop tests it before comparing IDs. The other grass
    // values come from the level's getters instead.
    const GrassSettingsStruct* pGrass = level.GetGrassSettings(layer);
    m_GrassDensitySlider.SetRange(static_cast<int>(kGrassDensityMin), static_cast<int>(kGrassDensityMax));
    m_GrassDensitySlider.SetPos(static_cast<int>(level.GetGrassDensity(layer)));
    m_GrassDensityEdit.SetWindowText(EnvironmentIntegerText(static_cast<int>(level.GetGrassDensity(layer))));
    // Pairs each slider with its edit field and stored factor, so the four response settings are
    // set up by one loop. It holds references to the dialog's controls and is used only within
    // this call.
    const struct
    {
        CSliderCtrl& slider;
        CEdit& edit;
        float value;
    } percents[] = {
        {m_GrassSpringinessSlider, m_GrassSpringinessEdit, level.GetGrassSpringiness(layer)},
        {m_GrassMotionResistanceSlider, m_GrassMotionResistanceEdit, level.GetGrassMotionResistance(layer)},
        {m_GrassWindResponseSlider, m_GrassWindResponseEdit, level.GetGrassWindResponse(layer)},
        {m_GrassObjectResponseSlider, m_GrassObjectResponseEdit, level.GetGrassObjectResponse(layer)},
    };
    for (const auto& percent : percents)
    {
        percent.slider.SetRange(kGrassPercentMin, kGrassPercentMax);
        // Adding 0.5 rounds to the nearest percent. Without it a product that lands at 114.99999
        // would be cut to 114 instead of 115.
        const int position = static_cast<int>(percent.value * 100.0f + 0.5f);
        percent.slider.SetPos(position);
        percent.edit.SetWindowText(EnvironmentIntegerText(position));
    }
    m_GrassHeightSlider.SetRange(kGrassPercentMin, kGrassPercentMax);
    const int heightPosition = static_cast<int>(level.GetGrassHeight(layer) * 100.0f + 0.5f);
    m_GrassHeightSlider.SetPos(heightPosition);
    // Height shares the percent slider but is shown as a factor: position 125 reads 1.25.
    // OnKillfocusGrassHeight expects the same form back.
    m_GrassHeightEdit.SetWindowText(EnvironmentDecimalText(heightPosition * 0.01));

    m_GrassUVAnimationList.ResetContent();
    for (uint32_t record = 0; record < pDoc->m_NumEditorGrassUVADatas; ++record)
    {
        const EditorGrassUVAData& uva = pDoc->m_pEditorGrassUVAData[record];
        if (!uva.m_IsValidEntry)
            continue;
        const int item = m_GrassUVAnimationList.AddString(uva.m_Name.GetBuffer());
        // The item position need not equal the record number, since entries that are not valid are
        // skipped, so the record is kept as item data.
        m_GrassUVAnimationList.SetItemData(item, record);
        if (pGrass != nullptr && uva.m_UVAResourceID == pGrass->m_UVAnimationID)
            m_GrassUVAnimationList.SetCurSel(item);
    }
    if (m_GrassUVAnimationList.GetCurSel() == CB_ERR)
    {
        // An animation the table does not offer becomes the new-level one, and the level changed with it.
        m_GrassUVAnimationList.SetCurSel(0);
        // The document is marked modified only when the stored animation really differs, so
        // opening the dialog on a layer that already has the default leaves it untouched.
        if (level.GetGrassUVAnimation(layer) != Level::kDefaultGrassUVAnimation)
        {
            level.SetGrassUVAnimation(layer, Level::kDefaultGrassUVAnimation);
            pDoc->SetModifiedFlag(TRUE);
        }
    }
    m_GrassTint.SetColor(level.GetGrassTint(layer));
    m_UseGrass.SetCheck(level.GetUseGrass(layer) ? BST_CHECKED : BST_UNCHECKED);
    // Grass controls are usable only while the layer has grass; OnUseGrass repeats this whenever
    // the box changes.
    EnableGrassControls(level.GetUseGrass(layer));

    // Sends m_FogOfWarAlphaPos to its slider. The exchange made at the start of this method ran
    // before that member was computed, so a second one is needed.
    UpdateData(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Lists the names of a tool resource table with their enum values as item data, then adds the
// table's invalid name with V_MAX_ULONG. The selection is provisional: if no row equals the
// current value the first item is taken, and SelectType later settles on the right one. If the
// resources are not initialized or the table is not found, the list stays empty.
void CEnvironmentSettingsDialog::FillTypeList(CComboBox& list, const char16_t* table, uint32_t current)
{
    list.ResetContent();
    if (GetMainFrameDocument() == nullptr)
        return;
    V_ASSERT(V_ToolResource::IsInitialized());
    if (!V_ToolResource::IsInitialized())
        return;
    const uint32_t tableIndex = V_ToolResource::GetTableIndex(V_String(table));
    if (tableIndex == V_MAX_ULONG)
        return;
    V_String enumName;
    bool success = V_ToolResource::BeginQuery(tableIndex);
    // Binds the local string as the output for the name column: each FetchRow puts the next row's
    // name into it. It therefore has to outlive the loop.
    success = success && V_ToolResource::BindEnumName(&enumName);
    V_ASSERT(success);
    success = success && V_ToolResource::RewindQuery();
    V_ASSERT(success);
    bool matched = false;
    while (success && V_ToolResource::FetchRow())
    {
        uint32_t rowID = 0;
        // A name without an enum value is left out, since there would be nothing to store in the
        // level for it.
        if (!V_ToolResource::GetEnumValue(tableIndex, enumName, rowID))
            continue;
        const int item = list.AddString(enumName.GetBuffer());
        list.SetItemData(item, rowID);
        if (rowID == current)
        {
            list.SetCurSel(item);
            matched = true;
        }
    }
    if (!matched)
        list.SetCurSel(0);
    V_String invalidName;
    success = V_ToolResource::GetEnumInvalidName(tableIndex, invalidName);
    V_ASSERT(success);
    // SelectType relies on this entry as its fallback, so it is added even when the query above
    // failed, as long as the table can supply the name.
    if (success)
        list.SetItemData(list.AddString(invalidName.GetBuffer()), V_MAX_ULONG);
    // Reached on every path after BeginQuery, failed steps included, because the early returns all
    // come before the query is opened. A new return in between would leave it open.
    V_ToolResource::EndQuery();
}

void CEnvironmentSettingsDialog::FillPrecipitationTypes()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    // Without a document the current value is V_MAX_ULONG; FillTypeList then empties the list and
    // returns.
    const uint32_t current =
        pDoc != nullptr ? pDoc->m_LevelSystem.GetPrecipitationType(pDoc->m_CurrentTerrainLayer) : V_MAX_ULONG;
    FillTypeList(m_PrecipitationTypeList, u"Precipitation", current);
}

void CEnvironmentSettingsDialog::FillWindTypes()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    const uint32_t current = pDoc != nullptr ? pDoc->m_LevelSystem.GetWindType(pDoc->m_CurrentTerrainLayer) : V_MAX_ULONG;
    FillTypeList(m_WindTypeList, u"Wind", current);
}

// The level identifies its map by texture, while the list keeps record numbers, so the match is
// made on the texture. If no record has the level's texture, the list is left with nothing
// selected.
void CEnvironmentSettingsDialog::FillEnvironmentMaps()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    m_EnvironmentMapList.ResetContent();
    if (pDoc == nullptr)
        return;
    const uint32_t current = pDoc->m_LevelSystem.GetEnvironmentMap(pDoc->m_CurrentTerrainLayer);
    for (uint32_t record = 0; record < pDoc->m_NumEditorEnvironmentMapDatas; ++record)
    {
        const EditorEnvironmentMapData& map = pDoc->m_pEditorEnvironmentMapData[record];
        const int item = m_EnvironmentMapList.AddString(map.m_Name.GetBuffer());
        m_EnvironmentMapList.SetItemData(item, record);
        if (map.m_EnvironmentMapTexture == current)
            m_EnvironmentMapList.SetCurSel(item);
    }
}

void CEnvironmentSettingsDialog::FillAudioPresets()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    m_AudioPresetList.ResetContent();
    if (pDoc == nullptr)
        return;
    // "None" is added and selected first, as the default. A matching record found below takes the
    // selection over; a level value that fits no record leaves "None" showing, and the level is
    // not changed by that.
    m_AudioPresetList.SetItemData(m_AudioPresetList.AddString(u"None"), V_MAX_ULONG);
    m_AudioPresetList.SetCurSel(0);
    const uint32_t current = pDoc->m_LevelSystem.GetAudioPreset(pDoc->m_CurrentTerrainLayer);
    for (uint32_t record = 0; record < pDoc->m_NumEditorEnvironmentAudioDatas; ++record)
    {
        const int item = m_AudioPresetList.AddString(pDoc->m_pEditorEnvironmentAudioData[record].m_Name.GetBuffer());
        m_AudioPresetList.SetItemData(item, record);
        // Unlike the environment map, the level keeps the record number itself here, so it is
        // compared directly.
        if (record == current)
            m_AudioPresetList.SetCurSel(item);
    }
}

// Selects the item carrying the given type and then runs the handler that stores it. An unknown
// type falls back to the invalid entry, so the level ends up with V_MAX_ULONG. If that entry is
// absent too, as with an unfilled list, neither the selection nor the level changes.
void CEnvironmentSettingsDialog::SelectType(CComboBox& list, uint32_t type, void (CEnvironmentSettingsDialog::*onChange)())
{
    const auto find = [&list](uint32_t value)
    {
        for (int item = 0; item < list.GetCount(); ++item)
            if (static_cast<uint32_t>(list.GetItemData(item)) == value)
                return item;
        return static_cast<int>(CB_ERR);
    };
    int item = find(type);
    if (item == CB_ERR)
    {
        // A type the table does not know becomes the invalid one.
        V_ASSERT(type != V_MAX_ULONG);
        item = find(V_MAX_ULONG);
        if (item == CB_ERR)
            return;
    }
    // SetCurSel sends no CBN_SELCHANGE message, that comes only from the user's own choice, so the
    // handler is called explicitly afterwards.
    list.SetCurSel(item);
    (this->*onChange)();
}

void CEnvironmentSettingsDialog::SelectPrecipitationType(uint32_t type)
{
    SelectType(m_PrecipitationTypeList, type, &CEnvironmentSettingsDialog::OnSelchangePrecipitationType);
}

void CEnvironmentSettingsDialog::SelectWindType(uint32_t type)
{
    SelectType(m_WindTypeList, type, &CEnvironmentSettingsDialog::OnSelchangeWindType);
}

// Shared by the precipitation and wind lists; the two member pointers name the level's setter and
// getter. Comparing before storing keeps the document unmodified when the same item is chosen
// again or when OnInitDialog merely replays the stored type.
void CEnvironmentSettingsDialog::StoreType(CComboBox& list, void (Level::*store)(uint32_t, uint32_t),
                                           uint32_t (Level::*read)(uint32_t) const)
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    const int item = list.GetCurSel();
    if (pDoc == nullptr || item == CB_ERR)
        return;
    const uint32_t type = static_cast<uint32_t>(list.GetItemData(item));
    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    if ((pDoc->m_LevelSystem.*read)(layer) == type)
        return;
    (pDoc->m_LevelSystem.*store)(layer, type);
    pDoc->SetModifiedFlag(TRUE);
}

void CEnvironmentSettingsDialog::OnSelchangePrecipitationType()
{
    StoreType(m_PrecipitationTypeList, &Level::SetPrecipitationType, &Level::GetPrecipitationType);
}

void CEnvironmentSettingsDialog::OnSelchangeWindType()
{
    StoreType(m_WindTypeList, &Level::SetWindType, &Level::GetWindType);
}

// Takes the value as stored, not the slider position, and limits it to 0 to 1. It marks the
// document modified but leaves the redraw to the caller. A null document or a layer out of range
// is ignored.
void CEnvironmentSettingsDialog::SetFogOfWarAlpha(CMedDoc* pDoc, uint32_t terrainLayer, float alpha)
{
    if (pDoc == nullptr || terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        return;
    pDoc->m_LevelSystem.m_EnvironmentObjects[terrainLayer].m_FogOfWarValue = std::clamp(alpha, 0.0f, 1.0f);
    pDoc->SetModifiedFlag(TRUE);
}

// Runs for each move of an attached slider. First the humidity and wind groups are brought into
// order and all stored, whichever slider moved; then the control ID selects the extra work for
// grass, fog of war and sky offsets. With terrain present, any slider move therefore marks the
// document modified.
void CEnvironmentSettingsDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc != nullptr)
    {
        // The minimum and maximum follow the initial value, and the maximum stays above the minimum.
        const auto tie = [](CSliderCtrl& low, CSliderCtrl& high, CSliderCtrl& initial)
        {
            // The initial value wins. With minimum 40, initial 50 and maximum 60, dragging the
            // minimum to 70 puts it back to 50, while dragging the initial value to 80 lifts the
            // maximum to 80.
            if (initial.GetPos() < low.GetPos())
                low.SetPos(initial.GetPos());
            else if (initial.GetPos() > high.GetPos())
                high.SetPos(initial.GetPos());
            // Covers the case where the limits meet: minimum and initial at 50 and the maximum
            // dragged to 30 first gives maximum 50, then 51. The minimum cannot exceed 99, so the
            // result stays within the maximum's range.
            if (high.GetPos() <= low.GetPos())
                high.SetPos(low.GetPos() + 1);
        };
        tie(m_MinHumiditySlider, m_MaxHumiditySlider, m_InitialHumiditySlider);
        tie(m_MinWindSpeedSlider, m_MaxWindSpeedSlider, m_InitialWindSpeedSlider);

        if (pDoc->m_LevelSystem.DoesTerrainExist())
        {
            const uint32_t layer = pDoc->m_CurrentTerrainLayer;
            Level& level = pDoc->m_LevelSystem;
            V_ASSERT(m_MaxHumiditySlider.GetPos() > m_MinHumiditySlider.GetPos());
            level.SetMinHumidity(layer, static_cast<float>(m_MinHumiditySlider.GetPos()));
            level.SetMaxHumidity(layer, static_cast<float>(m_MaxHumiditySlider.GetPos()));
            level.SetHumidity(layer, static_cast<float>(m_InitialHumiditySlider.GetPos()));
            // The sky dome has its own copy of the current humidity and wind speed, so both are
            // written there as well as to the level. The minimum and maximum go to the level
            // alone.
            pDoc->m_SkyDome.m_Humidity = static_cast<float>(m_InitialHumiditySlider.GetPos());
            const int maxWindSpeed = m_MaxWindSpeedSlider.GetPos();
            const int minWindSpeed = m_MinWindSpeedSlider.GetPos();
            V_ASSERT(maxWindSpeed > minWindSpeed);
            pDoc->m_SkyDome.m_WindSpeed = static_cast<float>(m_InitialWindSpeedSlider.GetPos());
            level.SetMinWindSpeed(layer, static_cast<float>(minWindSpeed));
            level.SetMaxWindSpeed(layer, static_cast<float>(maxWindSpeed));
            level.SetWindSpeed(layer, static_cast<float>(m_InitialWindSpeedSlider.GetPos()));
            pDoc->UpdateEffectWind();
            pDoc->SetModifiedFlag(TRUE);
        }
    }

    // MFC passes no control when the message comes from the window's own scroll bar. The ID is
    // then 0 and the switch is meant to do nothing for it.
    const int control = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    const uint32_t layer = pDoc != nullptr ? pDoc->m_CurrentTerrainLayer : V_TERRAIN_LAYER_INVALID;
    // Captures the document by reference and uses it without a test, so it may be called only
    // inside the null check around the switch. Position 150 is shown as 150 and stored as 1.5.
    const auto grassPercent = [&](CSliderCtrl& slider, CEdit& edit, void (Level::*store)(uint32_t, float))
    {
        const int position = EnvironmentClampSlider(slider, kGrassPercentMin, kGrassPercentMax);
        edit.SetWindowText(EnvironmentIntegerText(position));
        (pDoc->m_LevelSystem.*store)(layer, position * 0.01f);
        RebuildGrass(pDoc);
    };
    const auto offsetPercent = [&](CSliderCtrl& slider, float V_Vector::*axis)
    {
        EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
        const int position = std::clamp(slider.GetPos(), 0, 200);
        if (pEnvironment == nullptr)
            return;
        // Position 50 becomes 0.25. ShowSky multiplies by 200 to get back to a position, so the
        // two factors and the range of 0 to 200 must be changed together.
        pEnvironment->m_SkyBoxOffsetPercent.*axis = position * 0.005f;
        // The complete vector is handed over, so the axes that were not moved keep their values.
        pDoc->m_SkyBox.SetOffsetPercent(pEnvironment->m_SkyBoxOffsetPercent);
    };
    if (pDoc != nullptr)
        switch (control)
        {
        case IDC_GRASSDENSITY:
        {
            const int density = EnvironmentClampSlider(m_GrassDensitySlider, static_cast<int>(kGrassDensityMin),
                                                       static_cast<int>(kGrassDensityMax));
            m_GrassDensityEdit.SetWindowText(EnvironmentIntegerText(density));
            pDoc->m_LevelSystem.SetGrassDensity(layer, static_cast<uint32_t>(density));
            RebuildGrass(pDoc);
            break;
        }
        case IDC_GRASSSPRINGINESS:
            grassPercent(m_GrassSpringinessSlider, m_GrassSpringinessEdit, &Level::SetGrassSpringiness);
            break;
        case IDC_GRASSMOTIONRESISTANCE:
            grassPercent(m_GrassMotionResistanceSlider, m_GrassMotionResistanceEdit, &Level::SetGrassMotionResistance);
            break;
        case IDC_GRASSWINDRESPONSE:
            grassPercent(m_GrassWindResponseSlider, m_GrassWindResponseEdit, &Level::SetGrassWindResponse);
            break;
        case IDC_GRASSOBJECTRESPONSE:
            grassPercent(m_GrassObjectResponseSlider, m_GrassObjectResponseEdit, &Level::SetGrassObjectResponse);
            break;
        case IDC_GRASSHEIGHT:
        {
            const int position = EnvironmentClampSlider(m_GrassHeightSlider, kGrassPercentMin, kGrassPercentMax);
            m_GrassHeightEdit.SetWindowText(EnvironmentDecimalText(position * 0.01));
            pDoc->m_LevelSystem.SetGrassHeight(layer, position * 0.01f);
            RebuildGrass(pDoc);
            break;
        }
        case IDC_FOGOFWARALPHA:
            // Inverse of the conversion in OnInitDialog: position 75 stores 0.25.
            SetFogOfWarAlpha(pDoc, layer, 1.0f - m_FogOfWarAlphaSlider.GetPos() * 0.01f);
            break;
        case IDC_SKYOFFSETPCTX:
            offsetPercent(m_OffsetPercentX, &V_Vector::x);
            break;
        case IDC_SKYOFFSETPCTY:
            offsetPercent(m_OffsetPercentY, &V_Vector::y);
            break;
        case IDC_SKYOFFSETPCTZ:
            offsetPercent(m_OffsetPercentZ, &V_Vector::z);
            break;
        default:
            break;
        }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Turns the dial's heading into a unit vector in the ground plane. At position 90 the angle is 270
// degrees, so -sin gives 1 and cos gives 0: the vector is +x, which EnvironmentHeadingFromY reads
// back as 90.
void CEnvironmentSettingsDialog::OnWindDirectionChanged(V_MFC_CircleSlider* pSlider)
{
    CMedDoc* pDoc = TerrainDocument();
    if (pDoc == nullptr || pSlider == nullptr)
        return;
    const float angle = static_cast<float>(360 - pSlider->GetPos()) * kEnvironmentRadians;
    const V_Vector direction(-V_Trig::Sin(angle), V_Trig::Cos(angle), 0.0f);
    pDoc->m_LevelSystem.SetWindDirection(pDoc->m_CurrentTerrainLayer, direction, direction);
    pDoc->m_SkyDome.m_WindDirection = direction;
    LevelChanged(pDoc);
    // The effects take the wind from the document separately, so they are updated here just as
    // after a change of wind speed.
    pDoc->UpdateEffectWind();
}

// The dial covers 0 to 180 and the level stores that number unchanged as a float, so no radian
// conversion takes place.
void CEnvironmentSettingsDialog::OnWindVarianceChanged(V_MFC_CircleSlider* pSlider)
{
    CMedDoc* pDoc = TerrainDocument();
    if (pDoc == nullptr || pSlider == nullptr)
        return;
    pDoc->m_LevelSystem.SetWindVariance(pDoc->m_CurrentTerrainLayer, static_cast<float>(pSlider->GetPos()));
    LevelChanged(pDoc);
}

// A null document passes through CurrentEnvironment, so the one test on the record also protects
// the later uses of the document.
void CEnvironmentSettingsDialog::OnSkyRotationChanged(V_MFC_CircleSlider* pSlider)
{
    CMedDoc* pDoc = TerrainDocument();
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr || pSlider == nullptr)
        return;
    V_Quat rotation;
    // The turn is about the vertical z axis only. ShowSky recovers the dial position from where
    // this rotation takes the x axis, which works because no other axis is involved.
    rotation.SetAxisAngle(V_Vector(0.0f, 0.0f, 1.0f), static_cast<float>(pSlider->GetPos()) * kEnvironmentRadians);
    pEnvironment->m_SkyBoxRotation = rotation;
    // The live sky box gets the same rotation as the level record; writing only the record would
    // leave the displayed box as it was.
    pDoc->m_SkyBox.m_Rotation = rotation;
    LevelChanged(pDoc);
}

// Acts on the terrain manager's cloud display rather than on the layer's environment record, and
// does not itself mark the document modified.
void CEnvironmentSettingsDialog::OnDisableClouds()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc != nullptr)
        pDoc->m_TerrainManager.SetCloudsVisible(m_DisableClouds.GetCheck() != BST_CHECKED);
}

// Brings the sky controls in line with the layer's mode. Wrap fields serve both modes and show the
// values of the active one, while the offset, scale and rotation values belong to the sky box and
// are refreshed only in that mode. The list is rebuilt each time, because boxes and domes come
// from separate tables.
void CEnvironmentSettingsDialog::ShowSky(CMedDoc* pDoc)
{
    const EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    const bool skyBox = pEnvironment->m_UseSkyBox != 0;
    m_UseSkyBox.SetCheck(skyBox ? BST_CHECKED : BST_UNCHECKED);
    m_UseSkyDome.SetCheck(skyBox ? BST_UNCHECKED : BST_CHECKED);
    for (CWnd* pControl : std::initializer_list<CWnd*>{&m_OffsetU, &m_OffsetV, &m_ScaleX, &m_ScaleY, &m_ScaleZ,
                                                         &m_SkyRotationDial})
        pControl->EnableWindow(skyBox ? TRUE : FALSE);
    m_WrapU.SetWindowText(EnvironmentDecimalText(skyBox ? pEnvironment->m_SkyBoxWrapU : pEnvironment->m_SkyDomeWrapU));
    m_WrapV.SetWindowText(EnvironmentDecimalText(skyBox ? pEnvironment->m_SkyBoxWrapV : pEnvironment->m_SkyDomeWrapV));
    if (skyBox)
    {
        m_OffsetU.SetWindowText(EnvironmentDecimalText(pEnvironment->m_SkyBoxOffsetU));
        m_OffsetV.SetWindowText(EnvironmentDecimalText(pEnvironment->m_SkyBoxOffsetV));
        m_OffsetPercentX.SetPos(static_cast<int>(pEnvironment->m_SkyBoxOffsetPercent.x * 200.0f));
        m_OffsetPercentY.SetPos(static_cast<int>(pEnvironment->m_SkyBoxOffsetPercent.y * 200.0f));
        m_OffsetPercentZ.SetPos(static_cast<int>(pEnvironment->m_SkyBoxOffsetPercent.z * 200.0f));
        m_ScaleX.SetWindowText(EnvironmentDecimalText(pEnvironment->m_SkyBoxScale.x));
        m_ScaleY.SetWindowText(EnvironmentDecimalText(pEnvironment->m_SkyBoxScale.y));
        m_ScaleZ.SetWindowText(EnvironmentDecimalText(pEnvironment->m_SkyBoxScale.z));
        V_Vector xAxis(1.0f, 0.0f, 0.0f);
        pEnvironment->m_SkyBoxRotation.RotateVector(xAxis);
        // The heading of the turned x axis, from +x toward +y.
        m_SkyRotationDial.SetPos(EnvironmentHeadingFromY(xAxis.y, xAxis.x));
    }
    V_ASSERT(pDoc->m_LevelSystem.m_EnvironmentObjects[pDoc->m_CurrentTerrainLayer].m_SkyID != V_MAX_ULONG);

    m_SkyList.ResetContent();
    // Generic because the two tables have different record types; both offer a validity flag and a
    // name. A null table adds nothing. The item data is the record number in the table of the
    // active mode, which is exactly what m_SkyID means.
    const auto fill = [this, pEnvironment](const auto* pRecords, uint32_t count)
    {
        for (uint32_t record = 0; pRecords != nullptr && record < count; ++record)
        {
            if (!pRecords[record].m_IsValidEntry)
                continue;
            const int item = m_SkyList.AddString(pRecords[record].m_Name.GetBuffer());
            m_SkyList.SetItemData(item, record);
            if (record == pEnvironment->m_SkyID)
                m_SkyList.SetCurSel(item);
        }
    };
    if (skyBox)
        fill(pDoc->m_pEditorSkyBoxData, pDoc->m_NumEditorSkyBoxDatas);
    else
        fill(pDoc->m_pEditorSkyDomeData, pDoc->m_NumEditorSkyDomeDatas);
}

// The sky ID is an index into the box table or the dome table depending on the mode, so mode and
// ID must change together; keeping the old ID would point at an unrelated record. The first valid
// record of the new table is used. If it has none, the layer keeps its mode and sky.
void CEnvironmentSettingsDialog::SwitchSkyMode(bool skyBox)
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    const uint32_t firstValidIndex = pDoc->FirstValidSkyRecord(skyBox);
    V_ASSERT(firstValidIndex != V_MAX_ULONG);
    if (firstValidIndex == V_MAX_ULONG)
        return;
    pEnvironment->m_UseSkyBox = skyBox ? 1 : 0;
    pEnvironment->m_SkyID = firstValidIndex;
    // Applied before the controls and views are refreshed, so both see the new sky in place.
    pDoc->ApplyEnvironmentSky();
    ShowSky(pDoc);
    LevelChanged(pDoc);
}

void CEnvironmentSettingsDialog::OnUseSkyBox()
{
    SwitchSkyMode(true);
}

void CEnvironmentSettingsDialog::OnUseSkyDome()
{
    SwitchSkyMode(false);
}

// Item data holds the record number, so it can be stored as the sky ID without a search. The mode
// is unchanged, since the list holds only records of the active table.
void CEnvironmentSettingsDialog::OnSelchangeSky()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    const int item = m_SkyList.GetCurSel();
    if (pEnvironment == nullptr || item == CB_ERR)
        return;
    pEnvironment->m_SkyID = static_cast<uint32_t>(m_SkyList.GetItemData(item));
    pDoc->ApplyEnvironmentSky();
    LevelChanged(pDoc);
}

// Besides the usual view notification, this handler also asks the main frame's view for a redraw
// of its own.
void CEnvironmentSettingsDialog::OnSkyColor()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    pEnvironment->m_SkyColor = m_SkyColor.GetColor();
    pDoc->ApplyEnvironmentSky();
    LevelChanged(pDoc);
    RedrawMainFrameView();
}

// Reads a number and writes it back in the common format, so the field shows how the entry was
// understood; an empty field counts as 0 and then displays it. Only the text is limited to five
// decimals: 0.1234567 is returned at float precision.
float CEnvironmentSettingsDialog::ReadSkyEdit(CFloatEdit& edit)
{
    const CString text = EnvironmentWindowText(edit);
    const float value = text.IsEmpty() ? 0.0f : static_cast<float>(V_wcstod(text.GetString(), nullptr));
    edit.SetWindowText(EnvironmentDecimalText(value));
    return value;
}

// Writes one float member of the environment record, chosen by the caller through a member
// pointer. The record is checked before the field is read, so without a layer the typed text stays
// as it is. There is no comparison with the old value: leaving the field is enough to apply and
// mark the document.
void CEnvironmentSettingsDialog::StoreSkyEdit(CFloatEdit& edit, float EnvironmentObjectStruct::*field)
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    pEnvironment->*field = ReadSkyEdit(edit);
    pDoc->ApplyEnvironmentSky();
    LevelChanged(pDoc);
}

// One field stands for two settings, so the mode is looked up at the moment the focus leaves and
// decides which member receives the value. ShowSky makes the same choice when it fills the field.
void CEnvironmentSettingsDialog::OnKillfocusWrapU()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    const EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment != nullptr)
        StoreSkyEdit(m_WrapU, pEnvironment->m_UseSkyBox ? &EnvironmentObjectStruct::m_SkyBoxWrapU
                                                        : &EnvironmentObjectStruct::m_SkyDomeWrapU);
}

void CEnvironmentSettingsDialog::OnKillfocusWrapV()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    const EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment != nullptr)
        StoreSkyEdit(m_WrapV, pEnvironment->m_UseSkyBox ? &EnvironmentObjectStruct::m_SkyBoxWrapV
                                                        : &EnvironmentObjectStruct::m_SkyDomeWrapV);
}

// Offsets exist for the sky box alone, so no choice by mode is needed; ShowSky disables these
// fields in dome mode.
void CEnvironmentSettingsDialog::OnKillfocusOffsetU()
{
    StoreSkyEdit(m_OffsetU, &EnvironmentObjectStruct::m_SkyBoxOffsetU);
}

void CEnvironmentSettingsDialog::OnKillfocusOffsetV()
{
    StoreSkyEdit(m_OffsetV, &EnvironmentObjectStruct::m_SkyBoxOffsetV);
}

// Works on one axis of a vector, which is why it does not use StoreSkyEdit. Entries of 0 or -3 are
// stored as 0.01, an entry of 2 stays 2.
void CEnvironmentSettingsDialog::StoreSkyScale(CFloatEdit& edit, float V_Vector::*axis)
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    const float value = ReadSkyEdit(edit);
    // A sky box with no size would vanish: the smallest scale is kept instead.
    pEnvironment->m_SkyBoxScale.*axis = value > kEnvironmentMinSkyScale ? value : kEnvironmentMinSkyScale;
    // The whole scale is copied straight to the live box, so ApplyEnvironmentSky is not called for
    // this change.
    pDoc->m_SkyBox.m_Scale = pEnvironment->m_SkyBoxScale;
    LevelChanged(pDoc);
}

void CEnvironmentSettingsDialog::OnKillfocusScaleX()
{
    StoreSkyScale(m_ScaleX, &V_Vector::x);
}

void CEnvironmentSettingsDialog::OnKillfocusScaleY()
{
    StoreSkyScale(m_ScaleY, &V_Vector::y);
}

void CEnvironmentSettingsDialog::OnKillfocusScaleZ()
{
    StoreSkyScale(m_ScaleZ, &V_Vector::z);
}

void CEnvironmentSettingsDialog::OnFogOfWarColor()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    V_Color color = m_FogOfWarColor.GetColor();
    // The alpha of the chosen colour is replaced by a fixed one. How strongly the fog covers is
    // kept separately in m_FogOfWarValue and set with the slider.
    color.SetAlpha(Editor_TerrainManager::kFogOfWarAlpha);
    pEnvironment->m_FogOfWarColor = color;
    LevelChanged(pDoc);
}

void CEnvironmentSettingsDialog::OnDefaultFogOfWar()
{
    const V_Color color = Editor_TerrainManager::DefaultFogOfWarColor();
    m_FogOfWarColor.SetColor(color);
    // Member and slider are set together, so a later data exchange does not bring back the old
    // position. Position 70 is stored below as about 0.3.
    m_FogOfWarAlphaPos = 70;
    m_FogOfWarAlphaSlider.SetPos(m_FogOfWarAlphaPos);
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    EnvironmentObjectStruct* pEnvironment = CurrentEnvironment(pDoc);
    if (pEnvironment == nullptr)
        return;
    pEnvironment->m_FogOfWarColor = color;
    SetFogOfWarAlpha(pDoc, pDoc->m_CurrentTerrainLayer, 1.0f - m_FogOfWarAlphaPos * 0.01f);
    LevelChanged(pDoc);
}

// Used after each grass setting is stored: StartGrass has to come before the notification, so the
// redraw finds the grass built with the new values. The document must not be null.
void CEnvironmentSettingsDialog::RebuildGrass(CMedDoc* pDoc)
{
    pDoc->StartGrass();
    LevelChanged(pDoc);
}

// Covers the controls that depend on grass being on. The m_UseGrass box is left out on purpose,
// otherwise grass could not be switched on again.
void CEnvironmentSettingsDialog::EnableGrassControls(bool enable)
{
    for (CWnd* pControl : std::initializer_list<CWnd*>{
             &m_GrassUVAnimationList, &m_GrassDensitySlider, &m_GrassDensityEdit, &m_GrassSpringinessSlider,
             &m_GrassSpringinessEdit, &m_GrassMotionResistanceSlider, &m_GrassMotionResistanceEdit,
             &m_GrassWindResponseSlider, &m_GrassWindResponseEdit, &m_GrassObjectResponseSlider,
             &m_GrassObjectResponseEdit, &m_GrassHeightSlider, &m_GrassHeightEdit, &m_GrassTint})
        pControl->EnableWindow(enable ? TRUE : FALSE);
}

void CEnvironmentSettingsDialog::OnUseGrass()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    const bool use = m_UseGrass.GetCheck() == BST_CHECKED;
    // Done before the document test, so the controls follow the box even when there is no document
    // to store into.
    EnableGrassControls(use);
    if (pDoc == nullptr)
        return;
    pDoc->m_LevelSystem.SetUseGrass(pDoc->m_CurrentTerrainLayer, use);
    RebuildGrass(pDoc);
}

void CEnvironmentSettingsDialog::OnGrassTint()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    pDoc->m_LevelSystem.SetGrassTint(pDoc->m_CurrentTerrainLayer, m_GrassTint.GetColor());
    RebuildGrass(pDoc);
}

// Goes from item to record to resource ID, because the level stores the ID and OnInitDialog
// compares against it. A record number beyond the table is ignored before it is used as an index.
void CEnvironmentSettingsDialog::OnSelchangeGrassUVAnimation()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    const int item = m_GrassUVAnimationList.GetCurSel();
    if (pDoc == nullptr || item == CB_ERR)
        return;
    const uint32_t record = static_cast<uint32_t>(m_GrassUVAnimationList.GetItemData(item));
    if (record >= pDoc->m_NumEditorGrassUVADatas)
        return;
    pDoc->m_LevelSystem.SetGrassUVAnimation(pDoc->m_CurrentTerrainLayer,
                                            pDoc->m_pEditorGrassUVAData[record].m_UVAResourceID);
    RebuildGrass(pDoc);
}

// Typed counterpart of the density slider. An empty field counts as the minimum of 2, and an entry
// of 12 becomes 8. Slider and field are both rewritten with the accepted number, so they agree
// afterwards.
void CEnvironmentSettingsDialog::OnKillfocusGrassDensity()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    const CString text = EnvironmentWindowText(m_GrassDensityEdit);
    const uint32_t density =
        text.IsEmpty() ? kGrassDensityMin
                       : std::clamp(V_wcstoul(text.GetString(), nullptr, 10), kGrassDensityMin, kGrassDensityMax);
    m_GrassDensitySlider.SetPos(static_cast<int>(density));
    m_GrassDensityEdit.SetWindowText(EnvironmentIntegerText(static_cast<int>(density)));
    // The level is given the position read back from the slider, so the range set in OnInitDialog
    // has a say in the stored value too.
    pDoc->m_LevelSystem.SetGrassDensity(pDoc->m_CurrentTerrainLayer,
                                        static_cast<uint32_t>(m_GrassDensitySlider.GetPos()));
    RebuildGrass(pDoc);
}

// Typed counterpart of the grassPercent step in OnHScroll, with the level's setter passed in. An
// entry of 250 becomes 200 and is stored as 2.0; an empty field becomes 50 and is stored as 0.5.
void CEnvironmentSettingsDialog::StoreGrassPercent(CSliderCtrl& slider, CEdit& edit,
                                                   void (Level::*store)(uint32_t, float))
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    const CString text = EnvironmentWindowText(edit);
    // Read unsigned, so that a negative entry comes out at the top of the range.
    const uint32_t percent =
        text.IsEmpty() ? kGrassPercentMin
                       : std::clamp(V_wcstoul(text.GetString(), nullptr, 10), static_cast<uint32_t>(kGrassPercentMin),
                                    static_cast<uint32_t>(kGrassPercentMax));
    slider.SetPos(static_cast<int>(percent));
    edit.SetWindowText(EnvironmentIntegerText(static_cast<int>(percent)));
    (pDoc->m_LevelSystem.*store)(pDoc->m_CurrentTerrainLayer, slider.GetPos() * 0.01f);
    RebuildGrass(pDoc);
}

void CEnvironmentSettingsDialog::OnKillfocusGrassSpringiness()
{
    StoreGrassPercent(m_GrassSpringinessSlider, m_GrassSpringinessEdit, &Level::SetGrassSpringiness);
}

void CEnvironmentSettingsDialog::OnKillfocusGrassMotionResistance()
{
    StoreGrassPercent(m_GrassMotionResistanceSlider, m_GrassMotionResistanceEdit, &Level::SetGrassMotionResistance);
}

void CEnvironmentSettingsDialog::OnKillfocusGrassWindResponse()
{
    StoreGrassPercent(m_GrassWindResponseSlider, m_GrassWindResponseEdit, &Level::SetGrassWindResponse);
}

void CEnvironmentSettingsDialog::OnKillfocusGrassObjectResponse()
{
    StoreGrassPercent(m_GrassObjectResponseSlider, m_GrassObjectResponseEdit, &Level::SetGrassObjectResponse);
}

void CEnvironmentSettingsDialog::OnKillfocusGrassHeight()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    const CString text = EnvironmentWindowText(m_GrassHeightEdit);
    const double entered = text.IsEmpty() ? 0.0 : V_wcstod(text.GetString(), nullptr) * 100.0;
    // Limited as a signed double, so a negative height ends at the lower limit, 0.5, in contrast
    // to the percent fields. An empty field ends there as well.
    const double value = std::clamp(entered, static_cast<double>(kGrassPercentMin),
                                    static_cast<double>(kGrassPercentMax));
    m_GrassHeightSlider.SetPos(static_cast<int>(value));
    m_GrassHeightEdit.SetWindowText(EnvironmentDecimalText(value * 0.01));
    pDoc->m_LevelSystem.SetGrassHeight(pDoc->m_CurrentTerrainLayer, m_GrassHeightSlider.GetPos() * 0.01f);
    RebuildGrass(pDoc);
}

// Stores the texture of the chosen record, the same value FillEnvironmentMaps looks for when the
// dialog opens next.
void CEnvironmentSettingsDialog::OnSelchangeEnvironmentMap()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    const int item = m_EnvironmentMapList.GetCurSel();
    if (pDoc == nullptr || item == CB_ERR)
        return;
    const uint32_t record = static_cast<uint32_t>(m_EnvironmentMapList.GetItemData(item));
    if (record >= pDoc->m_NumEditorEnvironmentMapDatas)
        return;
    pDoc->m_LevelSystem.SetEnvironmentMap(pDoc->m_CurrentTerrainLayer,
                                          pDoc->m_pEditorEnvironmentMapData[record].m_EnvironmentMapTexture);
    LevelChanged(pDoc);
}

void CEnvironmentSettingsDialog::OnSelchangeAudioPreset()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    V_ASSERT(pDoc);
    const int item = m_AudioPresetList.GetCurSel();
    if (pDoc == nullptr || item == CB_ERR)
        return;
    const uint32_t preset = static_cast<uint32_t>(m_AudioPresetList.GetItemData(item));
    // V_MAX_ULONG lies beyond the table but is let through, since it is the item data of "None"
    // and means that the layer has no preset. Other numbers outside the table are dropped.
    if (preset >= pDoc->m_NumEditorEnvironmentAudioDatas && preset != V_MAX_ULONG)
        return;
    pDoc->m_LevelSystem.SetAudioPreset(pDoc->m_CurrentTerrainLayer, preset);
    LevelChanged(pDoc);
}
