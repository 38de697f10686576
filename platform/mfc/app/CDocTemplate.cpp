/*
 * Ties a document class, a frame class and a view class to one resource id and creates them on
 * demand. The base class makes documents and frames from their runtime classes and splits the
 * resource string into fields. The single-document template remembers its one document, and its
 * OpenDocumentFile runs the whole sequence: save the old contents, make what is missing, load or
 * reset the document, then update the frame. Much of that sequence is concerned with who deletes
 * what, and what is restored, when a step fails.
 */
#include "mfc/app/CDocTemplate.h"

#include "mfc/app/CDocument.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CWinApp.h"
#include "mfc/window/AfxResources.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

// Returns null when the class is missing, cannot be created or is not a CDocument; a wrong object
// is deleted here. AddDocument is virtual, so a single-document template has already recorded the
// document when this returns.
CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
    auto* document = dynamic_cast<CDocument*>(object);
    if (document == nullptr)
    {
        delete object;
        return nullptr;
    }
    AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Lives on the stack, so the frame and view may use it only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (frame == nullptr)
    {
        delete object;
        return nullptr;
    }
    // A frame that fails to be created deletes itself (PostNcDestroy), as it does when destroyed later.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

// The back pointer is cleared only if it still names this template, so a document since added to
// another one keeps its link.
void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    if (CDocument* document = GetOnlyDocument())
        document->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified()
{
    CDocument* document = GetOnlyDocument();
    // Having no document counts as saved; FALSE comes only from the document's own SaveModified.
    return document == nullptr || document->SaveModified();
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    // Both tests are needed: a missing field returns FALSE, while a field that exists but is empty
    // returns TRUE with an empty string.
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = u"Untitled";
    pDocument->SetTitle(title);
}

// Fields are separated by line breaks and counted from 0. In "Win\nDoc\nFilter", index 1 moves
// start to 4, finds the next break at 7 and returns "Doc". The last field runs to the end of the
// string. On failure rString is left empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    std::u16string text;
    rString.Empty();
    if (!AfxLoadString(m_nIDResource, text))
        return FALSE;
    size_t start = 0;
    for (int field = 0; field < static_cast<int>(index); ++field)
    {
        start = text.find(u'\n', start);
        if (start == std::u16string::npos)
            return FALSE;
        ++start;
    }
    const size_t end = text.find(u'\n', start);
    rString = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return TRUE;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may outlive its template, so its pointer back is cleared; the document itself
    // is not deleted here.
    if (m_pOnlyDoc != nullptr)
    {
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        m_pOnlyDoc = nullptr;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document must not make the template forget the one it holds.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

// One document, one frame: a new or opened file reuses both once they exist; the first call makes them.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* document = nullptr;
    CFrameWnd* frame = nullptr;
    bool created = false;
    bool frameCreated = false;
    if (m_pOnlyDoc != nullptr)
    {
        document = m_pOnlyDoc;
        // A refusal to save stops here, before title, path or contents have been touched.
        if (!document->SaveModified())
            return nullptr;
        // If there is no main window, or it is not a frame, this stays null and a new frame is
        // made for the existing document. That is why created and frameCreated are tracked
        // separately.
        frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    }
    else
    {
        document = CreateNewDocument();
        created = true;
        if (document == nullptr)
            return nullptr;
    }
    if (frame == nullptr)
    {
        // A frame that fails during creation destroys itself and its views, which could take an
        // auto-deleting document with it. The flag is off meanwhile, so the document is still
        // there for the code below, and is put back whether or not the frame was made.
        const BOOL autoDelete = document->m_bAutoDelete;
        document->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(document, nullptr);
        document->m_bAutoDelete = autoDelete;
        if (frame == nullptr)
        {
            // Only a document made by this call is deleted; a reused one stays with the template.
            if (created)
                delete document;
            return nullptr;
        }
        frameCreated = true;
    }
    if (lpszPathName == nullptr)
    {
        // A New that fails leaves the document in its frame: it keeps its name, so that a save writes the file
        // the title names.
        const CString title = document->GetTitle();
        // Title and path are read before SetDefaultTitle and OnNewDocument can overwrite them. A
        // failed New on a reused frame restores the path if there was one, otherwise just the
        // title.
        const CString path = document->GetPathName();
        SetDefaultTitle(document);
        if (!document->OnNewDocument())
        {
            if (frameCreated)
                frame->DestroyWindow();
            else if (!path.IsEmpty())
                document->SetPathName(path, FALSE);
            else
                document->SetTitle(title);
            return nullptr;
        }
    }
    else
    {
        // An open that fails before it touches the document leaves it as it was, modified or not; one that marked it
        // modified has let go of the old contents, and the document becomes a new one.
        const BOOL wasModified = document->IsModified();
        // Cleared so that a flag found set after a failure must come from OnOpenDocument. If the
        // document was modified and the open fails early, the flag is still clear and the old TRUE
        // is put back.
        document->SetModifiedFlag(FALSE);
        if (!document->OnOpenDocument(lpszPathName))
        {
            if (frameCreated)
                frame->DestroyWindow();
            else if (!document->IsModified())
                document->SetModifiedFlag(wasModified);
            else
            {
                SetDefaultTitle(document);
                // With the old contents gone and no new document either, there is nothing left to
                // show, so the frame is closed.
                if (!document->OnNewDocument())
                    frame->DestroyWindow();
            }
            return nullptr;
        }
        // Set only after a successful load, so a failed open does not leave the document named
        // after a file it does not hold.
        document->SetPathName(lpszPathName, TRUE);
    }
    CWinApp* app = AfxGetApp();
    // Done before the initial update, so that code run by it can already find the main window. The
    // next call finds the frame the same way and reuses it.
    if (frameCreated && app != nullptr && app->m_pMainWnd == nullptr)
        app->m_pMainWnd = frame;
    // Runs for reused frames as well, since their views still show the previous contents.
    InitialUpdateFrame(frame, document, bMakeVisible);
    return document;
}
