#pragma once
// The Passability mode's panel, a form view of dialog 219: the pathing category shown and painted, the paint tool
// (impassability, passability, roadblocks) and the overlays, the clear buttons, and the roadblock groups of the
// current terrain layer and category as a tree in which regions are regrouped, highlighted and visited. Its state
// lives in the document, so the mode reopens as it was left.

#include "editor/markup/RoadblockRegionPropsDlg.h"
#include "editor/shell/DragDropTreeCtrl.h"
#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Region;

class CPathDataView : public CFormView
{
    DECLARE_DYNCREATE(CPathDataView)
public:
    CPathDataView();
    ~CPathDataView() override;

    void OnInitialUpdate() override;
    // The region tree is rebuilt when the regions, the level or the terrain layer change; a camera move repaints.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnDisplayUserPassability();
    void OnPaintImpassability();
    void OnPaintPassability();
    void OnPaintRoadblocks();
    void OnDisplayRoadblocks();
    void OnClearUserImpassability();
    void OnClearUserPassability();
    void OnSelchangePathingCategory();
    void OnGenerateRegions();
    // Asks first; whatever the answer, the regions are generated again.
    void OnClearAllRoadblocks();
    void OnDblclkRegionTree(NMHDR* pNMHDR, LRESULT* pResult);
    // Gives the selected group or region another group ID through the dialog.
    void OnRclickRegionTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangedRegionTree(NMHDR* pNMHDR, LRESULT* pResult);

    // The 3D view's keys choose a tool by clearing all three buttons first.
    void UncheckPaintButtons();
    // "Roadblock Groups" with a folder per group in use, ascending, and under each its regions in region order.
    void FillRegionTree();
    // After a drop: every region takes the group of the folder it stands in now.
    void RegroupRegionsAfterDrop();

    // The ID a region item's text names: the number after "Region ", 0 without one.
    static uint32_t RegionIDFromText(const char16_t* text);

    CButton m_DisplayUserPassabilityCheck;
    CButton m_PaintImpassabilityButton;
    CButton m_PaintPassabilityButton;
    CComboBox m_PathingCategoryCombo;
    int m_DisplayUserPassability = 0;
    CButton m_DisplayRoadblocksCheck;
    CButton m_PaintRoadblocksButton;
    CButton m_ClearAllRoadblocksButton;
    CButton m_GenerateRegionsButton;
    CImageList m_ImageList;
    CDragDropTreeCtrl m_RegionTree;
    CRoadblockRegionPropsDlg m_RoadblockRegionPropsDlg;
    CToolTipCtrl m_ToolTip;
    bool m_ToolTipsAdded = false;
    CButton m_RoadblocksGroup;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The region of the current layer and category with the ID; null (after the assertion of what is missing) when
    // there is none.
    Region* FindRegion(CMedDoc& doc, uint32_t regionID) const;
    // The region a region item of the tree names; null for the root and the folders.
    bool IsRegionItem(HTREEITEM hItem) const;
    bool IsFolderItem(HTREEITEM hItem) const;
    // Every region item under the folder gets the group; false when a region was missing.
    bool SetFolderGroup(CMedDoc& doc, HTREEITEM hFolder, int32_t groupID);
    // The regions' group IDs are level data outside the history.
    void GroupsEdited(CMedDoc& doc);
    void RedrawView(CMedDoc& doc);
    // The paint button's tool, when the click left it checked.
    void ChoosePaintTool(CButton& button, uint32_t tool);
    // The current category's painted map cleared as a history step.
    template <typename Command> void ClearUserMap();
    void LoadButtonPicture(CButton& button, CBitmap& bitmap, UINT bitmapID);

    CBitmap m_PaintImpassabilityPicture;
    CBitmap m_PaintPassabilityPicture;
    CBitmap m_PaintRoadblocksPicture;
};
