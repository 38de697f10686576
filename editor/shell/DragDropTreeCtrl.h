#pragma once
// A two-level tree whose leaves are dragged from one top-level group to another. The owner steers it with three
// optional callbacks: whether an item may be dragged, whether a hovered item may take a drop, and what to do after
// a completed move (walk the tree and take over the new grouping).

#include "mfc/Mfc.h"

#include <cstdint>

class CDragDropTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(CDragDropTreeCtrl)
public:
    using OnDropCallback = void (*)(void* pUserData);
    using CanDragCallback = bool (*)(HTREEITEM hItem, int image, int selectedImage, void* pUserData);
    using CanDropCallback = bool (*)(CTreeCtrl* pTree, HTREEITEM hItem, void* pUserData);

    // A press followed by a drag sooner than this is a flick, not a drag.
    static constexpr uint32_t kMinDragDelay = 80;

    CDragDropTreeCtrl();
    ~CDragDropTreeCtrl() override;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);

    bool CanDrag(HTREEITEM hItem) const;
    // The group a drop on the hovered item would move the dragged item into; null when none.
    HTREEITEM GetDropTarget(HTREEITEM hHovered) const;
    // A copy of the item (text, images, item data, no children) as the target's first child.
    HTREEITEM CopyItem(HTREEITEM hItem, HTREEITEM hNewParent);

    CImageList* m_pDragImage = nullptr;
    uint32_t m_bDragging = 0;
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropTarget = nullptr;
    uint32_t m_LastLButtonDownTime = kMinDragDelay;
    OnDropCallback m_pfnOnDrop = nullptr;
    void* m_pOnDropUserData = nullptr;
    CanDragCallback m_pfnCanDrag = nullptr;
    void* m_pCanDragUserData = nullptr;
    CanDropCallback m_pfnCanDrop = nullptr;
    void* m_pCanDropUserData = nullptr;

private:
    void EndDragging();
    bool MovesItem(HTREEITEM hTarget) const;

    DECLARE_MESSAGE_MAP()
};
