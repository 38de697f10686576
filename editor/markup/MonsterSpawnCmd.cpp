/*
 * Gives the spawn commands a checked document, its spawn manager, free names and panel
 * notifications. StoreDocument has to succeed first, since Spawns and NewName dereference m_pDoc
 * untested.
 */
#include "editor/markup/MonsterSpawnCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/shell/RasterView.h"

MonsterSpawnCmd::MonsterSpawnCmd(const char16_t* name)
{
    m_Name = name;
    m_IconIndex = SPAWN_COMMAND_ICON;
}

bool MonsterSpawnCmd::StoreDocument(CMedDoc* pDoc)
{
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView"))
        return false;
    m_pDoc = pDoc;
    return true;
}

Editor_MonsterSpawnManager& MonsterSpawnCmd::Spawns() const
{
    return m_pDoc->m_MonsterSpawnManager;
}

void MonsterSpawnCmd::NotifyPanel(bool properties) const
{
    NotifyViews(RASTERVIEW_HINT_EDIT, SPAWN_HINT_TREE);
    if (properties)
        NotifyViews(RASTERVIEW_HINT_EDIT, SPAWN_HINT_PROPERTIES);
}

V_String MonsterSpawnCmd::NewName(const char16_t* base) const
{
    V_String text;
    text = base;
    const V_String name = m_pDoc->MakeUniqueName(text);
    // Taken out of the pool again, so two calls with no item added between them can return the
    // same name.
    m_pDoc->m_UsedNames.Remove(name);
    return name;
}
