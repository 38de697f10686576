// Modal dialogs with data exchange, and the slider's and list box's behaviour seen from their owner.

#include "MfcTestSupport.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"

using namespace MfcTest;

namespace
{
// A dialog whose public members are tied to its controls by DoDataExchange. Tests read the members
// once DoModal has returned, and work the controls from a callback that runs while the dialog is
// up.
class TestDialog : public CDialog
{
public:
    explicit TestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TESTDIALOG, pParent) {}

    CString m_Name = u"Probe";
    int m_Count = 3;
    int m_Enabled = 1;
    int m_Radio = 1;
    int m_Level = 40;
    int m_Choice = 2;
    // Each scroll code heard, paired with the slider's position at that moment, in order of
    // arrival.
    std::vector<std::pair<UINT, int>> m_Scrolls;

    // The base call comes last because it copies the members into the controls: selecting index 2
    // needs the three strings to be in the combo box already, and position 40 needs the slider's
    // range. The page size of 10 is what makes Page Down go from 40 to 50.
    BOOL OnInitDialog() override
    {
        auto* level = static_cast<CSliderCtrl*>(GetDlgItem(IDC_LEVEL));
        level->SetRange(0, 100);
        level->SetPageSize(10);
        auto* choice = static_cast<CComboBox*>(GetDlgItem(IDC_CHOICE));
        for (const char16_t* text : {u"Low", u"Medium", u"High"})
            choice->AddString(text);
        return CDialog::OnInitDialog();
    }

    // Runs in both directions: members to controls at the start, controls to members on OK. Each
    // DDV check stands right after the DDX line of its own control, since a failed check puts the
    // focus on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_Name);
        DDV_MaxChars(pDX, m_Name, 8);
        DDX_Text(pDX, IDC_COUNT, m_Count);
        DDV_MinMaxInt(pDX, m_Count, 0, 10);
        DDX_Check(pDX, IDC_ENABLED, m_Enabled);
        // The member is the index within the group that starts at IDC_RADIO_A, so 1 means
        // IDC_RADIO_B and 2 means IDC_RADIO_C.
        DDX_Radio(pDX, IDC_RADIO_A, m_Radio);
        DDX_Slider(pDX, IDC_LEVEL, m_Level);
        DDX_CBIndex(pDX, IDC_CHOICE, m_Choice);
    }

    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        // The position is asked of the slider because nPos carries it only for the thumb codes;
        // for line, page and end-of-track codes it is zero.
        m_Scrolls.emplace_back(nSBCode, static_cast<CSliderCtrl*>(GetDlgItem(IDC_LEVEL))->GetPos());
        (void)nPos;
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CString TextOf(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text;
}

class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        RegisterTestResources();
    }
    // GoogleTest builds a new fixture for each test, so each one runs with its own application
    // object.
    TestApp m_App;
};
} // namespace

TEST_F(DialogTest, ModalDialogExchangesDataBothWaysAndAFailedValidationKeepsItOpen)
{
    TestDialog dialog;
    bool shownValues = false;
    bool stayedOpen = false;
    // Handed over before DoModal, which does not return until the dialog ends. The lambda captures
    // locals by reference, which holds because they outlive that call.
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // Members reached the controls.
            shownValues = TextOf(wnd, IDC_NAME) == CString(u"Probe") && TextOf(wnd, IDC_COUNT) == CString(u"3") &&
                          wnd->IsDlgButtonChecked(IDC_ENABLED) == BST_CHECKED &&
                          wnd->GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C) == static_cast<int>(IDC_RADIO_B) &&
                          static_cast<CSliderCtrl*>(wnd->GetDlgItem(IDC_LEVEL))->GetPos() == 40 &&
                          static_cast<CComboBox*>(wnd->GetDlgItem(IDC_CHOICE))->GetCurSel() == 2;
            // An out-of-range count keeps the dialog open, with the focus on the count.
            wnd->SetDlgItemText(IDC_COUNT, u"42");
            // SendMessage returns only after the OK handling is done, message box included, so the
            // next line sees the outcome of the refused 42.
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            stayedOpen = wnd->IsWindowVisible() && CWnd::GetFocus() == wnd->GetDlgItem(IDC_COUNT);
            wnd->SetDlgItemText(IDC_COUNT, u"7");
            wnd->SetDlgItemText(IDC_NAME, u"Renamed");
            wnd->CheckDlgButton(IDC_ENABLED, BST_UNCHECKED);
            wnd->SendDlgItemMessage(IDC_RADIO_C, BM_CLICK);
            static_cast<CSliderCtrl*>(wnd->GetDlgItem(IDC_LEVEL))->SetPos(75);
            static_cast<CComboBox*>(wnd->GetDlgItem(IDC_CHOICE))->SetCurSel(0);
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    // Set up ahead of DoModal because the box appears from inside it. Only the first OK, with 42,
    // brings it up; the second, with 7, is within 0 to 10.
    VorneTest::ExpectBox(u"MfcTestApp", u"Please enter an integer between 0 and 10.", IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(shownValues);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.m_Name, CString(u"Renamed"));
    EXPECT_EQ(dialog.m_Count, 7);
    EXPECT_EQ(dialog.m_Enabled, 0);
    EXPECT_EQ(dialog.m_Radio, 2);
    EXPECT_EQ(dialog.m_Level, 75);
    EXPECT_EQ(dialog.m_Choice, 0);
    // The window is gone but the C++ object remains, which is why its members can still be read
    // here.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// While a modal dialog runs its loop a frame is in its modal state, and takes no input; before and after, it is not.
TEST_F(DialogTest, AFrameIsInItsModalStateWhileADialogRuns)
{
    // This frame never gets a window and is not the dialog's parent, yet it must still report the
    // modal state.
    CFrameWnd frame;
    EXPECT_FALSE(frame.InModalState());
    BOOL during = FALSE;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            during = frame.InModalState();
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(during);
    EXPECT_FALSE(frame.InModalState());
}

TEST_F(DialogTest, TextThatIsNotANumberIsRefusedAndEscapeCancels)
{
    TestDialog dialog;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // Begins with digits, so the conversion has to reject the trailing letters instead of
            // stopping at 12.
            wnd->SetDlgItemText(IDC_COUNT, u"12abc");
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            wnd->GetDlgItem(IDC_NAME)->SetFocus();
            Pump();
            PressKey(VK_ESCAPE);
        });
    // The conversion in DDX_Text fails before the range check is reached, hence the text without
    // limits.
    VorneTest::ExpectBox(u"MfcTestApp", u"Please enter an integer.", IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_Count, 3) << "cancelled, the member keeps its value";
}

TEST_F(DialogTest, SliderReportsTheScrollCodesOfKeysWithThePositionAlreadyMoved)
{
    TestDialog dialog;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            CWnd* level = wnd->GetDlgItem(IDC_LEVEL);
            level->SetFocus();
            Pump();
            // From 40 the positions run 41, 40, 50, 40, 100, 100, 0. The second VK_RIGHT follows
            // VK_END so that one step is tried at the end of the range.
            for (int key : {VK_RIGHT, VK_LEFT, VK_NEXT, VK_PRIOR, VK_END, VK_RIGHT, VK_HOME})
                PressKey(key);
            wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    dialog.DoModal();
    struct Step
    {
        UINT code;
        int position;
    };
    // Each key: its code with the new position, then TB_ENDTRACK as the key goes up; at the end of the range the
    // step reports the unchanged position.
    const Step expected[] = {{TB_LINEDOWN, 41}, {TB_ENDTRACK, 41},  {TB_LINEUP, 40},    {TB_ENDTRACK, 40},
                             {TB_PAGEDOWN, 50}, {TB_ENDTRACK, 50},  {TB_PAGEUP, 40},    {TB_ENDTRACK, 40},
                             {TB_BOTTOM, 100},  {TB_ENDTRACK, 100}, {TB_LINEDOWN, 100}, {TB_ENDTRACK, 100},
                             {TB_TOP, 0},       {TB_ENDTRACK, 0}};
    // Seven keys with two codes each make 14 entries; a different count stops the test before the
    // loop indexes past the shorter list.
    ASSERT_EQ(dialog.m_Scrolls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(dialog.m_Scrolls[i].first, expected[i].code) << "step " << i;
        EXPECT_EQ(dialog.m_Scrolls[i].second, expected[i].position) << "step " << i;
    }
}

// A modal dialog shows at its template's size in dialog units (150 x 130 here), whatever owns it.
TEST_F(DialogTest, ModalDialogTakesItsTemplatesSize)
{
    const AfxDialogResource* resource = AfxFindDialogResource(IDD_TESTDIALOG);
    ASSERT_NE(resource, nullptr);
    // The expected size is worked out from the template itself, so no pixel numbers are fixed
    // here.
    const RECT area = AfxDialogPixels(*resource, 0, 0, 150, 130);
    for (const bool owned : {false, true})
    {
        SCOPED_TRACE(owned ? "owned by a shown frame" : "without an owner");
        std::unique_ptr<CFrameWnd> owner;
        if (owned)
        {
            owner = std::make_unique<CFrameWnd>();
            ASSERT_TRUE(owner->Create(nullptr, u"Owner", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 420)));
            owner->ShowWindow(SW_SHOW);
            Pump(10);
        }
        TestDialog dialog(owner.get());
        CRect client;
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                Pump();
                wnd->GetClientRect(&client);
                wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
        dialog.DoModal();
        // The client area is compared, as a template's size leaves out the caption and borders.
        EXPECT_EQ(client.Width(), area.right - area.left);
        EXPECT_EQ(client.Height(), area.bottom - area.top);
        if (owner)
            owner->DestroyWindow();
        // A frame deletes itself when its window is destroyed, so the pointer is given up here
        // without a second delete. In the round without an owner it is null and this does nothing.
        owner.release();
    }
}
