/*
 * Keeps a document's name, modified flag and list of views in step, and runs its saving and
 * closing. The menu commands enter at OnFileSave, OnFileSaveAs and OnFileClose; the saves end in
 * DoSave, which calls the virtual OnSaveDocument and then takes over the new name. The view list
 * also governs lifetime: OnCloseDocument, reached by command or when the last view leaves, may
 * delete the document, so callers must not touch it afterwards.
 */
#include "mfc/app/CDocument.h"

#include "mfc/app/CDocTemplate.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"
#include "mfc/app/CWinApp.h"
#include "mfc/window/AfxResources.h"

#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32Path.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Only the back pointers are cleared; going through RemoveView would call OnChangedViewList
    // and could start a close on a document already being destroyed.
    for (CView* view : m_Views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    for (CView* view : m_Views)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName;
    std::u16string title = m_strPathName.Str();
    const size_t slash = title.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        title = title.substr(slash + 1);
    SetTitle(title.c_str());
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(lpszPathName);
}

void CDocument::AddView(CView* pView)
{
    if (pView == nullptr || std::find(m_Views.begin(), m_Views.end(), pView) != m_Views.end())
        return;
    m_Views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto found = std::find(m_Views.begin(), m_Views.end(), pView);
    if (found == m_Views.end())
        return;
    m_Views.erase(found);
    pView->m_pDocument = nullptr;
    // This call may delete the document, so it comes last and nothing may follow it.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // A document that lost its last view goes with it, unless it is kept on purpose.
    if (m_Views.empty() && m_bAutoDelete && m_pDocTemplate != nullptr)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A POSITION is the view's index plus one cast to a pointer, which leaves null free to mean
    // the end. With two views the walk goes 1, 2, null.
    return m_Views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    const size_t index = reinterpret_cast<uintptr_t>(rPosition) - 1;
    if (rPosition == nullptr || index >= m_Views.size())
    {
        rPosition = nullptr;
        return nullptr;
    }
    CView* view = m_Views[index];
    rPosition = index + 1 < m_Views.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2)) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A view may go away or come in while it is told; each view present at the start is told at most once.
    const std::vector<CView*> views = m_Views;
    // The list is searched by pointer value before the call, so a view that left it during an
    // earlier OnUpdate is not dereferenced.
    for (CView* view : views)
        if (view != pSender && std::find(m_Views.begin(), m_Views.end(), view) != m_Views.end())
            view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    // Emptying comes before clearing the flag, since a derived DeleteContents may mark the
    // document modified.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    const BOOL autoDelete = m_bAutoDelete;
    // With the flag still set, the last view's RemoveView could reach OnChangedViewList and start
    // a second close inside this loop.
    m_bAutoDelete = FALSE;
    // Close the frames of the views; the views leave the list as their windows go.
    while (!m_Views.empty())
    {
        CView* view = m_Views.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame != nullptr)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        // Taking out a view that its window's destruction left in the list makes sure that the
        // loop ends.
        if (!m_Views.empty() && m_Views.front() == view)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    std::u16string name = m_strPathName.IsEmpty() ? m_strTitle.Str() : Win32ToDisplayPath(m_strPathName.Str());
    if (name.empty())
        name = u"Untitled";
    const std::u16string prompt = u"Save changes to " + name + u"?";
    switch (AfxMessageBox(prompt.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION))
    {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

BOOL CDocument::DoFileSave()
{
    const DWORD attributes = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(m_strPathName);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // pass for read-only and prompt for a name; as it is, it is saved under its old path.
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (m_strPathName.IsEmpty() || readOnly)
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName != nullptr ? CString(lpszPathName) : CString();
    if (newName.IsEmpty())
    {
        CWinApp* app = AfxGetApp();
        newName = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        if (app == nullptr ||
            !app->DoPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, FALSE,
                                   m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // The name changes only after a successful save; with bReplace FALSE the document keeps its
    // old path, as when writing a copy.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}
