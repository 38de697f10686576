#pragma once
// The tree of the camera and unit movement path panels: a context menu by the kind of the clicked item whose
// commands go to the main frame (and so to the active panel), a double click the owner may hook, and drag and drop
// with an auto-scrolling drag image. In the camera panel a path dropped on a scene or the root changes scene at
// once, and a node dropped on a path or a node is handed to the panel as command 16.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

// What every item of a path tree carries: the id of its scene, path or node and the item's kind.
enum PathTreeItemKind : int32_t
{
    PATHTREE_ROOT = 0,
    PATHTREE_SCENE = 1,
    PATHTREE_PATH = 2,
    PATHTREE_NODE = 3,
};
struct PathTreeItemData
{
    int32_t m_ID = -1;
    int32_t m_Kind = PATHTREE_ROOT;
};

// The panel that holds a camera path tree as its child: the tree fills the names of a drop in before it reports it.
class CCamPathTreeOwner
{
public:
    virtual ~CCamPathTreeOwner() = default;
    virtual CMedDoc* GetPathTreeDocument() = 0;

    V_String m_DragNodeName;
    V_String m_DropNodeName;
    V_String m_DropPathName;
    V_String m_DragPathName;
};

class CCamPathTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(CCamPathTreeCtrl)
public:
    using DblClkCallback = void (*)(HTREEITEM hItem, void* pUserData);

    enum TreeMode : uint32_t
    {
        TREEMODE_CAMERA = 0,
        TREEMODE_UNIT = 1,
    };
    static constexpr UINT_PTR kScrollTimer = 1;

    CCamPathTreeCtrl();
    ~CCamPathTreeCtrl() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnTreeMenuCommand(UINT nID);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);

    // The commands of the four menus, and the drop's command 16: what the path panels answer.
    static bool IsPathTreeCommand(UINT nID);
    // The item whose whole row holds the point (edges included), among the items not inside a collapsed parent.
    HTREEITEM ItemAtRow(CPoint point) const;

    CMenu m_RootMenu;
    CMenu m_SceneMenu;
    CMenu m_PathMenu;
    CMenu m_NodeMenu;
    uint32_t m_TreeMode = TREEMODE_CAMERA;
    uint32_t m_ScrollDelay = 500;
    uint32_t m_ScrollMargin = 10;
    uint32_t m_ScrollInterval = 200;
    uint32_t m_bDragging = 0;
    CImageList* m_pDragImage = nullptr;
    HTREEITEM m_hDragItem = nullptr;
    DblClkCallback m_pfnDblClk = nullptr;
    void* m_pDblClkData = nullptr;
    // The period timer 1 was last armed with; 0 while it is not running.
    uint32_t m_ScrollTimerPeriod = 0;

private:
    void ArmScrollTimer(uint32_t period);
    void StopScrollTimer();
    bool InScrollBand(int y) const;
    void HighlightDropTarget(CPoint point);
    void EndDragging();
    // The refusal of a drop of the dragged item onto the target, or null when it may drop there.
    const char16_t* RefuseDrop(HTREEITEM hTarget, const PathTreeItemData& drag, const PathTreeItemData& target) const;
    void DropOnCameraTree(const PathTreeItemData& drag, const PathTreeItemData& target);

    DECLARE_MESSAGE_MAP()
};
