/*
 * Lets the user pick a shadow colour and smoothing level and runs the terrain bake with them. The
 * level lives in the edit control's text: the spin handler writes it there and OnStartCalculation
 * reads it back. The document is looked up again in each handler instead of being kept.
 */
#include "editor/lights/ShadowPropertyDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
CMedDoc* ShadowDialogDocument()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    return pDoc;
}

void ShowSmoothingLevel(CEdit& edit, int32_t level)
{
    V_String text;
    text.SetLong(level);
    edit.SetWindowText(text.GetBuffer());
}
} // namespace

IMPLEMENT_DYNAMIC(CShadowPropertyDialog, CDialog)

BEGIN_MESSAGE_MAP(CShadowPropertyDialog, CDialog)
ON_BN_CLICKED(IDC_SHADOW_STARTCALCULATION, OnStartCalculation)
ON_WM_MOVE()
ON_NOTIFY(UDN_DELTAPOS, IDC_SHADOW_SMOOTHINGSPIN, OnDeltaposSmoothingLevel)
END_MESSAGE_MAP()

CShadowPropertyDialog::CShadowPropertyDialog(CWnd* pParent) : CDialog(IDD_SHADOWPROPERTIES, pParent) {}

void CShadowPropertyDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHADOW_COLOR, m_ShadowColor);
    DDX_Control(pDX, IDC_SHADOW_SMOOTHINGLEVEL, m_SmoothingLevel);
    DDX_Control(pDX, IDC_SHADOW_SMOOTHINGSPIN, m_SmoothingSpin);
}

BOOL CShadowPropertyDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the control members to their windows, so it
    // must come before any use of them.
    CDialog::OnInitDialog();
    CMedDoc* pDoc = ShadowDialogDocument();
    ShowSmoothingLevel(m_SmoothingLevel, DEFAULT_SHADOW_SMOOTHING_LEVEL);
    // The spin control keeps a position of its own, from which its next step is counted, so it is
    // set along with the text.
    m_SmoothingSpin.SetPos(DEFAULT_SHADOW_SMOOTHING_LEVEL);
    if (pDoc != nullptr)
    {
        Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
        V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
        // Without a terrain the dialog still opens; the assertion names the pointer that was null,
        // and the colour control is left as it was.
        if (pTerrain != nullptr)
            m_ShadowColor.SetColor(pTerrain->GetShadowColor());
        else
            V_Assert::RaiseAndBreak(pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pTerrain", V_THIS_FILE,
                                    __LINE__, u"");
    }
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CShadowPropertyDialog::OnDeltaposSmoothingLevel(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
    const auto* pChange = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    int32_t level = 0;
    // The handler returns before touching either control when the level stays the same, so spin
    // position and text change together or not at all.
    if (ShadowDialogDocument() == nullptr ||
        !TerrainShadowBake::StepSmoothingLevel(pChange->iPos, pChange->iDelta, level))
        return;
    m_SmoothingSpin.SetPos32(level);
    ShowSmoothingLevel(m_SmoothingLevel, level);
}

void CShadowPropertyDialog::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    CMedDoc* pDoc = ShadowDialogDocument();
    // CenterWindow can trigger this handler while the dialog is still being set up, and the
    // document may have no raster view.
    if (pDoc != nullptr && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

void CShadowPropertyDialog::OnStartCalculation()
{
    if (AfxMessageBox(u"The process can take up to a few minutes. Are you sure to proceed ?", MB_YESNO) != IDYES)
        return;
    CMedDoc* pDoc = ShadowDialogDocument();
    if (pDoc == nullptr)
        return;
    CString text;
    m_SmoothingLevel.GetWindowText(text);
    // The text may have been typed by hand and is not range checked here. Bake clamps the number,
    // so 9 counts as 4 and -3 as 0.
    const int32_t level = V_wcstol(text.GetString(), nullptr, 10);
    // A failed bake leaves the dialog open with its settings.
    if (!m_Bake.Bake(*pDoc, m_ShadowColor.GetColor(), level))
        return;
    SendMessage(WM_CLOSE);
}
