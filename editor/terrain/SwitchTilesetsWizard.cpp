/*
 * Sets up the tileset wizard's sheet and its first page. The sheet owns both pages and hands them
 * the document; page 1 finds the row of the document's terrain-set table that matches the current
 * layer's set, then writes the source and target ids and names straight into page 2. A later
 * change of target goes the same way and raises page 2's rebuild flag. The Next button follows the
 * target combo's selection, so a setup that stops early leaves the user unable to go on.
 */
#include "editor/terrain/SwitchTilesetsWizard.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TileSetResources.h"
#include "editor/shell/ToolWindowSupport.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
void SwitchTilesetAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}
} // namespace

BEGIN_MESSAGE_MAP(CSwitchTilesetsPropertySheet, CPropertySheet)
ON_WM_MOVE()
END_MESSAGE_MAP()

CSwitchTilesetsPropertySheet::CSwitchTilesetsPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, CMedDoc* pDoc,
                                                           UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_pDoc(pDoc)
{
    if (pDoc == nullptr)
        SwitchTilesetAssert(u"pDoc", __LINE__);
    m_TileTypeMapping.Init(128, 128);
    // The pages get the document before AddPage, because page 1 reads it as soon as its window is
    // created. Both are members, so they live as long as the sheet that refers to them.
    m_Page1.m_pDoc = pDoc;
    m_Page2.m_pDoc = pDoc;
    AddPage(&m_Page1);
    AddPage(&m_Page2);
}

void CSwitchTilesetsPropertySheet::OnMove(int x, int y)
{
    CPropertySheet::OnMove(x, y);
    RedrawViewWhole(m_pDoc);
}

// Static, so that page 1 can call it for each row while it searches the table. A row without a
// file name counts as a failed load.
bool CSwitchTilesetsPropertySheet::LoadTerrainSet(CMedDoc& doc, uint32_t terrainSetID, TerrainSet& terrainSet)
{
    const V_String* pFileName = doc.GetTerrainSetFileName(terrainSetID);
    return pFileName != nullptr && terrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive);
}

BEGIN_MESSAGE_MAP(CSwitchTilesetPage1, CPropertyPage)
ON_CBN_SELCHANGE(IDC_TARGETTILESET, OnSelchangeTargetTileset)
END_MESSAGE_MAP()

CSwitchTilesetPage1::CSwitchTilesetPage1() : CPropertyPage(IDD_SWITCHTILESETPAGE1) {}

BOOL CSwitchTilesetPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_SourceName.SubclassDlgItem(IDC_SOURCETILESET, this);
    m_TargetCombo.SubclassDlgItem(IDC_TARGETTILESET, this);
    auto* pSheet = static_cast<CSwitchTilesetsPropertySheet*>(GetSheet());
    if (pSheet == nullptr || m_pDoc == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist())
    {
        SwitchTilesetAssert(pSheet == nullptr   ? u"pSheet"
                            : m_pDoc == nullptr ? u"pDoc"
                                                : u"m_pDoc->m_LevelSystem.DoesTerrainExist()",
                            __LINE__);
        return TRUE;
    }
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        SwitchTilesetAssert(u"pEditorTerrain", __LINE__);
        return TRUE;
    }
    const V_String currentName = pEditorTerrain->GetTerrainSet()->m_Name;

    // The current set is the first set of the table whose own name is the layer's set's name, letter for letter.
    uint32_t terrainSetResourceID = V_MAX_ULONG;
    // V_MAX_ULONG means "not found" and also ends the loop at the first match; an id is below the
    // table's count and so can never equal it. Sets are loaded one by one because the name
    // compared is the one inside the set, not the table's title.
    for (uint32_t id = 0; id < m_pDoc->m_NumEditorTerrainSetDatas && terrainSetResourceID == V_MAX_ULONG; ++id)
    {
        if (!m_pDoc->m_pEditorTerrainSetData[id].m_IsValidEntry)
            continue;
        TerrainSet terrainSet;
        if (!CSwitchTilesetsPropertySheet::LoadTerrainSet(*m_pDoc, id, terrainSet))
        {
            // A failure before the match ends the setup: the target combo stays empty and Next
            // stays off.
            AfxMessageBox(u"TerrainSet failed to load!", MB_OK | MB_ICONERROR);
            return TRUE;
        }
        if (terrainSet.m_Name.Compare(currentName) == 0)
            terrainSetResourceID = id;
    }
    if (terrainSetResourceID == V_MAX_ULONG)
    {
        SwitchTilesetAssert(u"terrainSetResourceID != V_MAX_ULONG", __LINE__);
        return TRUE;
    }
    CSwitchTilesetPage2& page2 = pSheet->m_Page2;
    const V_String sourceName = m_pDoc->GetTerrainSetTitle(terrainSetResourceID);
    m_SourceName.SetWindowText(sourceName.GetBuffer());
    page2.m_SourceTilesetName = sourceName;
    page2.m_SourceTilesetID = terrainSetResourceID;

    for (uint32_t id = 0; id < m_pDoc->m_NumEditorTerrainSetDatas; ++id)
        if (m_pDoc->m_pEditorTerrainSetData[id].m_IsValidEntry)
        {
            // A combo position is not a table id once rows are skipped or the items are sorted, so
            // each item carries its id. With row 1 of rows 0 to 2 invalid, the two items hold 0
            // and 2.
            const int item = m_TargetCombo.AddString(m_pDoc->GetTerrainSetTitle(id).GetBuffer());
            m_TargetCombo.SetItemData(item, id);
        }
    m_TargetCombo.SetCurSel(0);
    if (m_TargetCombo.GetCount() > 0)
    {
        // SetCurSel sends no CBN_SELCHANGE, so the first target is passed to page 2 here.
        page2.m_TargetTilesetID = static_cast<uint32_t>(m_TargetCombo.GetItemData(0));
        page2.m_TargetTilesetName = m_pDoc->GetTerrainSetTitle(page2.m_TargetTilesetID);
    }
    UpdateButtons();
    CenterWindow();
    return TRUE;
}

BOOL CSwitchTilesetPage1::OnSetActive()
{
    UpdateButtons();
    return CPropertyPage::OnSetActive();
}

void CSwitchTilesetPage1::OnSelchangeTargetTileset()
{
    UpdateButtons();
    auto* pSheet = static_cast<CSwitchTilesetsPropertySheet*>(GetSheet());
    if (pSheet == nullptr || m_pDoc == nullptr)
        return;
    CSwitchTilesetPage2& page2 = pSheet->m_Page2;
    page2.m_bRebuild = true;
    const int selected = m_TargetCombo.GetCurSel();
    if (selected == CB_ERR)
    {
        page2.m_TargetTilesetName.Clear();
        return;
    }
    page2.m_TargetTilesetID = static_cast<uint32_t>(m_TargetCombo.GetItemData(selected));
    if (page2.m_TargetTilesetID < m_pDoc->m_NumEditorTerrainSetDatas)
        page2.m_TargetTilesetName = m_pDoc->GetTerrainSetTitle(page2.m_TargetTilesetID);
}

void CSwitchTilesetPage1::UpdateButtons()
{
    // The handle check covers a combo not yet bound to its control, which counts as no selection.
    if (CPropertySheet* pSheet = GetSheet())
        pSheet->SetWizardButtons(
            m_TargetCombo.GetSafeHwnd() != nullptr && m_TargetCombo.GetCurSel() != CB_ERR ? PSWIZB_NEXT : 0);
}
