#pragma once
// What the editor's trees share about a click: only a press on an item's icon, label or state icon picks it.

#include "mfc/Mfc.h"

inline void SelectClickedTreeItem(CTreeCtrl& tree, CPoint point)
{
    UINT flags = 0;
    const HTREEITEM hItem = tree.HitTest(point, &flags);
    if (hItem != nullptr && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) != 0)
        tree.SelectItem(hItem);
}
