/*
 * Leaves names for the camera panel to select later, and does nothing while the main frame's
 * splitter has no window or its first pane shows another view. A null name keeps that pending
 * selection.
 */
#include "editor/paths/CameraPathCommands.h"

#include "editor/cameras/CameraView.h"
#include "editor/shell/MainFrame.h"

void CameraPathKind::SelectAfterRebuild(CMedDoc& doc, const V_String* pPathName, const V_String* pNodeName)
{
    if (doc.m_EditMode != EDITMODE_CAMERAS || g_pMainFrame == nullptr ||
        g_pMainFrame->m_Splitter.GetSafeHwnd() == nullptr)
        return;
    auto* pPanel = dynamic_cast<CCameraView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
    if (pPanel == nullptr)
        return;
    if (pPathName != nullptr)
        pPanel->m_SelectPathName = *pPathName;
    if (pNodeName != nullptr)
        pPanel->m_SelectNodeName = *pNodeName;
}
