#include "editor/terrain/TileControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

IMPLEMENT_DYNAMIC(CTileControl, CStatic)

BEGIN_MESSAGE_MAP(CTileControl, CStatic)
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

V_String CTileControl::TileNameOf(const V_String& path)
{
    V_String name;
    V_PathName(path.GetBuffer()).GetFileName(name, false);
    name.MakeLower();
    return name;
}

void CTileControl::SetTile(CMedDoc* pDoc, int32_t cellIndex)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_CellIndex = cellIndex;
    if (cellIndex < 0)
    {
        m_TileName.Clear();
        return;
    }
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const TerrainSet* pTerrainSet = pEditorTerrain->GetTerrainSet();
    if (cellIndex >= static_cast<int32_t>(MAX_TEXTURES) || !pTerrainSet->m_Tiles[cellIndex].m_IsUsed)
    {
        V_Assert::RaiseAndBreak(u"pTerrainSet->m_Textures[ cellIndex ].m_IsUsed", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_TileName = TileNameOf(pTerrainSet->m_Tiles[cellIndex].m_Name);
}

void CTileControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const bool current = m_pDoc != nullptr && m_CellIndex >= 0 && m_pDoc->m_CurrentTexture == m_CellIndex;
    dc.FillSolidRect(&client, current ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&client, RGB(128, 128, 128), RGB(255, 255, 255));
    if (current)
    {
        CRect inner = client;
        inner.DeflateRect(1, 1);
        dc.Draw3dRect(&inner, RGB(0, 0, 192), RGB(0, 0, 192));
    }
    if (m_CellIndex < 0)
        return;
    // The slot's number above, the texture's name below.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const CString number(V_String(static_cast<int32_t>(m_CellIndex)).GetBuffer());
    dc.TextOut(3, 2, number);
    const CString name(m_TileName.GetBuffer());
    dc.TextOut(3, client.Height() / 2, name);
}

void CTileControl::OnClicked()
{
    SetFocus();
    if (m_pDoc == nullptr)
        return;
    m_pDoc->m_TerrainTool = TERRAINTOOL_TEXTURE;
    if (CWnd* pParent = GetParent())
        pParent->CheckDlgButton(static_cast<int>(IDC_PAINTTEXTURES), BST_CHECKED);
    m_pDoc->m_BrushFootprintMode = 0;
    if (CRasterView* pView = m_pDoc->m_pRasterView)
        pView->UpdateBrushFootprint(m_pDoc, pView->m_LastPickPoint);
}

void CTileControl::OnSetFocus(CWnd* pOldWnd)
{
    CStatic::OnSetFocus(pOldWnd);
    if (m_CellIndex != -1 && m_pDoc != nullptr)
        m_pDoc->m_CurrentTexture = static_cast<uint8_t>(m_CellIndex);
    // The other slots repaint without their mark.
    if (CWnd* pParent = GetParent())
        pParent->Invalidate(FALSE);
    Invalidate(FALSE);
}

void CTileControl::OnKillFocus(CWnd* pNewWnd)
{
    CStatic::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}
