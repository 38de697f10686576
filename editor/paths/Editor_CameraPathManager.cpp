#include "editor/paths/Editor_CameraPathManager.h"

void Editor_CameraBoundaryManager::Init(CMedDoc* pDoc)
{
    m_pDoc = pDoc;
    Clear();
    m_IsInitialised = true;
}
