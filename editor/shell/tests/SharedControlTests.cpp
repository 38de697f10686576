// The small dialogs and controls the edit modes' panels share: the edit-text dialog and the colour swatch.

#include "EditorShellFixture.h"

#include "editor/resources/ControlDialogResources.h"
#include "editor/shell/ColorStatic.h"
#include "editor/shell/EditTextDialog.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

using MfcTest::Pump;
using MfcTest::SaveScreen;

namespace
{
class SharedControlTest : public EditorShellTest
{
};

// A swatch that counts its paints.
class CountingSwatch : public CColorStatic
{
public:
    // Replaces the base handler through the message map below, not through a virtual call; it
    // counts first and then forwards, so the swatch still draws itself.
    void OnPaint()
    {
        ++m_Paints;
        CColorStatic::OnPaint();
    }
    int m_Paints = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingSwatch, CColorStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

// The swatch's owner, counting its paints.
class CountingOwner : public CWnd
{
public:
    void OnPaint()
    {
        ++m_Paints;
        // Constructing the paint DC validates the update region; without it Windows would keep
        // sending WM_PAINT and the count would run on.
        CPaintDC dc(this);
    }
    int m_Paints = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingOwner, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST_F(SharedControlTest, EditTextOkTrimsTheEntryAndAnyOtherEndKeepsTheCallersText)
{
    struct Case
    {
        const char* name;
        const char16_t* typed;
        bool ok; // else the close box
        const char16_t* result;
    };
    // The second row loses its leading tab and blanks and its trailing ones, while the double
    // blanks and the tab between the words survive. The last two rows type a new text as well, so
    // they show that it is dropped.
    const Case cases[] = {
        {"blanks only", u" \t  \t", true, u""},
        {"ends trimmed, inside kept", u"\t  Gate  of  the\tNorth \t ", true, u"Gate  of  the\tNorth"},
        {"untouched", u"Point 7", true, u"Point 7"},
        {"closed with the close box", u"  Renamed  ", false, u"Camerapoint 3"},
        {"escape", u"Renamed", false, u"Camerapoint 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEditTextDialog dialog;
        dialog.m_Label = u"Enter Camerawaypoint scriptname";
        dialog.m_Text = u"Camerapoint 3";
        CString shownLabel;
        CString shownText;
        CString caption;
        bool focused = false;
        // Set up before DoModal, which does not return until the dialog ends. The steps copy what
        // the dialog shows into the locals while its controls still exist, and the checks follow
        // afterwards.
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                shownLabel = ShellDialog::DialogText(wnd, IDC_EDITTEXT_LABEL);
                shownText = ShellDialog::DialogText(wnd, IDC_EDITTEXT_TEXT);
                wnd->GetWindowText(caption);
                focused = CWnd::GetFocus() == wnd->GetDlgItem(IDC_EDITTEXT_TEXT);
                wnd->SetDlgItemText(IDC_EDITTEXT_TEXT, c.typed);
                // The case's name picks between the two ways of cancelling: "escape" sends the
                // IDCANCEL command, the other one WM_CLOSE. Both must make DoModal return
                // IDCANCEL.
                if (c.ok)
                    ShellDialog::Press(wnd, IDOK);
                else if (std::string(c.name) == "escape")
                    ShellDialog::Press(wnd, IDCANCEL);
                else
                    wnd->SendMessage(WM_CLOSE);
            });
        EXPECT_EQ(dialog.DoModal(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(shownLabel, CString(u"Enter Camerawaypoint scriptname"));
        EXPECT_EQ(shownText, CString(u"Camerapoint 3"));
        EXPECT_EQ(caption, CString(u"Dialog"));
        EXPECT_TRUE(focused) << "the entry takes the keyboard";
        EXPECT_EQ(std::u16string(dialog.m_Text.GetBuffer()), std::u16string(c.result));
    }
}

TEST_F(SharedControlTest, SwatchKeepsItsColourWhenTheChooserIsCancelledAndStillRepaintsItAndItsOwner)
{
    // On the heap because a CFrameWnd deletes itself once its window is destroyed; the owner and
    // the swatch are plain CWnd children and can live on the stack.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Owner", WS_OVERLAPPEDWINDOW, CRect(60, 60, 300, 200)));
    frame->ShowWindow(SW_SHOW);
    CountingOwner owner;
    ASSERT_TRUE(owner.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 120), frame, 3101));
    CountingSwatch swatch;
    ASSERT_TRUE(swatch.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 60, 40), &owner, 3100));
    swatch.SetColor(RGB(10, 120, 230));
    Pump(10);

    struct Case
    {
        const char* name;
        BOOL chosen;
        COLORREF answer;
        COLORREF after;
    };
    // The cancelled row still writes red into the chooser's result, so the swatch has to go by the
    // return value. The rows share one swatch, so the second starts from the colour the first
    // left, RGB(10, 120, 230).
    const Case cases[] = {
        {"cancelled", FALSE, RGB(255, 0, 0), RGB(10, 120, 230)},
        {"chosen", TRUE, RGB(40, 50, 60), RGB(40, 50, 60)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COLORREF offered = 0;
        DWORD flags = 0;
        AfxSetColorDialogAnswer(
            [&](CHOOSECOLOR& choice)
            {
                offered = choice.rgbResult;
                flags = choice.Flags;
                choice.rgbResult = c.answer;
                return c.chosen;
            });
        const COLORREF before = swatch.m_Color;
        // Zeroed just before the click, so paints from creation or from the previous case don't
        // count.
        swatch.m_Paints = 0;
        owner.m_Paints = 0;
        swatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        swatch.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        // Paints arrive through the message queue, so the counts are awaited before they are
        // checked.
        MfcTest::PumpUntil([&] { return swatch.m_Paints > 0 && owner.m_Paints > 0; });
        // The answer captures this iteration's locals by reference, so it must be gone before they
        // are.
        AfxSetColorDialogAnswer({});
        EXPECT_EQ(offered, before) << "the chooser starts on the swatch's colour";
        EXPECT_EQ(flags & (CC_FULLOPEN | CC_RGBINIT), static_cast<DWORD>(CC_FULLOPEN | CC_RGBINIT));
        EXPECT_EQ(swatch.m_Color, c.after);
        EXPECT_GT(swatch.m_Paints, 0);
        EXPECT_GT(owner.m_Paints, 0);
    }
    // Takes the child windows down too, while their stack objects are still alive, and frees the
    // frame, which must not be used afterwards.
    frame->DestroyWindow();
    Pump();
}
