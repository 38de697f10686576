#pragma once
// The kit's property tree: named rows with a value, a description and a category, grouped under their categories
// (which fold), a description area under the rows, and an editor window per row that the tree places over the
// value cell while the row is edited. When an edit ends (Enter, a click elsewhere, or the owner's EndEditMode with
// saving), OnPropertyChanged hears the row, the old and the new text; a nonzero answer stores the new text, zero
// leaves the old one standing. Escape ends the edit without asking.

#include "mfc/window/CWnd.h"

#include <vector>

using HPROPERTY = struct OXPROPERTY__*;

class COXPropertyTree : public CWnd
{
    DECLARE_DYNAMIC(COXPropertyTree)
public:
    using CWnd::Create;
    COXPropertyTree();
    ~COXPropertyTree() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HPROPERTY InsertProperty(LPCTSTR lpszName, LPCTSTR lpszValue, LPCTSTR lpszDescription, LPCTSTR lpszCategory,
                             CWnd* pEditWnd);
    BOOL DeleteProperty(HPROPERTY hProperty);
    void DeleteAllProperties();
    int GetPropertyCount() const { return static_cast<int>(m_Rows.size()); }
    HPROPERTY GetProperty(int nIndex) const;
    CString GetPropertyName(HPROPERTY hProperty) const;
    CString GetPropertyValue(HPROPERTY hProperty) const;
    // A null handle does nothing.
    BOOL SetPropertyValue(HPROPERTY hProperty, LPCTSTR lpszValue);
    CString GetPropertyDescription(HPROPERTY hProperty) const;
    CString GetPropertyCategory(HPROPERTY hProperty) const;

    // Selects the row and opens its editor with the row's text.
    BOOL StartEdit(HPROPERTY hProperty);
    // Ends the open edit: with bSave the owner's hook is asked first; without, the editor just closes.
    void EndEditMode(BOOL bSave = TRUE);
    CWnd* GetEditWnd() const { return m_pEditWnd; }
    HPROPERTY GetEditProperty() const { return m_hEditProperty; }
    HPROPERTY GetSelectedProperty() const { return m_hSelected; }
    // The strip of category buttons above the rows; hidden, the tree shows rows only.
    void ShowCategoryBar(BOOL bShow);
    BOOL IsCategoryExpanded(LPCTSTR lpszCategory) const;
    void ExpandCategory(LPCTSTR lpszCategory, BOOL bExpand);

    virtual BOOL OnPropertyChanged(HPROPERTY hProperty, LPCTSTR lpszOldValue, LPCTSTR lpszNewValue);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

protected:
    struct Row;
    struct Line
    {
        bool category;
        std::u16string categoryName;
        Row* row;
    };
    std::vector<Line> Lines() const;
    CRect ValueRect(int line) const;
    void PlaceEditor();
    int RowHeight() const;
    int DescriptionHeight() const;
    void UpdateScroll();

    // Owned; plain pointers keep <memory> out of every file that includes the framework.
    std::vector<Row*> m_Rows;
    std::vector<std::u16string> m_Collapsed;
    CWnd* m_pEditWnd = nullptr;
    HPROPERTY m_hEditProperty = nullptr;
    HPROPERTY m_hSelected = nullptr;
    BOOL m_bCategoryBar = TRUE;
    int m_nTop = 0;
    bool m_bEnding = false;

    DECLARE_MESSAGE_MAP()
};
