#pragma once
// The Markers mode's panel, a form view of dialog 332: the marker type placed next, the placed markers by type in a
// multi-selection tree, the town grids and the trans-level cylinders with the switches that place them instead of
// markers, the type of new town grids, and the level's Korrin fall resource level.

#include "V_MFC/V_MFC_MultiTreeCtrl.h"
#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_Marker;
class V_Vector;

class CMarkerView : public CFormView
{
    DECLARE_DYNCREATE(CMarkerView)
public:
    CMarkerView();
    ~CMarkerView() override;

    void OnInitialUpdate() override;
    // Rebuilds what the marker notification's hint object names, whoever sent it.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // Refills the type combo (choosing "Script Waypoint" when it is loaded), the type roots and the Korrin fall rows.
    void FillMarkerTypeCombo();
    // A root per loaded type, "<name> (<count>)".
    void FillTypeRoots();
    // The markers of each type under its root, sorted; the selection's first marker shown and the type of the marker
    // removed last expanded.
    void FillUsedMarkerTree();
    // Each marker item selected as its marker is.
    void SyncTreeSelection();
    void FillGridList();
    void FillCylinderList();

    void OnSelchangeMarkerType();
    void OnSelchangedUsedMarkers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkUsedMarkers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeydownUsedMarkers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPlaceGrid();
    void OnSelchangeGridList();
    void OnDblclkGridList();
    void OnPlaceCylinder();
    void OnSelchangeCylinderList();
    void OnDblclkCylinderList();
    // Delete on the cylinder list removes the current cylinder directly (-2: handled), on the grid list it deletes
    // the selected grids as one history step; -1 lets the list handle the key.
    int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    void OnSelchangeGridType();
    void OnSelchangeKorrinFall();

    CComboBox m_MarkerTypeCombo;
    V_MFC_MultiTreeCtrl m_UsedMarkerTree;
    CButton m_PlaceGridButton;
    CListBox m_GridList;
    CComboBox m_GridTypeCombo;
    CButton m_PlaceCylinderButton;
    CListBox m_CylinderList;
    CComboBox m_KorrinFallCombo;
    CEdit m_KorrinThreshold;
    CEdit m_KorrinCountMinimum;
    CEdit m_KorrinCountMaximum;
    // The tree's root of each marker type by type index; null for a type whose entry is not loaded.
    std::vector<HTREEITEM> m_TypeRoots;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    HTREEITEM TypeRoot(uint32_t markerType) const;
    void SetRootText(uint32_t markerType);
    // The marker a tree item names; null for a root.
    Editor_Marker* MarkerOf(HTREEITEM hItem) const;
    void ShowResourceLevel(uint32_t row);
    // The placing switches as the manager has them.
    void ShowPlaceButtons();
    // Place Grid (grid) or Place Cyl as its button was left by the click; turning one on turns the other off.
    void SetPlaceSwitch(CButton& button, bool grid);
    // The 3D view's camera onto the point, the terrain's height there when the point has none of its own.
    void VisitPoint(CMedDoc& doc, float x, float y, const V_Vector* pPosition);
    // A double click first chooses the line as a single click does; then the data of the current line, false
    // without a document or a line.
    bool ChooseListLine(CListBox& list, void (CMarkerView::*onSelchange)(), CMedDoc*& pDoc, uint32_t& data);
};
