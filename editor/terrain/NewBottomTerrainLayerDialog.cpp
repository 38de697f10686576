/*
 * Asks for the terrain set, default tile and starting height of a new bottom terrain layer.
 * OnInitDialog fills the controls in order of dependence, since the tiles offered come from the
 * selected set. OnOK checks the three choices one after another, stores them in the m_Chosen
 * members and closes the dialog only when all of them pass.
 */
#include "editor/terrain/NewBottomTerrainLayerDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/FileNewDialog.h"
#include "editor/shell/MainFrame.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/TerrainPanelRules.h"

#include "game/TerrainSet.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

IMPLEMENT_DYNAMIC(CNewBottomTerrainLayerDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewBottomTerrainLayerDialog, CDialog)
ON_CBN_SELCHANGE(IDC_BOTTOMTERRAINSET, OnSelchangeTerrainSet)
END_MESSAGE_MAP()

CNewBottomTerrainLayerDialog::CNewBottomTerrainLayerDialog(CWnd* pParent) : CDialog(IDD_NEWBOTTOMTERRAINLAYER, pParent)
{
}

void CNewBottomTerrainLayerDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOTTOMTERRAINSET, m_TerrainSetList);
    DDX_Control(pDX, IDC_BOTTOMDEFAULTTILE, m_DefaultTileList);
    DDX_Control(pDX, IDC_BOTTOMHEIGHT, m_HeightEdit);
}

BOOL CNewBottomTerrainLayerDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the list and edit members to their
    // controls. None of them can be used before it.
    CDialog::OnInitDialog();
    m_pDoc = g_pMainFrame != nullptr ? g_pMainFrame->m_pDoc : nullptr;
    FillTerrainSetList();
    // Must follow the terrain set list, whose selection decides which tiles are loaded.
    FillDefaultTileList();
    // The starting text lies inside the range of -60 to -10 that OnOK accepts.
    m_HeightEdit.SetWindowText(u"-30");
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CNewBottomTerrainLayerDialog::FillTerrainSetList()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_TerrainSetList.ResetContent();
    // Invalid rows are skipped, so an item's position in the list differs from its row. The row is
    // therefore kept as item data: if only rows 0 and 2 are valid, the two items carry 0 and 2.
    for (uint32_t row = 0; row < m_pDoc->m_NumEditorTerrainSetDatas; ++row)
        if (m_pDoc->m_pEditorTerrainSetData[row].m_IsValidEntry)
            m_TerrainSetList.SetItemData(
                m_TerrainSetList.AddString(m_pDoc->GetTerrainSetTitle(row).GetBuffer()), row);
    // With no valid set there is nothing to select, and FillDefaultTileList then stops at its
    // CB_ERR check.
    m_TerrainSetList.SetCurSel(0);
}

void CNewBottomTerrainLayerDialog::FillDefaultTileList()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Emptied before the checks, so a failure below leaves no tiles of a previously selected set
    // on offer.
    m_DefaultTileList.ResetContent();
    const int selectedTerrainSetBottomIndex = m_TerrainSetList.GetCurSel();
    if (selectedTerrainSetBottomIndex == CB_ERR)
    {
        V_Assert::RaiseAndBreak(u"selectedTerrainSetBottomIndex != CB_ERR", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const auto bottomTerrainSetResourceID =
        static_cast<uint32_t>(m_TerrainSetList.GetItemData(selectedTerrainSetBottomIndex));
    // The item data is used as a row of the document's set table, so it is held against the
    // table's size before anything is loaded.
    if (bottomTerrainSetResourceID >= m_pDoc->m_NumEditorTerrainSetDatas)
    {
        V_Assert::RaiseAndBreak(u"bottomTerrainSetResourceID < m_pDoc->m_NumEditorTerrainSetDatas", V_THIS_FILE,
                                __LINE__, u"");
        return;
    }
    TerrainSet terrainSet;
    if (CFileNewDialog::LoadTerrainSet(*m_pDoc, bottomTerrainSetResourceID, terrainSet))
        CFileNewDialog::FillTileList(m_DefaultTileList, terrainSet);
}

// Each early return skips CDialog::OnOK, which keeps the dialog open so that the user can correct
// the choice.
void CNewBottomTerrainLayerDialog::OnOK()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const int terrainSetItem = m_TerrainSetList.GetCurSel();
    if (terrainSetItem == CB_ERR)
    {
        AfxMessageBox(u"You MUST select a terrain set!", MB_ICONSTOP);
        return;
    }
    // The member is written before it is checked. Callers should read the chosen values only after
    // the dialog closed with IDOK.
    m_ChosenBottomTerrainSetID = static_cast<int32_t>(m_TerrainSetList.GetItemData(terrainSetItem));
    // The cast to unsigned lets one comparison catch negative values too: -1 becomes 4294967295
    // and fails the upper limit.
    if (m_ChosenBottomTerrainSetID == V_INVALID_RESOURCE_ID ||
        static_cast<uint32_t>(m_ChosenBottomTerrainSetID) >= m_pDoc->m_NumEditorTerrainSetDatas)
    {
        V_Assert::RaiseAndBreak(u"m_ChosenBottomTerrainSetID < m_pDoc->m_NumEditorTerrainSetDatas", V_THIS_FILE,
                                __LINE__, u"");
        return;
    }
    const int tileItem = m_DefaultTileList.GetCurSel();
    if (tileItem == CB_ERR)
    {
        AfxMessageBox(u"You MUST select a default tile!", MB_ICONSTOP);
        return;
    }
    m_ChosenBottomDefaultCellIndex = static_cast<int32_t>(m_DefaultTileList.GetItemData(tileItem));
    if (m_ChosenBottomDefaultCellIndex == V_INVALID_RESOURCE_ID ||
        static_cast<uint32_t>(m_ChosenBottomDefaultCellIndex) >= MAX_TEXTURES)
    {
        V_Assert::RaiseAndBreak(u"m_ChosenBottomDefaultCellIndex < MAX_TEXTURES", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CString text;
    m_HeightEdit.GetWindowText(text);
    int32_t height = 0;
    // The text is parsed into a local first, so m_ChosenBottomHeight changes only when the height
    // was accepted.
    if (!TerrainPanelRules::ReadBottomLayerHeight(text.GetString(), height))
    {
        AfxMessageBox(u"Terrain initial height for the bottom layer must be between -60 and -10", MB_OK);
        return;
    }
    m_ChosenBottomHeight = height;
    CDialog::OnOK();
}
