/*
 * Offers the current terrain layer's base height for editing and hands the typed number back in
 * m_Height; the terrain itself is only read here, so applying the height is left to whoever opened
 * the dialog.
 */
#include "editor/terrain/AdjustTerrainHeightDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/TerrainPanelRules.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

IMPLEMENT_DYNAMIC(CAdjustTerrainHeightDialog, CDialog)

CAdjustTerrainHeightDialog::CAdjustTerrainHeightDialog(CWnd* pParent) : CDialog(IDD_ADJUSTTERRAINHEIGHT, pParent) {}

BOOL CAdjustTerrainHeightDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CMedDoc* pDoc = g_pMainFrame != nullptr ? g_pMainFrame->m_pDoc : nullptr;
    // Without a document, layer or terrain the dialog still opens, but with its field unfilled,
    // because each failed check returns before the text is set.
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    SetDlgItemText(static_cast<int>(IDC_ADJUSTHEIGHTVALUE),
                   TerrainPanelRules::FormatNumber(pActualTerrain->GetOrigin().z).GetBuffer());
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CAdjustTerrainHeightDialog::OnOK()
{
    CString text;
    GetDlgItemText(static_cast<int>(IDC_ADJUSTHEIGHTVALUE), text);
    // The text is read before the base OnOK, which ends the dialog. Cancel does not come through
    // here and leaves m_Height as it was.
    m_Height = TerrainPanelRules::ReadWholeNumber(text.GetString());
    CDialog::OnOK();
}
