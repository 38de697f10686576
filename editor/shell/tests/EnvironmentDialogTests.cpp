// The Map menu's Environment Settings on a new level: what it shows of the current layer, and how each control
// writes the level at once and leaves it modified. Also the number filter of its sky edits.

#include "EditorShellFixture.h"
#include "MfcTestSupport.h"

#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/EnvironmentSettingsDialog.h"
#include "editor/shell/FloatEdit.h"

#include "V_Effects/V_EffectHost.h"

#include "game/SkyBox.h"
#include "game/SkyDome.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/CColorDialog.h"

#include <cmath>

#include <functional>
#include <vector>

using namespace MfcTest;
using namespace ShellDialog;

namespace
{
// The cast is unchecked and a missing id gives a null pointer, so the id must name a control of
// the open dialog. The tests read the positions of the two dials through this as well.
CSliderCtrl* Slider(CWnd* dialog, UINT id)
{
    return static_cast<CSliderCtrl*>(dialog->GetDlgItem(static_cast<int>(id)));
}

// Moves a slider as a drag does: the new position, then the dialog's scroll message.
void MoveSlider(CWnd* dialog, UINT id, int position)
{
    // SetPos alone moves the thumb without telling the parent, so the dialog would not react. The
    // WM_HSCROLL is what runs its handler, and because SendMessage returns only after that handler
    // has finished, callers can check the other controls straight away.
    CSliderCtrl* slider = Slider(dialog, id);
    slider->SetPos(position);
    dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider->m_hWnd));
}

// Types into an edit and leaves it.
void Enter(CWnd* dialog, UINT id, const char16_t* text)
{
    // Setting the text does not count as leaving the edit. The EN_KILLFOCUS sent by hand is what
    // makes the dialog read, clamp and store the entry.
    dialog->SetDlgItemText(static_cast<int>(id), text);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(static_cast<int>(id))->m_hWnd));
}

// Points at a dial's knob position as the mouse does.
void TurnDial(CWnd* dialog, UINT id, int position)
{
    // Asks the dial where its knob would be at this position and feeds that point back in, so the
    // conversion from point to angle is exercised too. Unlike MoveSlider, no message is sent to
    // the dialog from here.
    auto* dial = static_cast<V_MFC_CircleSlider*>(dialog->GetDlgItem(static_cast<int>(id)));
    dial->SetPosFromPoint(dial->GetKnobPoint(position));
}

class EnvironmentDialogTest : public EditorLevelTest
{
protected:
    // A reference into the level itself, for layer 0, so a test can prepare a state through it as
    // well as check one. m_pDoc must be set first.
    EnvironmentObjectStruct& Environment() { return m_pDoc->m_LevelSystem.m_EnvironmentObjects[0]; }

    // Opens the dialog over the level, runs the steps in it, then OK.
    void RunDialog(const std::function<void(CWnd*)>& steps)
    {
        // Cleared before every run, so IsModified afterwards speaks only for what happened in this
        // dialog and not for the test's own preparation of the level.
        m_pDoc->SetModifiedFlag(FALSE);
        // The steps have to be registered before the command is sent: the command runs the modal
        // dialog and does not return until it closes. That also keeps the captured references
        // valid while the steps run.
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                steps(wnd);
                Press(wnd, IDOK);
            });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_ENVIRONMENT_SETTINGS);
    }

    // Each test fills this from MakeLevel before anything else, since Environment and RunDialog
    // use it without a check.
    CMedDoc* m_pDoc = nullptr;
};
} // namespace

TEST_F(EnvironmentDialogTest, HumidityAndWindSlidersKeepMinimumInitialMaximumInOrder)
{
    m_pDoc = MakeLevel();
    ASSERT_NE(m_pDoc, nullptr);
    // A moved limit gives way to the initial value, while a moved initial value takes the limit
    // with it. In the first row the minimum goes to 60 above an initial 50 and returns to 50; in
    // the second the initial goes to 20 and pulls the minimum from 40 down to 20. The last row
    // shows that the maximum must stay at least one above the minimum, so 30 becomes 31.
    const struct
    {
        const char* name;
        int minimum, maximum, initial; // set before the move
        UINT moved;
        int position;
        int expectMinimum, expectMaximum, expectInitial;
    } cases[] = {
        {"minimum above initial snaps back", 20, 80, 50, IDC_MINHUMIDITY, 60, 50, 80, 50},
        {"initial below minimum drags it", 40, 80, 50, IDC_INITIALHUMIDITY, 20, 20, 80, 20},
        {"initial above maximum pushes it", 10, 60, 50, IDC_INITIALHUMIDITY, 70, 10, 70, 70},
        {"all equal: maximum one above", 30, 30, 30, IDC_MAXHUMIDITY, 30, 30, 31, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunDialog(
            [&](CWnd* wnd)
            {
                // These three positions are set silently, without a scroll message, so the dialog
                // applies its rules only once, at the MoveSlider below.
                Slider(wnd, IDC_MINHUMIDITY)->SetPos(c.minimum);
                Slider(wnd, IDC_MAXHUMIDITY)->SetPos(c.maximum);
                Slider(wnd, IDC_INITIALHUMIDITY)->SetPos(c.initial);
                MoveSlider(wnd, c.moved, c.position);
                EXPECT_EQ(Slider(wnd, IDC_MINHUMIDITY)->GetPos(), c.expectMinimum);
                EXPECT_EQ(Slider(wnd, IDC_MAXHUMIDITY)->GetPos(), c.expectMaximum);
                EXPECT_EQ(Slider(wnd, IDC_INITIALHUMIDITY)->GetPos(), c.expectInitial);
            });
        // All three values are checked in the level, including those whose sliders were never
        // scrolled. Whole numbers this small are exact as floats, so no tolerance is needed.
        EXPECT_EQ(m_pDoc->m_LevelSystem.GetMinHumidity(0), static_cast<float>(c.expectMinimum));
        EXPECT_EQ(m_pDoc->m_LevelSystem.GetMaxHumidity(0), static_cast<float>(c.expectMaximum));
        EXPECT_EQ(m_pDoc->m_LevelSystem.GetHumidity(0), static_cast<float>(c.expectInitial));
        EXPECT_TRUE(m_pDoc->IsModified());
    }

    // The wind speeds follow the same rules; the effects blow along the wind at a twentieth of its speed.
    m_pDoc->m_LevelSystem.SetWindDirection(0, V_Vector(0.0f, 1.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f));
    RunDialog(
        [&](CWnd* wnd)
        {
            Slider(wnd, IDC_MINWINDSPEED)->SetPos(10);
            Slider(wnd, IDC_MAXWINDSPEED)->SetPos(30);
            MoveSlider(wnd, IDC_INITIALWINDSPEED, 40);
            EXPECT_EQ(Slider(wnd, IDC_MAXWINDSPEED)->GetPos(), 40);
        });
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetWindSpeed(0), 40.0f);
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetMaxWindSpeed(0), 40.0f);
    // The direction is the unit vector +y, so the whole wind falls on y: 40 / 20 = 2.
    EXPECT_NEAR(V_EffectHost::s_Wind.y, 2.0f, 1e-4f);
}

TEST_F(EnvironmentDialogTest, GrassEntriesAreClampedIntoTheirRanges)
{
    m_pDoc = MakeLevel();
    ASSERT_NE(m_pDoc, nullptr);
    // The range is 50 to 200 and the level stores a hundredth of the slider, so 120 becomes 1.2.
    // An empty entry takes the lower limit, but a negative one ends at the upper limit.
    const struct
    {
        const char16_t* entered;
        int slider;
        float stored;
    } springiness[] = {{u"20", 50, 0.5f}, {u"500", 200, 2.0f}, {u"", 50, 0.5f}, {u"-5", 200, 2.0f}, {u"120", 120, 1.2f}};
    for (const auto& c : springiness)
    {
        SCOPED_TRACE(testing::Message() << "springiness \"" << Win32Utf16ToUtf8(c.entered) << "\"");
        RunDialog(
            [&](CWnd* wnd)
            {
                Enter(wnd, IDC_GRASSSPRINGINESSEDIT, c.entered);
                EXPECT_EQ(Slider(wnd, IDC_GRASSSPRINGINESS)->GetPos(), c.slider);
            });
        EXPECT_FLOAT_EQ(m_pDoc->m_LevelSystem.GetGrassSpringiness(0), c.stored);
        EXPECT_TRUE(m_pDoc->IsModified());
    }

    RunDialog(
        [&](CWnd* wnd)
        {
            // The height slider counts hundredths, and the level takes its value: 1.234 gives
            // position 123 and is stored as 1.23, while the edit keeps the finer text. The density
            // differs, as its text is rewritten to the limit of 8.
            Enter(wnd, IDC_GRASSHEIGHTEDIT, u"1.234");
            EXPECT_EQ(Slider(wnd, IDC_GRASSHEIGHT)->GetPos(), 123);
            EXPECT_EQ(DialogText(wnd, IDC_GRASSHEIGHTEDIT), CString(u"1.234"));
            Enter(wnd, IDC_GRASSDENSITYEDIT, u"12");
            EXPECT_EQ(DialogText(wnd, IDC_GRASSDENSITYEDIT), CString(u"8"));
        });
    EXPECT_FLOAT_EQ(m_pDoc->m_LevelSystem.GetGrassHeight(0), 1.23f);
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetGrassDensity(0), 8u);

    // A slider puts its value into its edit and the level.
    RunDialog([&](CWnd* wnd) { MoveSlider(wnd, IDC_GRASSWINDRESPONSE, 75); });
    EXPECT_FLOAT_EQ(m_pDoc->m_LevelSystem.GetGrassWindResponse(0), 0.75f);
    // A second opening, so the text has to come from the level and not from the slider moved
    // before.
    RunDialog([&](CWnd* wnd) { EXPECT_EQ(DialogText(wnd, IDC_GRASSWINDRESPONSEEDIT), CString(u"75")); });

    // An animation the table does not offer opens as the new-level one, and that is a change.
    m_pDoc->m_LevelSystem.SetGrassUVAnimation(0, 9999);
    // No steps are needed: opening and OK alone replace 9999. RunDialog cleared the flag after
    // that value was set, so the modified state comes from the dialog.
    RunDialog([](CWnd*) {});
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetGrassUVAnimation(0), 547u);
    EXPECT_TRUE(m_pDoc->IsModified());
}

TEST_F(EnvironmentDialogTest, DialsSetTheWindDirectionAndTheSkyRotation)
{
    m_pDoc = MakeLevel();
    ASSERT_NE(m_pDoc, nullptr);
    // The dial opens on the level's direction, measured clockwise from +y.
    m_pDoc->m_LevelSystem.SetWindDirection(0, V_Vector(1.0f, 0.0f, 0.0f), V_Vector(1.0f, 0.0f, 0.0f));
    RunDialog([](CWnd* wnd) { EXPECT_EQ(Slider(wnd, IDC_WINDDIRECTION)->GetPos(), 90); });
    // Opening and OK without a change must not mark the level as modified.
    EXPECT_FALSE(m_pDoc->IsModified());

    // x is the sine and y the cosine of the position, so 270 gives (-1, 0). The first row repeats
    // the direction the level already has, and is still expected to mark it modified.
    const struct
    {
        int position;
        float x, y;
    } directions[] = {{90, 1.0f, 0.0f}, {0, 0.0f, 1.0f}, {180, 0.0f, -1.0f}, {270, -1.0f, 0.0f}};
    for (const auto& c : directions)
    {
        SCOPED_TRACE(c.position);
        RunDialog([&](CWnd* wnd) { TurnDial(wnd, IDC_WINDDIRECTION, c.position); });
        V_Vector direction;
        m_pDoc->m_LevelSystem.GetWindDirection(0, direction);
        EXPECT_NEAR(direction.x, c.x, 1e-3f);
        EXPECT_NEAR(direction.y, c.y, 1e-3f);
        EXPECT_EQ(direction.z, 0.0f);
        // The sky dome keeps its own copy of the direction, which has to follow the level's.
        EXPECT_NEAR(m_pDoc->m_SkyDome.m_WindDirection.x, c.x, 1e-3f);
        EXPECT_TRUE(m_pDoc->IsModified());
    }

    RunDialog([](CWnd* wnd) { TurnDial(wnd, IDC_WINDVARIANCE, 45); });
    EXPECT_EQ(m_pDoc->m_LevelSystem.GetWindVariance(0), 45.0f);

    // The sky box turns about the vertical; the dial reopens where it was left.
    Environment().m_UseSkyBox = 1;
    RunDialog([](CWnd* wnd) { TurnDial(wnd, IDC_SKYROTATION, 90); });
    V_Vector xAxis(1.0f, 0.0f, 0.0f);
    Environment().m_SkyBoxRotation.RotateVector(xAxis);
    // A quarter turn about the vertical takes +x onto the y axis. The absolute value below accepts
    // either sense of turning.
    EXPECT_NEAR(xAxis.x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(xAxis.y), 1.0f, 1e-4f);
    // The level holds a rotation and not a dial position, so the 90 must be worked back out of it.
    RunDialog([](CWnd* wnd) { EXPECT_EQ(Slider(wnd, IDC_SKYROTATION)->GetPos(), 90); });
}

TEST_F(EnvironmentDialogTest, SkyModeEditsAndFogOfWar)
{
    m_pDoc = MakeLevel();
    ASSERT_NE(m_pDoc, nullptr);
    // Entry 0 is copied just below, so the table must not be empty.
    ASSERT_GE(m_pDoc->m_NumEditorSkyBoxDatas, 1u);
    // Three sky boxes, the first not in use: switching to sky boxes takes the second.
    const EditorSkyBoxData usable = m_pDoc->m_pEditorSkyBoxData[0];
    EditorSkyBoxData unused = usable;
    unused.m_IsValidEntry = false;
    EditorSkyBoxData other = usable;
    other.m_Name = u"Other Sky";
    ScopedTable boxes(m_pDoc->m_pEditorSkyBoxData, m_pDoc->m_NumEditorSkyBoxDatas, {unused, usable, other});

    Environment().m_UseSkyBox = 0;
    Environment().m_SkyID = 0;
    RunDialog(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(wnd->IsDlgButtonChecked(IDC_USESKYDOME), static_cast<UINT>(BST_CHECKED));
            EXPECT_FALSE(wnd->GetDlgItem(IDC_SKYSCALEX)->IsWindowEnabled());
            EXPECT_TRUE(wnd->GetDlgItem(IDC_SKYWRAPU)->IsWindowEnabled());
            // CheckDlgButton changes only the button's state and sends no click, so Press has to
            // follow for the dialog to switch modes. The level is then checked before OK, because
            // the switch is written at once.
            wnd->CheckDlgButton(IDC_USESKYBOX, BST_CHECKED);
            Press(wnd, IDC_USESKYBOX);
            EXPECT_EQ(Environment().m_UseSkyBox, 1);
            EXPECT_EQ(Environment().m_SkyID, 1u);
            EXPECT_TRUE(m_pDoc->m_SkyBox.IsEnabled());
            EXPECT_FALSE(m_pDoc->m_SkyDome.m_IsEnabled);
            EXPECT_TRUE(wnd->GetDlgItem(IDC_SKYSCALEX)->IsWindowEnabled());
            EXPECT_EQ(List(wnd, IDC_SKYLIST)->GetCount(), 2) << "the usable boxes";
            Choose(wnd, IDC_SKYLIST, u"Other Sky");
            // The sky id is an index into the table, not a row of the list: the list has two rows,
            // yet this box is number 2 because the unused entry still counts.
            EXPECT_EQ(Environment().m_SkyID, 2u);

            // A scale of nothing keeps the smallest one; the texts show what was stored.
            Enter(wnd, IDC_SKYSCALEX, u"0");
            Enter(wnd, IDC_SKYSCALEY, u"");
            Enter(wnd, IDC_SKYSCALEZ, u"2.5");
            Enter(wnd, IDC_SKYWRAPU, u"3.25");
            EXPECT_EQ(DialogText(wnd, IDC_SKYWRAPU), CString(u"3.25"));
            // The text reads 0.0 although 0.01 is stored, so the smallest scale can be checked
            // only in the level, after the dialog closes.
            EXPECT_EQ(DialogText(wnd, IDC_SKYSCALEX), CString(u"0.0"));
            MoveSlider(wnd, IDC_SKYOFFSETPCTY, 50);

            // "Default" puts back the standard fog of war.
            MoveSlider(wnd, IDC_FOGOFWARALPHA, 10);
            // The stored value runs against the slider: position 10 gives 1 - 10 / 100 = 0.9, and
            // the default position 70 gives 0.3.
            EXPECT_FLOAT_EQ(Environment().m_FogOfWarValue, 0.9f);
            Press(wnd, IDC_DEFAULTFOGOFWAR);
            EXPECT_EQ(Slider(wnd, IDC_FOGOFWARALPHA)->GetPos(), 70);
            Pump();
            SaveScreen("environment-settings");
        });
    EXPECT_FLOAT_EQ(Environment().m_SkyBoxScale.x, 0.01f);
    EXPECT_FLOAT_EQ(Environment().m_SkyBoxScale.y, 0.01f);
    EXPECT_FLOAT_EQ(Environment().m_SkyBoxScale.z, 2.5f);
    EXPECT_FLOAT_EQ(m_pDoc->m_SkyBox.m_Scale.z, 2.5f);
    EXPECT_FLOAT_EQ(Environment().m_SkyBoxWrapU, 3.25f);
    // Position 50 is stored as 0.25, a two-hundredth per step.
    EXPECT_FLOAT_EQ(Environment().m_SkyBoxOffsetPercent.y, 0.25f);
    EXPECT_FLOAT_EQ(Environment().m_FogOfWarValue, 0.3f);
    EXPECT_EQ(Environment().m_FogOfWarColor.GetRed(), 35u);
    EXPECT_EQ(Environment().m_FogOfWarColor.GetGreen(), 40u);
    EXPECT_EQ(Environment().m_FogOfWarColor.GetBlue(), 48u);
    EXPECT_TRUE(m_pDoc->IsModified());

    // A colour picked for the fog of war keeps the fog's see-through.
    AfxSetColorDialogAnswer(
        [](CHOOSECOLOR& choice)
        {
            choice.rgbResult = RGB(200, 10, 20);
            return TRUE;
        });
    RunDialog(
        [](CWnd* wnd)
        {
            // The click is sent straight to the swatch, button down and then up, at a point just
            // inside its corner. The answer set above then stands in for the user in the colour
            // dialog.
            CWnd* swatch = wnd->GetDlgItem(IDC_FOGOFWARCOLOR);
            swatch->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            swatch->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        });
    // An empty answer replaces the one above, so that it does not carry over to later tests.
    AfxSetColorDialogAnswer({});
    EXPECT_EQ(Environment().m_FogOfWarColor.GetRed(), 200u);
    EXPECT_EQ(Environment().m_FogOfWarColor.GetBlue(), 20u);
    // The expected alpha goes through V_Color as well, so both sides are rounded alike. 0.3 is
    // what the default fog of war left behind.
    V_Color seeThrough;
    seeThrough.SetAlpha(0.3f);
    EXPECT_EQ(Environment().m_FogOfWarColor.GetAlpha(), seeThrough.GetAlpha());
    EXPECT_TRUE(m_pDoc->IsModified());
    // Index 2 fits the three-entry table set up here, while the level's own table is only known to
    // have one entry.
    Environment().m_SkyID = 0;
}

TEST(FloatEditFilter, LetsOnlyTheCharactersOfANumberThrough)
{
    // A minus may stand only at the start or right after the exponent's e, and not before another
    // minus. One point is allowed, and none after the e; the e itself comes once and needs a digit
    // before it. So at the end of "1.5e" a minus passes, but inside "12" it does not. Backspace
    // passes because it arrives as a character too.
    const struct
    {
        const char16_t* text;
        int caret;
        char16_t typed;
        bool accepted;
    } cases[] = {
        {u"", 0, u'5', true},     {u"", 0, u'-', true},       {u"-", 1, u'-', false},   {u"-", 0, u'-', false},
        {u"1.5", 3, u'e', true},  {u"1.5e", 4, u'-', true},   {u"1.5e-", 5, u'7', true}, {u"1.5", 3, u'.', false},
        {u"15", 1, u'.', true},   {u"1e5", 3, u'.', false},   {u"1e5", 3, u'E', false},  {u"", 0, u'e', false},
        {u"-", 1, u'e', false},   {u"12", 2, u'x', false},    {u"12", 2, u' ', false},   {u"12", 2, u'\b', true},
        {u"12", 1, u'-', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFloatEdit::AcceptsChar(c.typed, CString(c.text), c.caret), c.accepted)
            << Win32Utf16ToUtf8(c.text) << " caret " << c.caret << " typed " << static_cast<char>(c.typed);
}
