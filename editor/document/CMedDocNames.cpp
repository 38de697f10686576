#include "editor/document/CMedDoc.h"

V_String CMedDoc::MakeUniqueName(const V_String& base)
{
    // A base as long as a string gets is cut so that the number still fits: a name that lost its number to the
    // limit would be the same name at every turn.
    constexpr uint32_t kNumberChars = 11; // " " and the ten digits of the largest number
    V_String stem;
    stem = base;
    if (stem.GetSize() > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE - kNumberChars)
        stem.TruncateAfter(V_STRING_ABSOLUTE_LARGEST_STRING_SIZE - kNumberChars - 1);
    V_String name;
    uint32_t index = 0;
    for (uint32_t number = 0;; ++number)
    {
        name.Format(u"%s %u", stem.GetBuffer(), number);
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
