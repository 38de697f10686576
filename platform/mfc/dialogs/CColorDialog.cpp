/*
 * Shows the toolkit's colour chooser behind the Win32 style of request, or lets a test answer in
 * its place. CColorDialog fills a CHOOSECOLOR in its constructor, and DoModal passes it to
 * ChooseColor, which writes the result back into it for GetColor to read.
 */
#include "mfc/dialogs/CColorDialog.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/app.h>
#include <wx/colordlg.h>

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

namespace
{
std::function<BOOL(CHOOSECOLOR&)>& ColorAnswer()
{
    static std::function<BOOL(CHOOSECOLOR&)> answer;
    return answer;
}
} // namespace

void AfxSetColorDialogAnswer(std::function<BOOL(CHOOSECOLOR& choice)> answer)
{
    ColorAnswer() = std::move(answer);
}

BOOL ChooseColor(CHOOSECOLOR* choice)
{
    if (choice == nullptr)
        return FALSE;
    // The answer stays in place for later calls until another is set; setting an empty function
    // brings the real dialog back.
    if (ColorAnswer())
        return ColorAnswer()(*choice);
    if (wxTheApp == nullptr)
        return FALSE;
    wxColourData data;
    data.SetChooseFull((choice->Flags & CC_FULLOPEN) != 0);
    if ((choice->Flags & CC_RGBINIT) != 0)
        data.SetColour(AfxWxColour(choice->rgbResult));
    if (choice->lpCustColors != nullptr)
        for (int i = 0; i < 16; ++i)
            data.SetCustomColour(i, AfxWxColour(choice->lpCustColors[i]));
    wxWindow* owner = AfxNativeOf(choice->hwndOwner);
    wxColourDialog dialog(owner != nullptr ? wxGetTopLevelParent(owner) : nullptr, &data);
    const bool chosen = dialog.ShowModal() == wxID_OK;
    const wxColourData& result = dialog.GetColourData();
    // Copied back before the test for a cancel, so custom colours edited in a cancelled dialog are
    // kept too.
    if (choice->lpCustColors != nullptr)
        for (int i = 0; i < 16; ++i)
            if (result.GetCustomColour(i).IsOk())
                choice->lpCustColors[i] = AfxColorRef(result.GetCustomColour(i));
    // On a cancel rgbResult keeps the value it came with.
    if (!chosen)
        return FALSE;
    choice->rgbResult = AfxColorRef(result.GetColour());
    return TRUE;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CDialog(0, pParentWnd)
{
    m_cc.lStructSize = sizeof(CHOOSECOLOR);
    m_cc.rgbResult = clrInit;
    m_cc.lpCustColors = GetSavedCustomColors();
    // Black (0) is not marked as a starting colour unless the caller passes CC_RGBINIT in dwFlags.
    m_cc.Flags = dwFlags | (clrInit != 0 ? CC_RGBINIT : 0);
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One array for the whole program, so colours set in one dialog appear in the next.
    static COLORREF colours[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                   RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colours;
}

INT_PTR CColorDialog::DoModal()
{
    // Read now, since the parent may have got its window only after this object was constructed.
    m_cc.hwndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
