// The main frame's Edit menu, the object statistics, the removal of the baked terrain shadows, the switch of a
// layer's terrain set and the help file.

#include "editor/shell/MainFrame.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/RasterView.h"
#include "editor/shell/ToolWindowSupport.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/SwitchTilesetsDialog.h"
#include "editor/terrain/SwitchTilesetsWizard.h"
#include "game/Level.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <string>

namespace
{
// Terrain layers the document keeps: top and bottom.
constexpr uint32_t kTerrainLayers = 2;
constexpr size_t kMaxHelpPath = 260;
// The shell's answers up to 32 are failures.
constexpr uintptr_t kLastShellError = 32;
constexpr uintptr_t kShellFileNotFound = 2;
// The views' notice that the current layer's terrain set changed.
constexpr uintptr_t kCodeTerrainSetSwitched = 65;
} // namespace

namespace
{
// Only an open mini-map window is drawn again.
void RefreshOpenMiniMap(CMedDoc& doc)
{
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RefreshMiniMap(doc);
}
} // namespace

void CMainFrame::OnEditUndo()
{
    if (auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument()))
    {
        pDoc->Undo();
        RefreshOpenMiniMap(*pDoc);
    }
}

void CMainFrame::OnEditRedo()
{
    if (auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument()))
    {
        pDoc->Redo();
        RefreshOpenMiniMap(*pDoc);
    }
}

void CMainFrame::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    const CMedDoc::HistoryNode* pNode = pDoc->GetCurrentHistoryNode();
    pCmdUI->Enable(pNode != nullptr && pNode->prev != nullptr);
}

void CMainFrame::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    const CMedDoc::HistoryNode* pNode = pDoc->GetCurrentHistoryNode();
    pCmdUI->Enable(pNode != nullptr && pNode->next != nullptr);
}

void CMainFrame::OnEditCopy()
{
    RunDocumentCommand(&CMedDoc::CopySelection);
}
void CMainFrame::OnEditPaste()
{
    RunDocumentCommand(&CMedDoc::PasteSelection);
}
void CMainFrame::OnSaveObjectStats()
{
    RunDocumentCommand(&CMedDoc::SaveObjectStats);
}

// Outside the history: the shadows stay cleared through Undo. The vertex flags change through the terrain, and its
// buffers are filled again whole, so the next frame shows the terrain as a freshly loaded one.
void CMainFrame::OnClearShadows()
{
    if (m_pDoc == nullptr)
        return;
    for (uint32_t layer = 0; layer < kTerrainLayers; ++layer)
    {
        Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(layer);
        if (pEditorTerrain == nullptr)
            continue;
        V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
        if (pActualTerrain == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        pActualTerrain->ClearShadowValues();
        pActualTerrain->FillStaticBuffers();
    }
    m_pDoc->SetModifiedFlag(TRUE);
    RefreshOpenMiniMap(*m_pDoc);
    RedrawViewWhole(m_pDoc);
}

void CMainFrame::OnSwitchTilesets()
{
    if (m_pDoc == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    CSwitchTilesetsPropertySheet sheet(u"Switch Tileset Wizard", this, m_pDoc);
    sheet.SetWizardMode();
    if (sheet.DoModal() != static_cast<INT_PTR>(ID_WIZFINISH))
        return;
    const V_CopyList<TileTypeMapping> mapping(sheet.m_TileTypeMapping);
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    pEditorTerrain->SwitchTerrainSet(sheet.m_TargetTerrainSetID, mapping);
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(kCodeTerrainSetSwitched));
    RefreshOpenMiniMap(*m_pDoc);
    RedrawViewWhole(m_pDoc);
}

void CMainFrame::OnSwitchTilesetsDialog()
{
    if (m_pDoc == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    CSwitchTilesetsDialog dialog(m_pDoc);
    dialog.DoModal();
}

void CMainFrame::OnHelp()
{
    std::u16string path = V_PathName::GetStartFolder();
    path += u"\\CrownEditor.chm";
    path.resize(std::min(path.size(), kMaxHelpPath - 1));
    const HINSTANCE result = ::ShellExecute(GetSafeHwnd(), u"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    const uintptr_t answer = reinterpret_cast<uintptr_t>(result);
    // A copy of the editor without its help file points the user at what it does have.
    if (answer == kShellFileNotFound)
    {
        const std::u16string text = u"ZYNEditor has no help file here: " + Win32ToDisplayPath(path) +
                                    u" is missing.\n\nThe README that comes with ZYNEditor describes how to start "
                                    u"it and what it does.";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    else if (answer <= kLastShellError)
        AfxMessageBox(IDS_HELP_OPEN_FAILED, MB_OK);
}
