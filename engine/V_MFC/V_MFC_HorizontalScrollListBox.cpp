/*
 * Keeps the horizontal scroll extent of a list box in step with its widest string. Message
 * handlers for adding, inserting, deleting and resetting let the standard list box act first, then
 * bring a list of pixel widths and its maximum into line with the result. A change of tab stops
 * converts them to pixels and measures the strings anew, since stops alter the width of tabbed
 * text. While updates are suspended the widths and the extent stay as they were.
 */
#include "V_MFC/V_MFC_HorizontalScrollListBox.h"

#include <algorithm>

namespace
{
// Pixels between a string's text and the end of the extent.
constexpr int32_t kHorizontalListMargin = 6;
// The stop a list box gets before its first string is measured, in dialog units.
constexpr int kHorizontalListFirstStop = 2;
} // namespace

IMPLEMENT_DYNAMIC(V_MFC_HorizontalScrollListBox, CListBox)

BEGIN_MESSAGE_MAP(V_MFC_HorizontalScrollListBox, CListBox)
ON_MESSAGE(LB_ADDSTRING, OnAddString)
ON_MESSAGE(LB_INSERTSTRING, OnInsertString)
ON_MESSAGE(LB_DELETESTRING, OnDeleteString)
ON_MESSAGE(LB_RESETCONTENT, OnResetContent)
ON_MESSAGE(LB_SETTABSTOPS, OnSetTabStops)
END_MESSAGE_MAP()

V_MFC_HorizontalScrollListBox::V_MFC_HorizontalScrollListBox() = default;

// Destroying the window here, while the vectors still exist, lets messages sent during destruction
// reach this class's handlers.
V_MFC_HorizontalScrollListBox::~V_MFC_HorizontalScrollListBox()
{
    DestroyWindow();
}

// The string is read back from the list box by index, so it must already be in the list when this
// runs.
int32_t V_MFC_HorizontalScrollListBox::MeasureString(int index)
{
    CString text;
    GetText(index, text);
    CClientDC dc(this);
    // A fresh client DC holds the system font, so the list box's own font is selected before
    // measuring and the old one put back before the DC is released.
    CFont* pOldFont = dc.SelectObject(GetFont());
    int32_t width = 0;
    if ((GetStyle() & LBS_USETABSTOPS) != 0)
        width = dc.GetTabbedTextExtent(text, text.GetLength(), m_NumTabStops,
                                       m_TabStops.empty() ? nullptr : m_TabStops.data())
                    .cx;
    else
        width = dc.GetTextExtent(text, text.GetLength()).cx;
    dc.SelectObject(pOldFont);
    return width + kHorizontalListMargin;
}

void V_MFC_HorizontalScrollListBox::MeasureAll()
{
    m_StringWidths.clear();
    m_MaxWidth = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        const int32_t width = MeasureString(i);
        m_StringWidths.push_back(width);
        m_MaxWidth = std::max(m_MaxWidth, width);
    }
    SetHorizontalExtent(m_MaxWidth);
}

// Shared by adding and inserting: the list box stores the string first, because measuring reads it
// back by index.
LRESULT V_MFC_HorizontalScrollListBox::OnNewString(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (result == LB_ERR || result == LB_ERRSPACE || m_bSuspended != 0)
        return result;
    if (m_TabStops.empty())
    {
        // Setting the first stop measures every string, the new one included.
        int stop = kHorizontalListFirstStop;
        SendMessage(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
        return result;
    }
    // The index comes from the result, not from wParam: a sorted list box picks the place itself,
    // and inserting at -1 appends.
    const int index = static_cast<int>(result);
    const int32_t width = MeasureString(index);
    // Strings added while suspended have no width, so the index can lie past the end of the
    // widths; it is then held to the end, such as 9 to 4 when four widths are known.
    const size_t at = std::min(static_cast<size_t>(index), m_StringWidths.size());
    m_StringWidths.insert(m_StringWidths.begin() + static_cast<std::ptrdiff_t>(at), width);
    m_MaxWidth = std::max(m_MaxWidth, width);
    SetHorizontalExtent(m_MaxWidth);
    return result;
}

LRESULT V_MFC_HorizontalScrollListBox::OnAddString(WPARAM wParam, LPARAM lParam)
{
    return OnNewString(LB_ADDSTRING, wParam, lParam);
}

LRESULT V_MFC_HorizontalScrollListBox::OnInsertString(WPARAM wParam, LPARAM lParam)
{
    return OnNewString(LB_INSERTSTRING, wParam, lParam);
}

LRESULT V_MFC_HorizontalScrollListBox::OnDeleteString(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProc(LB_DELETESTRING, wParam, lParam);
    if (result == LB_ERR || m_bSuspended != 0)
        return result;
    const size_t index = static_cast<size_t>(wParam);
    if (index >= m_StringWidths.size())
        return result;
    const int32_t width = m_StringWidths[index];
    m_StringWidths.erase(m_StringWidths.begin() + static_cast<std::ptrdiff_t>(index));
    // The maximum can only fall when a widest string goes. Of widths 40, 90 and 60, deleting the
    // 60 keeps 90, while deleting the 90 searches the rest and finds 60; an emptied list gives 0.
    if (width >= m_MaxWidth)
    {
        const auto widest = std::max_element(m_StringWidths.begin(), m_StringWidths.end());
        m_MaxWidth = widest == m_StringWidths.end() ? 0 : *widest;
    }
    SetHorizontalExtent(m_MaxWidth);
    return result;
}

LRESULT V_MFC_HorizontalScrollListBox::OnResetContent(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProc(LB_RESETCONTENT, wParam, lParam);
    if (m_bSuspended == 0)
    {
        m_StringWidths.clear();
        m_MaxWidth = 0;
        SetHorizontalExtent(0);
    }
    return result;
}

LRESULT V_MFC_HorizontalScrollListBox::OnSetTabStops(WPARAM wParam, LPARAM lParam)
{
    // When the list box refuses the stops, the earlier stops and widths stay in force.
    if (DefWindowProc(LB_SETTABSTOPS, wParam, lParam) == 0)
        return 0;
    const int count = static_cast<int>(wParam);
    const int* stops = reinterpret_cast<const int*>(lParam);
    m_NumTabStops = count;
    m_TabStops.clear();
    if (count > 0 && stops != nullptr)
    {
        CClientDC dc(this);
        CFont* pOldFont = dc.SelectObject(GetFont());
        const CString alphabet(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The 52 letters over 26 give twice the average width, and adding 1 before halving rounds
        // it: 338 pixels give 13, then 7. A stop is in quarters of that average, also rounded, so
        // a stop of 2 becomes (7 * 2 + 2) / 4 = 4 pixels.
        const int average = (dc.GetTextExtent(alphabet, alphabet.GetLength()).cx / 26 + 1) / 2;
        dc.SelectObject(pOldFont);
        for (int i = 0; i < count; ++i)
            m_TabStops.push_back((average * stops[i] + 2) / 4);
    }
    else
        m_NumTabStops = 0;
    // With the stops freed, the strings are measured at the default stops; the next new string sets the first.
    if (m_bSuspended == 0)
        MeasureAll();
    return TRUE;
}

void V_MFC_HorizontalScrollListBox::ScrollToEnd()
{
    UpdateWindow();
    CRect client;
    GetClientRect(&client);
    const int itemHeight = GetItemHeight(0);
    // Only whole rows count: 100 pixels at 16 a row give 6. The test for 0 avoids a division by
    // zero.
    const int visible = itemHeight == 0 ? 0 : client.Height() / itemHeight;
    const int count = GetCount();
    if (count > visible)
        SetTopIndex(count - visible + 1);
}

int V_MFC_HorizontalScrollListBox::FindItemData(DWORD_PTR value) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetItemData(i) == value)
            return i;
    return -1;
}
