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
