#pragma once
// One texture slot of the terrain panel: the engine draws one texture of the current layer's terrain set into the
// slot's own swap chain, and a click chooses that texture and the texture brush.

#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

// The part of the base texture a slot shows, as texture coordinates.
struct TileCoordinates
{
    float m_Left;
    float m_Right;
    float m_Top;
    float m_Bottom;
};

class CTileControl : public CStatic
{
    DECLARE_DYNAMIC(CTileControl)
public:
    CTileControl();
    ~CTileControl() override;

    // Binds the slot to an entry of the current layer's terrain set, which must be in use; -1 unbinds it.
    void SetTile(CMedDoc* pDoc, int32_t cellIndex);
    // The file name of a texture path, without folder and extension, in lower case.
    static V_String TileNameOf(const V_String& path);
    // The atlas region the cell's slot shows: the top-left quarter of its cell, in width and in height.
    static TileCoordinates GetTileCoordinates(int32_t cellIndex);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    void OnClicked();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);

    CMedDoc* m_pDoc = nullptr;
    int32_t m_CellIndex = -1;
    V_String m_TileName;
    HVSWAPCHAIN m_hSwapChain = V_INVALID_HANDLE;
    HVMATERIAL m_hMaterial = V_INVALID_HANDLE;

    DECLARE_MESSAGE_MAP()

private:
    void ReleaseResources();
    // Controls made from a dialog template never see WM_CREATE: their first paint makes what they draw with.
    bool EnsureResources();
    void DrawTile(const CRect& client);
};
