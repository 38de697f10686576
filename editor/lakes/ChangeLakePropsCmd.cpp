/*
 * Swaps a lake's whole settings record between two copies taken at Init; running and undoing share
 * Apply and differ in the copy it assigns. Init must come first, as it supplies the document, the
 * lake's ID and both copies. The lake is looked up by ID on each run, so no pointer to it is kept
 * between runs. Child commands run after the lake's own change and are undone before it.
 */
#include "editor/lakes/ChangeLakePropsCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/EditLakeView.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/MainFrame.h"

namespace
{
// Size of the 32-bit layout that the history's memory rule counts: the command with its two lake copies.
constexpr uint32_t kChangeLakePropsFixedSize = 588;
} // namespace

ChangeLakePropsCmd::ChangeLakePropsCmd()
{
    m_Name = u"Change Lake Properties";
    m_IconIndex = 7;
    m_OldLake.Reset();
    m_NewLake.Reset();
}

ChangeLakePropsCmd::~ChangeLakePropsCmd()
{
    m_OldLake.Reset();
    m_NewLake.Reset();
}

void ChangeLakePropsCmd::Init(CMedDoc* pDoc, uint32_t lakeID, const Editor_Water* pNewLake)
{
    if (!TakeDocument(pDoc))
        return;
    if (lakeID == V_MAX_ULONG)
        Found(nullptr, u"lakeID != V_MAX_ULONG");
    m_LakeID = lakeID;
    // The old copy is the lake as it stands now, so Init must run before the new settings reach
    // the lake.
    if (const Editor_Water* pOldLake = pDoc->m_WaterManager.FindLake(lakeID); Found(pOldLake, u"pOldLake"))
        m_OldLake = *pOldLake;
    if (Found(pNewLake, u"pNewLake"))
        m_NewLake = *pNewLake;
}

bool ChangeLakePropsCmd::Apply(const Editor_Water& settings)
{
    if (!Found(m_pDoc, u"m_pDoc"))
        return false;
    if (m_LakeID == V_MAX_ULONG)
        Found(nullptr, u"m_LakeID != V_MAX_ULONG");
    Editor_Water* pLake = m_pDoc->m_WaterManager.FindLake(m_LakeID);
    if (!Found(pLake, u"pLake"))
        return false;
    // Taken before the assignment, which overwrites the name with the rest.
    const V_String oldName = pLake->m_Name;
    *pLake = settings;
    // The lake panel lists the lakes by name: a renamed lake's entry moves to its new sorted place.
    if (pLake->m_Name != oldName && m_pDoc->m_EditMode == EDITMODE_LAKES && g_pMainFrame != nullptr)
        CEditLakeView::ShowLakeName(m_LakeID, pLake->m_Name, false);
    return true;
}

bool ChangeLakePropsCmd::Execute()
{
    if (!Apply(m_NewLake))
        return false;
    ExecuteChildren();
    return true;
}

bool ChangeLakePropsCmd::UnExecute()
{
    UnExecuteChildren();
    return Apply(m_OldLake);
}

uint32_t ChangeLakePropsCmd::GetMemorySize() const
{
    // Three child commands add 12 bytes to the fixed 588, before the state lists of both copies.
    return kChangeLakePropsFixedSize + 4 * m_ChildCmds.GetSize() + Editor_WaterManager::GetLakeStateListsSize(m_OldLake) +
           Editor_WaterManager::GetLakeStateListsSize(m_NewLake);
}
