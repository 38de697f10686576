#pragma once
// The Lakes mode's panel, a form view of dialog 199: the level's lakes, of which the chosen one is the lake manager's
// current lake; the mode's tool and tool settings, which live in the document; and a context menu on a lake that
// opens its property sheet and water-level dialog, colours its bed and copies its settings to other lakes, each
// change an undoable command. The copy buffer lives as long as the panel.

#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/LakeSettingsCopy.h"
#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CEditLakeView : public CFormView
{
    DECLARE_DYNCREATE(CEditLakeView)
public:
    CEditLakeView();
    ~CEditLakeView() override;

    void OnInitialUpdate() override;
    // Lakes created (66) or merged (67) fill the list again.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Every trackbar is read whichever moved; the values take effect with the next stroke.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSelchangeLakeList();
    // The camera keeps its direction and distance and looks at the lake's middle.
    void OnDblclkLakeList();
    // The tool is taken when the drop-down closes; the 3D view's lake-tool keys come here too.
    void OnCloseupToolCombo();
    void OnUseFixedValue();
    // Asks first; it cannot be undone.
    void OnResetWaterTranslucency();
    // Only over an entry of the list, which is chosen first: every command acts on the lake under the cursor.
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCopyData();
    void OnPasteData();
    void OnPasteDataToAll();
    void OnColorLakeBottom();
    void OnSetWaterPlaneHeight();
    // The sheet edits the lake in place; afterwards the lake is put back and what the sheet left is recorded as
    // one step after OK, or dropped after Cancel.
    void OnLakeProperties();
    void OnBrowseCubemapTexture();

    // The list again from the lake manager's used lakes, with none chosen.
    void RefreshLakeList();
    // The tool's own controls shown, the others hidden.
    void UpdateToolControls();
    // The list entry of the lake, in the lake panel that fills the main frame's left pane, shows the name at its
    // sorted place; the entry is found by the lake's ID, so a lake whose name differs from another's only in case
    // keeps its own.
    static void ShowLakeName(uint32_t lakeID, const V_String& name, bool select);

    CListBox m_LakeList;
    CComboBox m_ToolCombo;
    CButton m_UseFixedValueCheck;
    CSliderCtrl m_FixedValueSlider;
    CSliderCtrl m_MaxDepthSlider;
    CButton m_ResetTranslucencyButton;
    CSliderCtrl m_PointDensitySlider;
    CStatic m_MaxDepthLabel;
    CStatic m_FixedValueLabel;
    CSliderCtrl m_RoughenRangeSlider;
    CStatic m_RoughenRangeLabel;
    CEdit m_CubemapEdit;
    CMenu m_PopupMenu;
    LakeSettingsCopy m_CopyBuffer;
    Editor_Water m_ScratchLake;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The document; null, after the assertion, without one.
    CMedDoc* RequireDocument() const;
    // The chosen lake's ID, or -1.
    uint32_t SelectedLakeID() const;
    void RedrawView() const;
};
