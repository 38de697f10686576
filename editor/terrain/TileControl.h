#pragma once
// One texture slot of the terrain panel: shows one texture of the current layer's terrain set by its name, and a
// click chooses that texture and the texture brush.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CTileControl : public CStatic
{
    DECLARE_DYNAMIC(CTileControl)
public:
    // Binds the slot to an entry of the current layer's terrain set, which must be in use; -1 unbinds it.
    void SetTile(CMedDoc* pDoc, int32_t cellIndex);
    // The file name of a texture path, without folder and extension, in lower case.
    static V_String TileNameOf(const V_String& path);

    void OnPaint();
    void OnClicked();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);

    CMedDoc* m_pDoc = nullptr;
    int32_t m_CellIndex = -1;
    V_String m_TileName;

    DECLARE_MESSAGE_MAP()
};
