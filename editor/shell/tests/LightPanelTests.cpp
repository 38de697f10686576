// The Lights mode's panel on the running editor: the point-light list and its controls, deleting from it, the
// 3D view's delete code, the terrain layers and the global light's edits.

#include "EditorShellFixture.h"
#include "PanelControls.h"

#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/LightView.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/shell/RasterView.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>
#include <string>
#include <vector>

using namespace ShellDialog;

namespace
{
class LightPanelTest : public EditorNewLevelTest
{
protected:
    // The editor on a new level in the Lights mode.
    void StartLights(bool bottomLayer = false)
    {
        m_pDoc = StartOnLevel(bottomLayer);
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_LIGHTING);
        m_pPanel = dynamic_cast<CLightView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    // Three lights of the top layer, listed by the panel as the Place Light command tells it.
    void PlaceThreeLights()
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(Lights().CreatePointLight(m_pDoc->TakeNextGUID(), V_TERRAIN_LAYER_TOP), nullptr);
        Tell(LIGHT_CODE_PLACED);
        ASSERT_EQ(m_pPanel->m_PointLightList.GetCount(), 3);
    }

    Editor_LightManager& Lights() { return m_pDoc->m_LightManager; }
    void Tell(uintptr_t code) { m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(code)); }

    void SelectEntries(std::vector<int> entries)
    {
        SelectListEntries(*m_pPanel, m_pPanel->m_PointLightList, IDC_LIGHT_POINTLIGHTS, entries);
    }

    Editor_Light* LightOfEntry(int entry)
    {
        return static_cast<Editor_Light*>(
            Lights().FindItem(static_cast<uint32_t>(m_pPanel->m_PointLightList.GetItemData(entry))));
    }

    // The swatch, the five trackbars and AutoSize, each enabled or not.
    std::vector<bool> PointLightControlsEnabled()
    {
        std::vector<bool> enabled;
        for (UINT id : {IDC_LIGHT_DIFFUSECOLOR, IDC_LIGHT_INTENSITY, IDC_LIGHT_RADIUS, IDC_LIGHT_CONSTANT,
                        IDC_LIGHT_LINEAR, IDC_LIGHT_QUADRATIC, IDC_LIGHT_AUTOSIZE})
            enabled.push_back(m_pPanel->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE);
        return enabled;
    }

    // Moves a trackbar as a drag does: the new position, then the panel's scroll message.
    void Drag(CSliderCtrl& slider, int position, UINT message = WM_HSCROLL)
    {
        slider.SetPos(position);
        m_pPanel->SendMessage(message, MAKEWPARAM(TB_THUMBPOSITION, position),
                              reinterpret_cast<LPARAM>(slider.m_hWnd));
    }

    // Types into an edit and leaves it.
    void Enter(UINT id, const char16_t* text)
    {
        m_pPanel->SetDlgItemText(static_cast<int>(id), text);
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                              reinterpret_cast<LPARAM>(m_pPanel->GetDlgItem(static_cast<int>(id))->m_hWnd));
    }

    std::vector<std::u16string> Entries(CListBox& list)
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CString text;
            list.GetText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }

    CMedDoc* m_pDoc = nullptr;
    CLightView* m_pPanel = nullptr;
};

const std::vector<bool> kAllEnabled(7, true);
const std::vector<bool> kAllDisabled(7, false);
} // namespace

// The seven point-light controls work on exactly one selected light: two disable them, one again enables them and
// shows its key frame. A trackbar then edits the light directly, as a change the level must save.
TEST_F(LightPanelTest, TwoSelectedLightsDisableThePointLightControls)
{
    StartLights();
    PlaceThreeLights();
    EXPECT_EQ(PointLightControlsEnabled(), kAllDisabled);
    Editor_Light* pLight = LightOfEntry(1);
    Editor_LightKeyFrame* pKeyFrame = pLight->GetNearestKeyFrame(0.0f);
    pKeyFrame->m_LinearAttenuation = 0.015f;
    pKeyFrame->m_Radius = 9.99f;

    SelectEntries({0, 1});
    EXPECT_EQ(PointLightControlsEnabled(), kAllDisabled);
    EXPECT_EQ(Lights().GetSelectedItems().GetSize(), 2u);

    SelectEntries({1});
    EXPECT_EQ(PointLightControlsEnabled(), kAllEnabled);
    ASSERT_EQ(Lights().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Lights().GetSelectedItems().GetHeadNode()->element, pLight);
    EXPECT_EQ(m_pPanel->m_LinearSlider.GetPos(), 1);
    EXPECT_EQ(m_pPanel->m_RadiusSlider.GetPos(), 99);

    m_pDoc->SetModifiedFlag(FALSE);
    Drag(m_pPanel->m_LinearSlider, 250);
    EXPECT_FLOAT_EQ(pKeyFrame->m_LinearAttenuation, 2.5f);
    EXPECT_TRUE(m_pDoc->IsModified());
    const V_Light* pEngineLight = V_LightManager::GetLight(pLight->GetActualLight());
    ASSERT_NE(pEngineLight, nullptr);
    EXPECT_FLOAT_EQ(pEngineLight->m_Attenuation1, 2.5f);

    // AutoSize: linear 2.5 falls to a tenth at 4; the trackbar shows ten times the whole radius.
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_AUTOSIZE, BN_CLICKED), 0);
    EXPECT_NEAR(pKeyFrame->m_Radius, 4.0f, 0.01f);
    EXPECT_EQ(m_pPanel->m_RadiusSlider.GetPos(), static_cast<int>(pKeyFrame->m_Radius) * 10);

    // A selection made in the 3D view reaches the list.
    Lights().ClearSelection();
    Lights().SelectItem(LightOfEntry(0));
    Lights().SelectItem(LightOfEntry(2));
    Tell(LIGHT_CODE_SELECTION);
    EXPECT_EQ(m_pPanel->m_PointLightList.GetSelCount(), 2);
    EXPECT_EQ(PointLightControlsEnabled(), kAllDisabled);
}

// Delete in the list deletes every selected light in one history step, which one Undo takes back whole.
TEST_F(LightPanelTest, DeleteWithThreeSelectedEntriesIsOneUndoStep)
{
    StartLights();
    PlaceThreeLights();
    const std::vector<std::u16string> names = Entries(m_pPanel->m_PointLightList);
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    SelectEntries({0, 1, 2});

    m_pPanel->m_PointLightList.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Lights().GetNumItems(), 0u);
    EXPECT_EQ(m_pPanel->m_PointLightList.GetCount(), 0);
    ASSERT_NE(m_pDoc->GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode()->prev, pBefore);

    m_pDoc->Undo();
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(Lights().GetNumItems(), 3u);
    EXPECT_EQ(Entries(m_pPanel->m_PointLightList), names);
}

// The 3D view's Delete code deletes the list's selection; without one it does nothing at all, not even a redraw.
TEST_F(LightPanelTest, TheViewsDeleteCodeWithoutASelectionDoesNothing)
{
    StartLights();
    PlaceThreeLights();
    CRasterView* pView = m_pDoc->m_pRasterView;
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    pView->m_bRedraw = false;
    Tell(LIGHT_CODE_DELETE_SELECTED);
    EXPECT_FALSE(pView->m_bRedraw);
    EXPECT_EQ(Lights().GetNumItems(), 3u);
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);

    SelectEntries({2});
    Tell(LIGHT_CODE_DELETE_SELECTED);
    EXPECT_EQ(Lights().GetNumItems(), 2u);
    EXPECT_EQ(m_pPanel->m_PointLightList.GetCount(), 2);
    EXPECT_TRUE(pView->m_bRedraw);
}

// The layer list names the layers the level has; choosing the other one switches the edited layer and shows its
// global light.
TEST_F(LightPanelTest, BottomLayerSwitchesTheEditedLayer)
{
    StartLights(true);
    EXPECT_EQ(Entries(m_pPanel->m_TerrainLayerList), (std::vector<std::u16string>{u"Bottom Layer", u"Top Layer"}));
    Editor_GlobalLight* pBottom = Lights().GetGlobalLight(V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pBottom, nullptr);
    pBottom->SetRimIntensity(0.25f);
    ASSERT_EQ(m_pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_TOP);

    CListBox& layers = m_pPanel->m_TerrainLayerList;
    layers.SetCurSel(layers.FindStringExact(-1, u"Bottom Layer"));
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_TERRAINLAYERS, LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(layers.m_hWnd));
    EXPECT_EQ(m_pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_RIMINTENSITY), CString(u"0.25"));
}

TEST_F(LightPanelTest, ALevelWithoutBottomTerrainListsOnlyTheTopLayer)
{
    StartLights();
    EXPECT_EQ(Entries(m_pPanel->m_TerrainLayerList), (std::vector<std::u16string>{u"Top Layer"}));
    EXPECT_EQ(m_pPanel->m_TerrainLayerList.GetCurSel(), 0);
}

// The global light's edits change it at once and mark the level modified: intensities held within 0..1 and shown
// again, the ambient intensity as typed, the pitch keeping the heading.
TEST_F(LightPanelTest, GlobalLightEditsApplyAtOnce)
{
    StartLights();
    Editor_GlobalLight& light = *Lights().GetGlobalLight(V_TERRAIN_LAYER_TOP);
    m_pDoc->SetModifiedFlag(FALSE);
    Enter(IDC_LIGHT_SUNINTENSITY, u"1.7");
    EXPECT_EQ(light.GetSunIntensity(), 1.0f);
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_SUNINTENSITY), CString(u"1.0"));
    EXPECT_TRUE(m_pDoc->IsModified());
    Enter(IDC_LIGHT_AMBIENTINTENSITY, u"-3");
    EXPECT_EQ(light.m_Intensity, -3.0f);
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_AMBIENTINTENSITY), CString(u"-3.0"));
    Enter(IDC_LIGHT_SHADOWALPHA, u"");
    EXPECT_EQ(light.m_ExtraColor.GetAlpha(), 0u);

    const int heading = m_pPanel->m_HeadingSlider.GetPos();
    Drag(m_pPanel->m_PitchSlider, 30, WM_VSCROLL);
    EXPECT_NEAR(m_pPanel->m_PitchSlider.GetPos(), 30, 1);
    EXPECT_NEAR(m_pPanel->m_HeadingSlider.GetPos(), heading, 1);
    V_String shown;
    shown.SetLong(m_pPanel->m_PitchSlider.GetPos());
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_PITCHVALUE), CString(shown.GetBuffer()));

    // The heading dial turns the sun about the vertical and keeps its pitch.
    const int pitch = m_pPanel->m_PitchSlider.GetPos();
    V_MFC_CircleSlider& dial = m_pPanel->m_HeadingSlider;
    dial.SetPosFromPoint(dial.GetKnobPoint(100));
    // A small dial: a pixel is a few degrees.
    EXPECT_NEAR(dial.GetPos(), 100, 3);
    EXPECT_NEAR(m_pPanel->m_PitchSlider.GetPos(), pitch, 1);
    const V_Vector sunlight = light.GetSunDirection();
    EXPECT_NEAR(std::atan2(sunlight.y, sunlight.x) * 57.29578f, static_cast<float>(dial.GetPos()), 1.0f);

    // The shadow length edit is held within 0..10 and moves its trackbar; the light keeps its noon height.
    const float noonHeight = light.m_NoonSunHeight;
    Enter(IDC_LIGHT_SHADOWLENGTHVALUE, u"-1");
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_SHADOWLENGTHVALUE), CString(u"10"));
    EXPECT_EQ(m_pPanel->m_ShadowLengthSlider.GetPos(), 10);
    EXPECT_EQ(light.m_NoonSunHeight, noonHeight);
}

// Reset settings puts the chosen layer's day, ambient, sun and rim back to a fresh layer's values (a sun of one
// white key frame), shows them, and leaves the level to be saved.
TEST_F(LightPanelTest, ResetSettingsGivesTheLayerAFreshDaylight)
{
    StartLights();
    Editor_GlobalLight& light = *Lights().GetGlobalLight(V_TERRAIN_LAYER_TOP);
    Editor_GlobalLight fresh;
    fresh.Init();
    light.m_DayDuration = 120.0f;
    light.SetInitialTime(0.9f, false);
    light.SetDawnTime(0.1f);
    light.SetDuskTime(0.95f);
    light.m_NoonSunHeight = 0.4f;
    light.m_TimeOfDayFlag = 1;
    light.SetIntensity(-2.0f);
    light.SetColor(V_Color(0xFF102030u));
    light.GetSun()->AddKeyFrame(0.5f, V_COLOR_RED, V_COLOR_RED);
    light.SetSunColor(V_Color(0xFF00FF00u));
    light.SetSunIntensity(0.2f);
    light.SetRimColor(V_Color(0xFF0000FFu));
    light.SetRimIntensity(0.3f);
    m_pDoc->SetModifiedFlag(FALSE);

    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_RESETSETTINGS, BN_CLICKED),
                          reinterpret_cast<LPARAM>(m_pPanel->GetDlgItem(IDC_LIGHT_RESETSETTINGS)->m_hWnd));
    EXPECT_EQ(light.m_DayDuration, 3600.0f);
    EXPECT_EQ(light.m_InitialTime, 0.5f);
    EXPECT_EQ(light.m_DawnTime, 0.25f);
    EXPECT_EQ(light.m_DuskTime, 0.75f);
    EXPECT_EQ(light.m_NoonSunHeight, 1.0f);
    EXPECT_EQ(light.m_TimeOfDayFlag, 0);
    EXPECT_EQ(light.m_Intensity, 1.0f);
    EXPECT_EQ(light.m_Color.GetPacked(), fresh.m_Color.GetPacked());
    EXPECT_EQ(light.m_RimColor.GetPacked(), fresh.m_RimColor.GetPacked());
    EXPECT_EQ(light.m_RimIntensity, 1.0f);
    EXPECT_EQ(light.GetSunColor().GetPacked(), V_Color(V_COLOR_WHITE).GetPacked());
    EXPECT_EQ(light.GetSunIntensity(), 1.0f);
    ASSERT_EQ(light.GetSun()->GetKeyFrameList().GetSize(), 1u);
    EXPECT_EQ(light.GetSun()->GetKeyFrameList().GetHeadNode()->element.m_Time, 0.0f);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(m_pPanel->m_InitialTimeSlider.GetPos(), 720);
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_INITIALTIMEVALUE), CString(u"12:00"));
    EXPECT_EQ(m_pPanel->m_ShadowLengthSlider.GetPos(), 0);
    EXPECT_EQ(DialogText(m_pPanel, IDC_LIGHT_AMBIENTINTENSITY), CString(u"1.0"));
    EXPECT_EQ(m_pPanel->m_AmbientColor.GetColor().GetPacked(), fresh.m_Color.GetPacked());
}

// A double-click on a light moves the camera to look at the ground under it from the same offset.
TEST_F(LightPanelTest, ADoubleClickLooksAtTheGroundUnderTheLight)
{
    StartLights();
    PlaceThreeLights();
    Editor_Light* pLight = LightOfEntry(1);
    pLight->SetPosition(V_Vector(40.0f, 24.0f, 9.0f));
    CRasterView* pView = m_pDoc->m_pRasterView;
    V_Vector eye, target, up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);
    const V_Vector offset = target - eye;

    CListBox& list = m_pPanel->m_PointLightList;
    list.SetCaretIndex(1);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_POINTLIGHTS, LBN_DBLCLK),
                          reinterpret_cast<LPARAM>(list.m_hWnd));
    V_Vector newEye, newTarget, newUp;
    pView->m_ViewCamera.GetLookAt(newEye, newTarget, newUp);
    const V_Terrain& ground = *m_pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    EXPECT_FLOAT_EQ(newTarget.x, 40.0f);
    EXPECT_FLOAT_EQ(newTarget.y, 24.0f);
    EXPECT_FLOAT_EQ(newTarget.z, ground.GetHeightAt(40.0f, 24.0f));
    EXPECT_NEAR((newTarget - newEye).Distance(offset), 0.0f, 1e-4f);
    EXPECT_EQ(newUp.z, up.z);
}

// The colour swatch and AutoSize reach every selected light, not only a single one.
TEST_F(LightPanelTest, ColourAndAutoSizeReachEverySelectedLight)
{
    StartLights();
    PlaceThreeLights();
    for (int entry : {0, 2})
    {
        Editor_LightKeyFrame* pKeyFrame = LightOfEntry(entry)->GetNearestKeyFrame(0.0f);
        pKeyFrame->m_ConstantAttenuation = 0.0f;
        pKeyFrame->m_LinearAttenuation = 1.0f;
        pKeyFrame->m_QuadraticAttenuation = 0.0f;
    }
    SelectEntries({0, 2});
    m_pPanel->m_DiffuseColor.SetColor(RGB(200, 100, 50));
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_DIFFUSECOLOR, STN_CLICKED), 0);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_AUTOSIZE, BN_CLICKED), 0);
    for (int entry : {0, 2})
    {
        SCOPED_TRACE(entry);
        const Editor_LightKeyFrame& keyFrame = *LightOfEntry(entry)->GetNearestKeyFrame(0.0f);
        EXPECT_EQ(keyFrame.m_Color.GetPacked() & 0x00FFFFFFu, 0x00C86432u);
        EXPECT_NEAR(keyFrame.m_Radius, 10.0f, 0.01f);
    }
    EXPECT_NE(LightOfEntry(1)->GetNearestKeyFrame(0.0f)->m_Color.GetPacked() & 0x00FFFFFFu, 0x00C86432u);
}

// A level made new while the panel shows lists the new level's layers and lights, not the old one's.
TEST_F(LightPanelTest, ANewLevelRefreshesTheLists)
{
    StartLights(true);
    PlaceThreeLights();
    SelectEntries({1});
    NewLevelAnswer topOnly;
    MakeNewLevel(topOnly);
    EXPECT_EQ(m_pPanel, g_pMainFrame->m_Splitter.GetPane(0, 0));
    EXPECT_EQ(m_pPanel->m_PointLightList.GetCount(), 0);
    EXPECT_EQ(PointLightControlsEnabled(), kAllDisabled);
    EXPECT_EQ(Entries(m_pPanel->m_TerrainLayerList), (std::vector<std::u16string>{u"Top Layer"}));
    // The 3D view's selection code finds nothing stale to look up.
    Tell(LIGHT_CODE_SELECTION);
}
