#pragma once
// The objects panel: the left pane after start-up, a form view of dialog 320. The "Available objects" tree lists
// the types to place by their hierarchies; the "Used objects" tree lists what is placed under a root per kind and
// keeps its selection in step with the hub's selected list in both directions.

#include "editor/placeables/Editor_Placeable.h"
#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CObjectViewPlace : public CFormView
{
    DECLARE_DYNCREATE(CObjectViewPlace)
public:
    CObjectViewPlace();

    void OnInitialUpdate() override;
    // Reacts to the objects mode's update codes (the hint object): a level loaded, placements and removals rebuild
    // the used tree, renames refill it, a selection change brings its selection in step.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void FillAvailableTree();
    // The roots of the kinds with a count of 0 ("Buildings (0)", …, "Dungeons" with "Entrances (0)" and
    // "Rooms (0)" under it), and nothing else.
    void ResetUsedTree();
    // Every placed item under its kind's root (name as text, GUID as data, selected with its placeable), the root
    // showing the kind's count.
    void FillUsedTree();
    // Each tree item selected exactly when its placeable is, the selected ones scrolled into view.
    void SyncUsedTreeSelection();
    void RebuildUsedTree();

    void OnSelchangedUsedTree(NMHDR* pNMHDR, LRESULT* pResult);

    CTreeCtrl m_AvailableTree;
    CTreeCtrl m_UsedTree;
    // The used tree's root of each placeable type; null for a type without one.
    HTREEITEM m_UsedRoots[PLACEABLE_OBJECT_TYPE_TOTAL] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The placeable a used-tree item names; null for a root or a GUID nothing has.
    Editor_Placeable* PlaceableOf(HTREEITEM hItem) const;
    void SetRootText(uint32_t type);
};
