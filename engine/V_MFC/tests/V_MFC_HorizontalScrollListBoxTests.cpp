// The list box whose horizontal extent follows its widest string: the extent as strings come and go, measuring
// with and without tab stops, the stops it sets itself, suspension, and finding by item data.

#include "MfcTestSupport.h"

#include "V_MFC/V_MFC_HorizontalScrollListBox.h"

#include <algorithm>
#include <string>

using namespace MfcTest;

namespace
{
// Checks that the list box keeps one measured width per string and uses the widest as its
// horizontal extent. Each test creates its own list in the fixture's frame, changes it through the
// ordinary list box calls, and compares the extent and the stored widths with PlainWidth, an
// independent measurement in the same font. The expected width is the text plus 6 pixels
// throughout. Tab stops and suspension are the two cases where the plain measurement does not
// apply to every string.
constexpr UINT IDC_HSCROLLLIST = 3002;
// Without LBS_SORT strings stay where they are put, which the indexes in the tests rely on.
// LBS_USETABSTOPS is left out so that the tests about tabs can add it.
constexpr DWORD kPlainList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT;

class HorizontalScrollListBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        m_Frame = new CFrameWnd;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"List", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 340)));
        m_Frame->ShowWindow(SW_SHOW);
    }

    void TearDown() override
    {
        // Still null when SetUp ended before making the frame. The lists are locals of the test
        // bodies, so they are gone before their parent is destroyed here.
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    void Create(V_MFC_HorizontalScrollListBox& list, DWORD style)
    {
        // A failed ASSERT returns from this helper only; the calling test carries on with a list
        // that has no window.
        ASSERT_TRUE(list.Create(style, CRect(10, 10, 210, 110), m_Frame, IDC_HSCROLLLIST));
        Pump();
    }

    // What the list box's own font gives for the text, without tab stops.
    static int PlainWidth(V_MFC_HorizontalScrollListBox& list, const char16_t* text)
    {
        CClientDC dc(&list);
        // A new device context starts with the system font, so the list's font has to be selected
        // for the widths to agree. The old one goes back before the context is released.
        CFont* pOld = dc.SelectObject(list.GetFont());
        const int width = dc.GetTextExtent(CString(text)).cx;
        dc.SelectObject(pOld);
        return width;
    }

    CFrameWnd* m_Frame = nullptr;
};
} // namespace

TEST_F(HorizontalScrollListBoxTest, ExtentFollowsTheWidestStringAndShrinksToTheNextWidestOnItsDeletion)
{
    V_MFC_HorizontalScrollListBox list;
    Create(list, kPlainList);
    const char16_t* shortText = u"Rain";
    const char16_t* longText = u"Thunder rolling over the northern hills";
    const char16_t* middleText = u"Wind in the pines";
    list.AddString(shortText);
    EXPECT_EQ(list.GetHorizontalExtent(), PlainWidth(list, shortText) + 6);
    list.AddString(longText);
    // The order is now middle, short, long. Deleting index 1 removes the short string, index 1
    // again the long one, and index 0 the last.
    list.InsertString(0, middleText);
    const int widest = PlainWidth(list, longText) + 6;
    EXPECT_EQ(list.GetHorizontalExtent(), widest);
    EXPECT_EQ(list.m_MaxWidth, widest);

    // A narrower string going changes nothing; the widest going leaves the next widest.
    ASSERT_NE(list.DeleteString(1), LB_ERR) << "Rain, after the insertion at the front";
    EXPECT_EQ(list.GetHorizontalExtent(), widest);
    ASSERT_NE(list.DeleteString(1), LB_ERR);
    EXPECT_EQ(list.GetHorizontalExtent(), PlainWidth(list, middleText) + 6);
    ASSERT_NE(list.DeleteString(0), LB_ERR);
    // With no strings the extent falls back to 0, without the 6 pixels a string adds.
    EXPECT_EQ(list.GetHorizontalExtent(), 0);
    EXPECT_EQ(list.DeleteString(0), LB_ERR) << "nothing left to delete";
    EXPECT_EQ(list.GetHorizontalExtent(), 0);
}

TEST_F(HorizontalScrollListBoxTest, KeepsOneWidthPerStringThroughAddsInsertsDeletesAndEmptying)
{
    V_MFC_HorizontalScrollListBox list;
    Create(list, kPlainList);
    // Each step: an operation and the strings the list then holds.
    struct Step
    {
        char op; // a add, i insert at, d delete at, r reset
        int index;
        const char16_t* text;
    };
    // The list grows to one, third, two words, four, since an insertion at -1 appends. Deleting 0
    // and then 2 takes the first and the last, leaving third and two words. After the reset, seven
    // goes in front of six. The stored widths have to follow each of these moves.
    const Step steps[] = {
        {'a', 0, u"one"},   {'a', 0, u"two words"}, {'i', 1, u"a much longer third"},
        {'i', -1, u"four"}, {'d', 0, nullptr},      {'d', 2, nullptr},
        {'a', 0, u"five"},  {'r', 0, nullptr},      {'a', 0, u"six"},
        {'i', 0, u"seven"},
    };
    for (const Step& step : steps)
    {
        switch (step.op)
        {
        case 'a':
            list.AddString(step.text);
            break;
        case 'i':
            list.InsertString(step.index, step.text);
            break;
        case 'd':
            list.DeleteString(static_cast<UINT>(step.index));
            break;
        default:
            list.ResetContent();
            break;
        }
        // An ASSERT, since the loop below indexes the widths by list position and would run past
        // their end if they were fewer.
        ASSERT_EQ(static_cast<int>(list.m_StringWidths.size()), list.GetCount()) << step.op << " " << step.index;
        int widest = 0;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CString text;
            // Read back from the control, so each width is compared with the string really at that
            // index, not with what the steps intended.
            list.GetText(i, text);
            EXPECT_EQ(list.m_StringWidths[static_cast<size_t>(i)], PlainWidth(list, text.GetString()) + 6);
            widest = std::max(widest, PlainWidth(list, text.GetString()) + 6);
        }
        EXPECT_EQ(list.GetHorizontalExtent(), widest) << step.op << " " << step.index;
    }
}

TEST_F(HorizontalScrollListBoxTest, ATabIsMeasuredToItsStopOnlyUnderUseTabStops)
{
    V_MFC_HorizontalScrollListBox tabbed;
    Create(tabbed, kPlainList | LBS_USETABSTOPS);
    V_MFC_HorizontalScrollListBox plain;
    // Created directly because the helper's rectangle and id are already taken by the other list.
    ASSERT_TRUE(plain.Create(kPlainList, CRect(10, 120, 210, 220), m_Frame, IDC_HSCROLLLIST + 1));
    int stop = 200; // dialog units: far beyond the text before the tab
    tabbed.SetTabStops(1, &stop);
    // Both lists get the same stop, so the style alone accounts for the different extents.
    plain.SetTabStops(1, &stop);
    ASSERT_EQ(tabbed.m_NumTabStops, 1);
    const int stopPixels = tabbed.m_TabStops[0];
    EXPECT_GT(stopPixels, 200) << "a dialog unit is more than a pixel across";

    const char16_t* text = u"Bird\tsong";
    tabbed.AddString(text);
    plain.AddString(text);
    // The tab carries the text on to the stop, so the width of Bird drops out and only song counts
    // after it.
    EXPECT_EQ(tabbed.GetHorizontalExtent(), stopPixels + PlainWidth(tabbed, u"song") + 6);
    EXPECT_LT(plain.GetHorizontalExtent(), stopPixels) << "without the style the tab is not a stop";
}

TEST_F(HorizontalScrollListBoxTest, ZeroTabStopsFreeThemAndTheNextStringSetsOneOfTwoDialogUnits)
{
    V_MFC_HorizontalScrollListBox list;
    Create(list, kPlainList | LBS_USETABSTOPS);
    EXPECT_TRUE(list.m_TabStops.empty()) << "no stops before the first string";
    list.AddString(u"first\tentry");
    // The list set this stop itself when the string was added, as no call here has given it one.
    ASSERT_EQ(list.m_NumTabStops, 1);
    ASSERT_EQ(list.m_TabStops.size(), 1u);
    const int twoUnits = list.m_TabStops[0];
    EXPECT_GT(twoUnits, 0);
    int stops[] = {40, 80};
    list.SetTabStops(2, stops);
    ASSERT_EQ(list.m_TabStops.size(), 2u);
    // Each stop is rounded to pixels separately, so the second may differ by one from twice the
    // first.
    EXPECT_NEAR(list.m_TabStops[1], list.m_TabStops[0] * 2, 1) << "dialog units to pixels, rounded";

    list.SetTabStops(0, nullptr);
    EXPECT_EQ(list.m_NumTabStops, 0);
    EXPECT_TRUE(list.m_TabStops.empty());
    EXPECT_EQ(list.m_StringWidths.size(), 1u) << "the strings there are measured again";
    list.AddString(u"second\tentry");
    ASSERT_EQ(list.m_TabStops.size(), 1u);
    // The same stop as before the first string, so nothing of the 40 and 80 set in between
    // remains.
    EXPECT_EQ(list.m_TabStops[0], twoUnits);
    EXPECT_EQ(list.m_StringWidths.size(), 2u);
}

TEST_F(HorizontalScrollListBoxTest, SuspendedItMeasuresNothingAndFindsItemDataByValue)
{
    V_MFC_HorizontalScrollListBox list;
    Create(list, kPlainList);
    list.AddString(u"kept");
    const int extent = list.GetHorizontalExtent();
    list.SuspendExtentUpdates();
    // AddString returns the new index, 1, which SetItemData uses. The values 77 and 5 lie outside
    // the indexes of this list, so a search that mixed up index and data would fail.
    list.SetItemData(list.AddString(u"a string added while suspended and far wider"), 77);
    EXPECT_EQ(list.GetHorizontalExtent(), extent);
    // The list box holds two strings but still one width, because the second was added while
    // suspended.
    EXPECT_EQ(list.m_StringWidths.size(), 1u);
    list.ResumeExtentUpdates();
    EXPECT_EQ(list.GetHorizontalExtent(), extent) << "resuming measures nothing";
    list.SetItemData(0, 5);
    EXPECT_EQ(list.FindItemData(77), 1);
    EXPECT_EQ(list.FindItemData(5), 0);
    // No item carries 6, and -1 reports that, as 0 is a valid index.
    EXPECT_EQ(list.FindItemData(6), -1);
}

TEST_F(HorizontalScrollListBoxTest, ScrollToEndBringsTheLastStringIntoView)
{
    V_MFC_HorizontalScrollListBox list;
    Create(list, kPlainList);
    for (int i = 0; i < 40; ++i)
        list.AddString((u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))).c_str());
    EXPECT_EQ(list.GetTopIndex(), 0);
    list.ScrollToEnd();
    Pump();
    CRect client;
    list.GetClientRect(&client);
    // Whole rows only, as the division drops a partly visible one. With a client height of 98 and
    // rows of 16 that is 6, so the top index has to be at least 34 for the last of 40 strings to
    // show.
    const int visible = client.Height() / list.GetItemHeight(0);
    EXPECT_GE(list.GetTopIndex() + visible, 40);
    EXPECT_GT(list.GetTopIndex(), 0);
}
