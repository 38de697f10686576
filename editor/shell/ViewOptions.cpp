/*
 * Binds four sliders and a check box to settings of the document. Opening the page copies the
 * document's values into the slider members and from there to the controls; a scroll message takes
 * the opposite way and then refreshes the views. The document pointer has to be set before the
 * page is shown.
 */
#include "editor/shell/ViewOptions.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"

BEGIN_MESSAGE_MAP(CViewOptions, CPropertyPage)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_BACKUPMAP, OnBackUpMap)
END_MESSAGE_MAP()

CViewOptions::CViewOptions() : CPropertyPage(IDD_VIEWOPTIONS) {}

void CViewOptions::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Slider(pDX, IDC_FARCLIPPLANE, m_FarClipPlane);
    DDX_Slider(pDX, IDC_SCROLLSPEED, m_ScrollSpeed);
    DDX_Slider(pDX, IDC_ZOOMSPEED, m_ZoomSpeed);
    DDX_Slider(pDX, IDC_ROTATESPEED, m_RotateSpeed);
}

BOOL CViewOptions::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_FarClipPlaneSlider.SubclassDlgItem(IDC_FARCLIPPLANE, this);
    m_ScrollSpeedSlider.SubclassDlgItem(IDC_SCROLLSPEED, this);
    m_ZoomSpeedSlider.SubclassDlgItem(IDC_ZOOMSPEED, this);
    m_RotateSpeedSlider.SubclassDlgItem(IDC_ROTATESPEED, this);
    m_BackUpMapBox.SubclassDlgItem(IDC_BACKUPMAP, this);
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    // The ranges come before UpdateData, because a slider clamps a position to the range it has at
    // that moment, and the default ends at 100.
    m_FarClipPlaneSlider.SetRange(100, 2000);
    m_ScrollSpeedSlider.SetRange(1, 100);
    m_ZoomSpeedSlider.SetRange(1, 500);
    m_RotateSpeedSlider.SetRange(1, 600);
    m_FarClipPlane = static_cast<int32_t>(m_pDoc->m_BackClipPlane);
    m_ScrollSpeed = static_cast<int32_t>(m_pDoc->m_ScrollSpeed);
    // The zoom slider counts tenths: a speed of 2.5 stands at 25, and the range 1..500 covers 0.1
    // to 50.
    m_ZoomSpeed = static_cast<int32_t>(m_pDoc->m_ZoomSpeed * 10.0f);
    m_RotateSpeed = static_cast<int32_t>(m_pDoc->m_RotateSpeed);
    m_BackUpMapBox.SetCheck(m_pDoc->m_BackUpMap ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(FALSE);
    return TRUE;
}

void CViewOptions::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (m_pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
    else
    {
        // Reads all four sliders, whichever one moved.
        UpdateData(TRUE);
        ApplyPositions();
    }
    CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CViewOptions::ApplyPositions()
{
    m_pDoc->m_BackClipPlane = static_cast<float>(m_FarClipPlane);
    m_pDoc->m_ScrollSpeed = static_cast<float>(m_ScrollSpeed);
    m_pDoc->m_ZoomSpeed = static_cast<float>(m_ZoomSpeed) * 0.1f;
    m_pDoc->m_RotateSpeed = static_cast<float>(m_RotateSpeed);
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_CAMERA,
                           reinterpret_cast<CObject*>(RASTERVIEW_CODE_DEFAULT_PROJECTION));
}

void CViewOptions::OnBackUpMap()
{
    if (m_pDoc == nullptr)
        return;
    // The document's flag is toggled and the box then set from it, so the box follows the
    // document.
    m_pDoc->m_BackUpMap = !m_pDoc->m_BackUpMap;
    m_BackUpMapBox.SetCheck(m_pDoc->m_BackUpMap ? BST_CHECKED : BST_UNCHECKED);
}
