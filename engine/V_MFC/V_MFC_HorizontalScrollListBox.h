#pragma once
// A list box whose horizontal scroll extent follows its widest string, so long entries can be scrolled into view.
// Strings are measured in the list box's font, with its tab stops when it has LBS_USETABSTOPS.

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class V_MFC_HorizontalScrollListBox : public CListBox
{
    DECLARE_DYNAMIC(V_MFC_HorizontalScrollListBox)
public:
    V_MFC_HorizontalScrollListBox();
    ~V_MFC_HorizontalScrollListBox() override;

    // While suspended nothing is measured; resuming measures nothing either.
    void SuspendExtentUpdates() { m_bSuspended = 1; }
    void ResumeExtentUpdates() { m_bSuspended = 0; }
    // Brings the last string into view.
    void ScrollToEnd();
    // The first string whose item data is the value, or -1.
    int FindItemData(DWORD_PTR value) const;

    LRESULT OnAddString(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsertString(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteString(WPARAM wParam, LPARAM lParam);
    LRESULT OnResetContent(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetTabStops(WPARAM wParam, LPARAM lParam);

    uint32_t m_bSuspended = 0;
    // The measured width of each string, in list order.
    std::vector<int32_t> m_StringWidths;
    int32_t m_MaxWidth = 0;
    int32_t m_NumTabStops = 0;
    // In pixels; empty when no stops were set (or zero stops freed them).
    std::vector<int32_t> m_TabStops;

private:
    LRESULT OnNewString(UINT message, WPARAM wParam, LPARAM lParam);
    int32_t MeasureString(int index);
    void MeasureAll();

    DECLARE_MESSAGE_MAP()
};
