// Map > Calculate shadows on the running editor: the smoothing level's up-down, and the warning that guards the bake.

#include "EditorShellFixture.h"

#include "editor/lights/ShadowPropertyDialog.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/text/V_WideChar.h"
#include "V_Terrain/V_Terrain.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <functional>

using namespace ShellDialog;

namespace
{
class ShadowDialogTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
    }

    V_Terrain& Ground() { return *m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetTerrain(); }

    // Opens the dialog from the menu and runs the steps in it; a dialog still open afterwards is closed.
    void RunDialog(const std::function<void(CWnd*)>& steps)
    {
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                steps(wnd);
                if (::IsWindow(wnd->GetSafeHwnd()))
                    wnd->SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_CALCULATE_SHADOWS);
    }

    CMedDoc* m_pDoc = nullptr;
};

// A click on the upper or lower half of the up-down.
void Step(CWnd* dialog, bool up)
{
    CWnd* spin = dialog->GetDlgItem(static_cast<int>(IDC_SHADOW_SMOOTHINGSPIN));
    CRect client;
    spin->GetClientRect(&client);
    spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, up ? 1 : client.bottom - 1));
}
} // namespace

// The level starts at 2 and the swatch at the terrain's shadow colour; the up-down never leaves 0 to 4.
TEST_F(ShadowDialogTest, TheSmoothingLevelStartsAtTwoAndStaysWithinZeroToFour)
{
    Ground().SetShadowColor(V_Color(0xFF336699u));
    RunDialog(
        [&](CWnd* wnd)
        {
            auto* pDialog = dynamic_cast<CShadowPropertyDialog*>(wnd);
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(DialogText(wnd, IDC_SHADOW_SMOOTHINGLEVEL), CString(u"2"));
            EXPECT_EQ(pDialog->m_ShadowColor.GetColor().GetPacked(), 0xFF336699u);
            const struct
            {
                bool up;
                int steps;
                const char16_t* shown;
            } cases[] = {{true, 1, u"3"}, {true, 4, u"4"}, {false, 1, u"3"}, {false, 9, u"0"}, {true, 2, u"2"}};
            for (const auto& c : cases)
            {
                for (int i = 0; i < c.steps; ++i)
                    Step(wnd, c.up);
                EXPECT_EQ(DialogText(wnd, IDC_SHADOW_SMOOTHINGLEVEL), CString(c.shown)) << (c.up ? "up " : "down ")
                                                                                         << c.steps;
                EXPECT_EQ(pDialog->m_SmoothingSpin.GetPos32(), V_wcstol(c.shown, nullptr, 10));
            }
        });
}

// No keeps the old shadow and the dialog; Yes clears and bakes (flat ground has no shadow), marks the level
// modified and closes the dialog.
TEST_F(ShadowDialogTest, NoKeepsTheTerrainAndYesBakesAndCloses)
{
    V_Terrain& ground = Ground();
    const uint32_t vertex = 10 * ground.GetNumVertsAcross() + 10;
    ground.SetShadowValue(vertex, 50.0f);
    m_pDoc->SetModifiedFlag(FALSE);
    bool closed = false;
    RunDialog(
        [&](CWnd* wnd)
        {
            VorneTest::ExpectBox(u"ZYNEditor", u"The process can take up to a few minutes. Are you sure to proceed ?",
                                 IDNO);
            Press(wnd, IDC_SHADOW_STARTCALCULATION);
            EXPECT_EQ(ground.GetShadowValue(vertex), 50.0f);
            EXPECT_FALSE(m_pDoc->IsModified());
            ASSERT_TRUE(::IsWindow(wnd->GetSafeHwnd()));

            VorneTest::ExpectBox(u"ZYNEditor", u"Are you sure to proceed ?", IDYES);
            Press(wnd, IDC_SHADOW_STARTCALCULATION);
            closed = !::IsWindow(wnd->GetSafeHwnd()) || !wnd->IsWindowVisible();
        });
    EXPECT_TRUE(closed);
    EXPECT_EQ(ground.GetShadowValue(vertex), 0.0f);
    EXPECT_TRUE(m_pDoc->IsModified());
}
