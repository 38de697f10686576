#include "editor/document/CMedDoc.h"

V_String CMedDoc::MakeUniqueName(const V_String& base)
{
    V_String name;
    uint32_t index = 0;
    for (uint32_t number = 0;; ++number)
    {
        name.Format(u"%s %u", base.GetBuffer(), number);
        if (!m_UsedNames.Find(name, index))
            break;
    }
    m_UsedNames.Add(name, false);
    return name;
}

bool CMedDoc::RenameItem(Editor_Placeable& item, const V_String& oldName, const V_String& newName)
{
    const bool removed = m_UsedNames.Remove(oldName);
    m_UsedNames.Add(newName, false);
    item.SetName(newName);
    return removed;
}
