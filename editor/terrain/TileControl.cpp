/*
 * Shows one texture of a terrain set in a small static control and makes it the brush texture when
 * the control gets the focus. SetTile stores the document and the cell; painting then looks up the
 * current layer's terrain, so the picture follows the document's layer. The swap chain and the
 * material are made on demand before drawing and given back when the window or the object goes. A
 * click takes the focus first, which writes the texture into the document, and then switches the
 * document to the texture tool.
 */
#include "editor/terrain/TileControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/RasterView.h"
#include "editor/shell/ToolWindowSupport.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTileControl, CStatic)

BEGIN_MESSAGE_MAP(CTileControl, CStatic)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

namespace
{
// The atlas holds the set's textures in 4 x 4 cells.
constexpr int32_t kAtlasColumns = 4;
// One cell's share of the atlas, 1 / kAtlasColumns; the two constants have to change together.
constexpr float kAtlasCellFraction = 0.25f;
// Of its cell a slot shows this much, in width and in height.
constexpr float kTileShownPart = 0.25f;
} // namespace

CTileControl::CTileControl() = default;

CTileControl::~CTileControl()
{
    // Covers a control whose window never reached OnDestroy. After OnDestroy the handles are
    // already invalid, so no swap chain is destroyed twice.
    ReleaseResources();
}

V_String CTileControl::TileNameOf(const V_String& path)
{
    V_String name;
    V_PathName(path.GetBuffer()).GetFileName(name, false);
    name.MakeLower();
    return name;
}

TileCoordinates CTileControl::GetTileCoordinates(int32_t cellIndex)
{
    // Cells run row by row from the top left. Cell 6 is column 2, row 1: left 0.5, right 2.25 *
    // 0.25 = 0.5625, top 0.25, bottom 0.3125. The clamp changes nothing for cells 0 to 15 and
    // holds other indices at the texture's edge. The result lists left and right before top and
    // bottom.
    const auto column = static_cast<float>(cellIndex % kAtlasColumns);
    const auto row = static_cast<float>(cellIndex / kAtlasColumns);
    const auto clamp = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    return {clamp(column * kAtlasCellFraction), clamp((column + kTileShownPart) * kAtlasCellFraction),
            clamp(row * kAtlasCellFraction), clamp((row + kTileShownPart) * kAtlasCellFraction)};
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
    // Unbinding ends here, before a terrain is looked up, so a slot can be emptied while the
    // current layer has none.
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
    // The range is tested first, since the second test reads m_Tiles at this index. Negative
    // indices have already returned above.
    if (cellIndex >= static_cast<int32_t>(MAX_TEXTURES) || !pTerrainSet->m_Tiles[cellIndex].m_IsUsed)
    {
        // Nothing is drawn for an entry the set does not have.
        m_CellIndex = -1;
        m_TileName.Clear();
        V_Assert::RaiseAndBreak(u"pTerrainSet->m_Textures[ cellIndex ].m_IsUsed", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_TileName = TileNameOf(pTerrainSet->m_Tiles[cellIndex].m_Name);
}

int CTileControl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A swap chain belongs to one window, so one left from an earlier window goes before a new one
    // is made. If making them fails here, the creation still succeeds and the next paint tries
    // again.
    ReleaseResources();
    EnsureResources();
    return 0;
}

void CTileControl::OnDestroy()
{
    CStatic::OnDestroy();
    ReleaseResources();
}

void CTileControl::ReleaseResources()
{
    // Without a device the swap chain went with it; the handle is merely dropped.
    if (m_hSwapChain != V_INVALID_HANDLE && V_Rasterizer::IsInitialized())
        V_SwapChainManager::DestroySwapChain(m_hSwapChain);
    // Resetting the handles makes a second call harmless and tells EnsureResources to make new
    // objects.
    m_hSwapChain = V_INVALID_HANDLE;
    V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = V_INVALID_HANDLE;
}

bool CTileControl::EnsureResources()
{
    // Can be called before each paint: whatever exists is kept, and just the missing part is made.
    // If the material fails, the swap chain stays for the next attempt.
    if (GetSafeHwnd() == nullptr || !V_Rasterizer::IsInitialized())
        return false;
    if (m_hSwapChain == V_INVALID_HANDLE)
        m_hSwapChain = V_SwapChainManager::CreateSwapChain(GetSafeHwnd());
    if (m_hSwapChain == V_INVALID_HANDLE)
        return false;
    if (m_hMaterial == V_INVALID_HANDLE)
        m_hMaterial = V_MaterialManager::CreateMaterial();
    if (m_hMaterial == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(u"m_hMaterial != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}

void CTileControl::OnPaint()
{
    // Constructed before the early return because it validates the window's update region. Without
    // it Windows would keep sending WM_PAINT to a slot that has nothing to draw.
    CPaintDC dc(this);
    if (!EnsureResources() || m_CellIndex == -1 || m_pDoc == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    DrawTile(client);
}

void CTileControl::DrawTile(const CRect& client)
{
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pDoc->m_CurrentTerrainLayer);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    if (pEditorTerrain == nullptr || pMaterial == nullptr)
        return;
    // The render states are shared with the other views, so the old blend and alpha test settings
    // are kept for the end. Solid fill keeps the picture whole while the document shows
    // wireframes.
    const bool alphaBlend = V_Rasterizer::EnableAlphaBlend(false);
    const bool alphaTest = V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::SetFillMode(D3DFILL_SOLID);
    // The slots of a layer share one base texture and differ just in their coordinates. It is set
    // at each draw because the current layer, and with it the texture, may have changed.
    pMaterial->SetTextureOnly(pEditorTerrain->GetBaseTexture());
    const TileCoordinates tile = GetTileCoordinates(m_CellIndex);
    DrawToolWindowFrame(*m_pDoc, m_hSwapChain, V_COLOR_WHITE,
                        [&]
                        {
                            V_RUT2DRect::Draw(static_cast<float>(client.left), static_cast<float>(client.top),
                                              static_cast<float>(client.Width()), static_cast<float>(client.Height()),
                                              V_COLOR_WHITE, m_hMaterial, tile.m_Left, tile.m_Right, tile.m_Top,
                                              tile.m_Bottom);
                        });
    // The fill mode is restored from the document rather than from a saved value, unlike the two
    // settings below.
    V_Rasterizer::SetFillMode(m_pDoc->m_FillMode);
    V_Rasterizer::EnableAlphaBlend(alphaBlend);
    V_Rasterizer::EnableAlphaTest(alphaTest);
}

void CTileControl::OnClicked()
{
    // SetFocus sends WM_SETFOCUS before it returns, so OnSetFocus has put this slot's texture into
    // the document before the tool changes.
    SetFocus();
    if (m_pDoc == nullptr)
        return;
    m_pDoc->m_TerrainTool = TERRAINTOOL_TEXTURE;
    if (CWnd* pParent = GetParent())
        pParent->CheckDlgButton(static_cast<int>(IDC_PAINTTEXTURES), BST_CHECKED);
    // The texture brush works on the terrain's vertices, mode 0. The mode has to be set before the
    // footprint is rebuilt at the last picked point, or the old tool's grid would still be used.
    m_pDoc->m_BrushFootprintMode = 0;
    if (CRasterView* pView = m_pDoc->m_pRasterView)
        pView->UpdateBrushFootprint(m_pDoc, pView->m_LastPickPoint);
}

void CTileControl::OnSetFocus(CWnd* pOldWnd)
{
    CStatic::OnSetFocus(pOldWnd);
    // This runs for focus gained by keyboard too, so moving to a slot without a click also chooses
    // its texture, but not the texture tool.
    if (m_CellIndex != -1 && m_pDoc != nullptr)
        m_pDoc->m_CurrentTexture = static_cast<uint8_t>(m_CellIndex);
    // Sent after the texture is stored, and synchronously, so a handler in the parent already
    // finds the new choice in the document.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_LBUTTONDOWN, 0, 0);
    // The background need not be erased, since a bound tile is drawn over the whole client area.
    Invalidate(FALSE);
}

void CTileControl::OnKillFocus(CWnd* pNewWnd)
{
    CStatic::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}
