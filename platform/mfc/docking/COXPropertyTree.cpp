/*
 * Draws a scrolling list of named values under foldable headings and lets one value at a time be
 * edited in a window laid over its cell. Lines() flattens the rows into what is on show; painting,
 * hit testing and editor placement use indexes into that list, counted from m_nTop. A click on
 * another row ends the open edit, and StartEdit opens the next; EndEditMode asks OnPropertyChanged
 * before it stores text. Scrolling, folding and resizing call UpdateScroll first, which clamps
 * m_nTop, and then PlaceEditor, which reads it.
 */
#include "mfc/docking/COXPropertyTree.h"

#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(COXPropertyTree, CWnd)

BEGIN_MESSAGE_MAP(COXPropertyTree, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

struct COXPropertyTree::Row
{
    std::u16string name;
    std::u16string value;
    std::u16string description;
    std::u16string category;
    // Not owned: deleting the row leaves the editor window alone.
    CWnd* editor = nullptr;
};

namespace
{
constexpr int kCategoryBarHeight = 22;
constexpr int kDescriptionLines = 3;
} // namespace

COXPropertyTree::COXPropertyTree() = default;
// Row is complete only in this file, so the deletes have to stay here and not move to the header.
COXPropertyTree::~COXPropertyTree()
{
    for (Row* row : m_Rows)
        delete row;
}

BOOL COXPropertyTree::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CLIPCHILDREN keeps OnPaint, which fills the whole client area, from painting over the
    // open editor.
    return CWnd::CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(CS_DBLCLKS), nullptr,
                          dwStyle | WS_CHILD | WS_VSCROLL | WS_CLIPCHILDREN, rect, pParentWnd, nID);
}

// With a base unit height of 16 a row is 22 pixels high. Drawing, hit testing, scrolling and
// ValueRect all use this one height, which keeps them agreed on where a line lies.
int COXPropertyTree::RowHeight() const
{
    return static_cast<int>(AfxDialogBaseUnits(nullptr).cy) + 6;
}

// With the same height of 16 this is 16 * 3 + 8 = 56 pixels, taken off the bottom of the space for
// rows.
int COXPropertyTree::DescriptionHeight() const
{
    return static_cast<int>(AfxDialogBaseUnits(nullptr).cy) * kDescriptionLines + 8;
}

// Rows in order of their categories' first appearance; a row without category comes first, a folded category
// shows its heading only.
std::vector<COXPropertyTree::Line> COXPropertyTree::Lines() const
{
    // Example: rows A (category X), B (none), C (Y) and D (X) give B, heading X, A, D, heading Y,
    // C. With X folded they give B, heading X, heading Y, C.
    std::vector<Line> lines;
    for (const auto& row : m_Rows)
        if (row->category.empty())
            lines.push_back({false, u"", row});
    std::vector<std::u16string> categories;
    for (const auto& row : m_Rows)
        if (!row->category.empty() && std::find(categories.begin(), categories.end(), row->category) == categories.end())
            categories.push_back(row->category);
    for (const std::u16string& category : categories)
    {
        lines.push_back({true, category, nullptr});
        if (std::find(m_Collapsed.begin(), m_Collapsed.end(), category) != m_Collapsed.end())
            continue;
        for (const auto& row : m_Rows)
            if (row->category == category)
                lines.push_back({false, category, row});
    }
    return lines;
}

HPROPERTY COXPropertyTree::InsertProperty(LPCTSTR lpszName, LPCTSTR lpszValue, LPCTSTR lpszDescription,
                                          LPCTSTR lpszCategory, CWnd* pEditWnd)
{
    auto row = std::make_unique<Row>();
    row->name = lpszName != nullptr ? lpszName : u"";
    row->value = lpszValue != nullptr ? lpszValue : u"";
    row->description = lpszDescription != nullptr ? lpszDescription : u"";
    row->category = lpszCategory != nullptr ? lpszCategory : u"";
    row->editor = pEditWnd;
    if (pEditWnd != nullptr && pEditWnd->m_hWnd != nullptr)
        pEditWnd->ShowWindow(SW_HIDE);
    // The handle is the row's address. It stays the same when m_Rows grows or other rows are
    // deleted, which an index would not.
    const HPROPERTY handle = reinterpret_cast<HPROPERTY>(row.get());
    m_Rows.push_back(row.release());
    UpdateScroll();
    Invalidate(FALSE);
    return handle;
}

BOOL COXPropertyTree::DeleteProperty(HPROPERTY hProperty)
{
    auto found = std::find_if(m_Rows.begin(), m_Rows.end(),
                              [&](Row* row) { return reinterpret_cast<HPROPERTY>(row) == hProperty; });
    if (found == m_Rows.end())
        return FALSE;
    // The edit is dropped unsaved, so OnPropertyChanged is not asked about a row that is going
    // away.
    if (m_hEditProperty == hProperty)
        EndEditMode(FALSE);
    if (m_hSelected == hProperty)
        m_hSelected = nullptr;
    delete *found;
    m_Rows.erase(found);
    UpdateScroll();
    Invalidate(FALSE);
    return TRUE;
}

void COXPropertyTree::DeleteAllProperties()
{
    EndEditMode(FALSE);
    for (Row* row : m_Rows)
        delete row;
    // m_Collapsed is kept: a category of the same name added later starts folded if it was folded
    // before.
    m_Rows.clear();
    m_hSelected = nullptr;
    m_nTop = 0;
    UpdateScroll();
    Invalidate(FALSE);
}

// Indexes follow the order of insertion, not the order on screen that Lines() makes.
HPROPERTY COXPropertyTree::GetProperty(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPropertyCount())
        return nullptr;
    return reinterpret_cast<HPROPERTY>(m_Rows[static_cast<size_t>(nIndex)]);
}

namespace
{
// Compares addresses and never reads through the handle, so a null or unknown handle gives null.
// The getters turn that into an empty string, SetPropertyValue and StartEdit into FALSE. It is a
// template because Row is a protected type that a free function cannot name.
template <typename Rows> auto FindRow(const Rows& rows, HPROPERTY handle)
{
    for (auto* row : rows)
        if (reinterpret_cast<HPROPERTY>(row) == handle)
            return row;
    return static_cast<typename Rows::value_type>(nullptr);
}
} // namespace

CString COXPropertyTree::GetPropertyName(HPROPERTY hProperty) const
{
    const Row* row = FindRow(m_Rows, hProperty);
    return row != nullptr ? CString(row->name) : CString();
}

CString COXPropertyTree::GetPropertyValue(HPROPERTY hProperty) const
{
    const Row* row = FindRow(m_Rows, hProperty);
    return row != nullptr ? CString(row->value) : CString();
}

CString COXPropertyTree::GetPropertyDescription(HPROPERTY hProperty) const
{
    const Row* row = FindRow(m_Rows, hProperty);
    return row != nullptr ? CString(row->description) : CString();
}

CString COXPropertyTree::GetPropertyCategory(HPROPERTY hProperty) const
{
    const Row* row = FindRow(m_Rows, hProperty);
    return row != nullptr ? CString(row->category) : CString();
}

// Writes the row directly: OnPropertyChanged is not asked, and an open editor keeps the text it
// shows.
BOOL COXPropertyTree::SetPropertyValue(HPROPERTY hProperty, LPCTSTR lpszValue)
{
    Row* row = FindRow(m_Rows, hProperty);
    if (row == nullptr)
        return FALSE;
    row->value = lpszValue != nullptr ? lpszValue : u"";
    Invalidate(FALSE);
    return TRUE;
}

CRect COXPropertyTree::ValueRect(int line) const
{
    CRect client;
    GetClientRect(&client);
    const int top = (m_bCategoryBar ? kCategoryBarHeight : 0) + (line - m_nTop) * RowHeight();
    const int split = client.Width() * 45 / 100;
    return CRect(split + 1, top, client.right, top + RowHeight() - 1);
}

void COXPropertyTree::PlaceEditor()
{
    if (m_pEditWnd == nullptr || m_hEditProperty == nullptr)
        return;
    const std::vector<Line> lines = Lines();
    // Headings carry a null row and m_hEditProperty is not null here, so a heading cannot match.
    for (size_t i = 0; i < lines.size(); ++i)
        if (reinterpret_cast<HPROPERTY>(lines[i].row) == m_hEditProperty)
        {
            const CRect cell = ValueRect(static_cast<int>(i));
            m_pEditWnd->MoveWindow(&cell);
            return;
        }
    // The edited row is folded away: the edit ends.
    EndEditMode(TRUE);
}

BOOL COXPropertyTree::StartEdit(HPROPERTY hProperty)
{
    Row* row = FindRow(m_Rows, hProperty);
    if (row == nullptr)
        return FALSE;
    // There is one pair of edit fields for the whole tree, so the other row's edit is saved and
    // closed before they are taken over.
    if (m_hEditProperty != nullptr && m_hEditProperty != hProperty)
        EndEditMode(TRUE);
    m_hSelected = hProperty;
    Invalidate(FALSE);
    // A row without an editor window is still selected; FALSE then tells OnLButtonDown to take the
    // focus for the tree.
    if (row->editor == nullptr || row->editor->m_hWnd == nullptr)
        return FALSE;
    m_pEditWnd = row->editor;
    m_hEditProperty = hProperty;
    // The text goes in before PlaceEditor, because that call may end the edit with saving, and the
    // editor must then hold this row's text and not what an earlier edit left in it.
    m_pEditWnd->SetWindowText(row->value.c_str());
    PlaceEditor();
    // PlaceEditor has already ended the edit and cleared m_pEditWnd if the row's category is
    // folded.
    if (m_pEditWnd != nullptr)
    {
        m_pEditWnd->ShowWindow(SW_SHOW);
        m_pEditWnd->SetFocus();
    }
    return TRUE;
}

void COXPropertyTree::EndEditMode(BOOL bSave)
{
    // m_bEnding stops re-entry: if the hook or a focus callback calls back in while an edit is
    // ending, the nested call returns at once and the hook is not asked twice.
    if (m_hEditProperty == nullptr || m_bEnding)
        return;
    m_bEnding = true;
    const HPROPERTY edited = m_hEditProperty;
    CWnd* editor = m_pEditWnd;
    if (bSave && editor != nullptr)
    {
        CString newText;
        editor->GetWindowText(newText);
        const CString oldText = GetPropertyValue(edited);
        // The hook is asked even when the text has not changed. SetPropertyValue looks the row up
        // again, so a row that the hook deleted is simply not found.
        if (OnPropertyChanged(edited, oldText, newText))
            SetPropertyValue(edited, newText);
    }
    // The owner may have ended the edit itself while it was asked.
    if (m_hEditProperty == edited)
    {
        if (editor != nullptr && ::IsWindow(editor->m_hWnd))
            editor->ShowWindow(SW_HIDE);
        m_pEditWnd = nullptr;
        m_hEditProperty = nullptr;
    }
    // Lifted only after the editor is hidden, since hiding a window that has the focus can run the
    // owner's focus callback.
    m_bEnding = false;
    Invalidate(FALSE);
}

BOOL COXPropertyTree::OnPropertyChanged(HPROPERTY, LPCTSTR, LPCTSTR)
{
    return TRUE;
}

void COXPropertyTree::ShowCategoryBar(BOOL bShow)
{
    m_bCategoryBar = bShow;
    PlaceEditor();
    Invalidate(FALSE);
}

BOOL COXPropertyTree::IsCategoryExpanded(LPCTSTR lpszCategory) const
{
    return std::find(m_Collapsed.begin(), m_Collapsed.end(), std::u16string(lpszCategory)) == m_Collapsed.end();
}

void COXPropertyTree::ExpandCategory(LPCTSTR lpszCategory, BOOL bExpand)
{
    const std::u16string category = lpszCategory != nullptr ? lpszCategory : u"";
    // Folding goes by name, not by row. Erasing first keeps a name in the list at most once, so
    // folding twice still takes one unfold.
    std::erase(m_Collapsed, category);
    if (!bExpand)
        m_Collapsed.push_back(category);
    UpdateScroll();
    PlaceEditor();
    Invalidate(FALSE);
}

BOOL COXPropertyTree::PreTranslateMessage(MSG* pMsg)
{
    // The parent test covers an editor such as a combo box, whose keys go to its edit child. Enter
    // and Escape are consumed here; other keys go on to the base class.
    if (m_pEditWnd != nullptr && pMsg->message == WM_KEYDOWN &&
        (pMsg->hwnd == m_pEditWnd->m_hWnd || ::GetParent(pMsg->hwnd) == m_pEditWnd->m_hWnd))
    {
        if (pMsg->wParam == VK_RETURN)
        {
            EndEditMode(TRUE);
            SetFocus();
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE)
        {
            EndEditMode(FALSE);
            SetFocus();
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void COXPropertyTree::UpdateScroll()
{
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // Whole rows that fit, at least 1 even in a tiny window. With a client height of 300, the bar
    // on, a description area of 56 and rows of 22, this is (300 - 22 - 56) / 22 = 10.
    const int visible = std::max((client.Height() - (m_bCategoryBar ? kCategoryBarHeight : 0) - DescriptionHeight()) /
                                     std::max(RowHeight(), 1),
                                 1);
    const int count = static_cast<int>(Lines().size());
    // With 25 lines and 10 visible, m_nTop may run from 0 to 15. The range 0 to 24 with a page of
    // 10 set below lets the thumb reach the same 15.
    m_nTop = std::clamp(m_nTop, 0, std::max(count - visible, 0));
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(count - 1, 0),
                       static_cast<UINT>(visible), m_nTop, 0};
    SetScrollInfo(SB_VERT, &info, TRUE);
}

BOOL COXPropertyTree::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    return TRUE;
}

void COXPropertyTree::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    int top = 0;
    if (m_bCategoryBar)
    {
        CRect bar(0, 0, client.right, kCategoryBarHeight);
        dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        top = kCategoryBarHeight;
    }
    const int split = client.Width() * 45 / 100;
    const int bottom = client.bottom - DescriptionHeight();
    const std::vector<Line> lines = Lines();
    const Row* selected = FindRow(m_Rows, m_hSelected);
    // The cast needs m_nTop to be zero or more, which the clamp in UpdateScroll provides.
    for (size_t i = static_cast<size_t>(m_nTop); i < lines.size(); ++i)
    {
        const int y = top + static_cast<int>(i - static_cast<size_t>(m_nTop)) * RowHeight();
        // The last row drawn may reach below this edge; the description area is painted after the
        // rows and covers the excess.
        if (y >= bottom)
            break;
        CRect line(0, y, client.right, y + RowHeight());
        if (lines[i].category)
        {
            dc.FillSolidRect(&line, ::GetSysColor(COLOR_BTNFACE));
            const bool open = IsCategoryExpanded(lines[i].categoryName.c_str());
            const std::u16string text = (open ? u"- " : u"+ ") + lines[i].categoryName;
            dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
            CRect label(line.left + 4, line.top, line.right, line.bottom);
            dc.DrawText(text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            continue;
        }
        const Row* row = lines[i].row;
        CRect name(line.left + 14, line.top, split, line.bottom);
        if (row == selected)
            dc.FillSolidRect(0, line.top, split, line.Height(), ::GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(::GetSysColor(row == selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        dc.DrawText(row->name.c_str(), static_cast<int>(row->name.size()), &name,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        CRect value(split + 4, line.top, line.right - 2, line.bottom);
        dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawText(row->value.c_str(), static_cast<int>(row->value.size()), &value,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The grid lines go on last, so that the highlight does not hide them.
        dc.FillSolidRect(0, line.bottom - 1, client.right, 1, ::GetSysColor(COLOR_BTNFACE));
        dc.FillSolidRect(split, line.top, 1, line.Height(), ::GetSysColor(COLOR_BTNFACE));
    }
    CRect description(0, bottom, client.right, client.bottom);
    dc.FillSolidRect(&description, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&description, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if (selected != nullptr)
    {
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        CRect title(description.left + 4, description.top + 2, description.right - 4, description.bottom - 2);
        dc.DrawText(selected->name.c_str(), static_cast<int>(selected->name.size()), &title,
                    DT_SINGLELINE | DT_NOPREFIX);
        // The description starts RowHeight() - 4 below the title's top: 18 pixels with rows of 22.
        CRect text(title.left, title.top + RowHeight() - 4, title.right, title.bottom);
        dc.DrawText(selected->description.c_str(), static_cast<int>(selected->description.size()), &text,
                    DT_WORDBREAK | DT_NOPREFIX);
    }
}

void COXPropertyTree::OnSize(UINT, int, int)
{
    UpdateScroll();
    PlaceEditor();
    Invalidate(FALSE);
}

void COXPropertyTree::OnLButtonDown(UINT, CPoint point)
{
    const int top = m_bCategoryBar ? kCategoryBarHeight : 0;
    CRect client;
    GetClientRect(&client);
    // Leaving here for clicks above the rows also keeps point.y - top from going negative in the
    // index below.
    if (point.y < top || point.y >= client.bottom - DescriptionHeight())
    {
        EndEditMode(TRUE);
        return;
    }
    // The reverse of ValueRect: with the bar on, rows of 22 and m_nTop 2, a click at y 95 gives
    // (95 - 22) / 22 + 2 = 5.
    const size_t index = static_cast<size_t>((point.y - top) / RowHeight() + m_nTop);
    const std::vector<Line> lines = Lines();
    if (index >= lines.size())
    {
        EndEditMode(TRUE);
        SetFocus();
        return;
    }
    if (lines[index].category)
    {
        EndEditMode(TRUE);
        // The hook may have changed the rows during EndEditMode, but each Line holds its own copy
        // of the category name, so the name is still good.
        ExpandCategory(lines[index].categoryName.c_str(), !IsCategoryExpanded(lines[index].categoryName.c_str()));
        return;
    }
    const HPROPERTY clicked = reinterpret_cast<HPROPERTY>(lines[index].row);
    // A click on the name of the row being edited leaves its edit open.
    if (clicked == m_hEditProperty)
        return;
    // Only the handle is used after this call. StartEdit looks it up afresh, so a row that the
    // hook removed gives FALSE and the tree takes the focus.
    EndEditMode(TRUE);
    if (!StartEdit(clicked))
        SetFocus();
}

void COXPropertyTree::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    switch (nSBCode)
    {
    case SB_LINEUP:
        --m_nTop;
        break;
    case SB_LINEDOWN:
        ++m_nTop;
        break;
    case SB_PAGEUP:
        // A page is a fixed five lines, whatever the window's height.
        m_nTop -= 5;
        break;
    case SB_PAGEDOWN:
        m_nTop += 5;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        m_nTop = static_cast<int>(nPos);
        break;
    default:
        return;
    }
    // The steps above may overshoot: a line up from 0 makes m_nTop -1, and UpdateScroll brings it
    // back to 0 before PlaceEditor uses it.
    UpdateScroll();
    PlaceEditor();
    Invalidate(FALSE);
}

BOOL COXPropertyTree::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // One notch away from the user is +120, which is WHEEL_DELTA, and moves the view up one line.
    m_nTop -= zDelta / WHEEL_DELTA;
    UpdateScroll();
    PlaceEditor();
    Invalidate(FALSE);
    return TRUE;
}
