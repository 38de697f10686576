/*
 * Renames an item and keeps the document's pool of names in step with it.
 */
#include "editor/objects/ChangeItemCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/system/V_Assert.h"

bool ChangeItemName(CMedDoc& doc, Editor_Placeable& item, const Editor_Placeable& from, const Editor_Placeable& to)
{
    V_String fromName, toName;
    from.GetName(fromName);
    to.GetName(toName);
    // Another letter case is another name: the game looks names up exactly.
    if (fromName == toName)
        return false;
    // Undo passes the copies swapped: after a rename from A to B, B leaves the pool and A returns.
    if (!doc.m_UsedNames.Remove(fromName))
        V_Assert::RaiseAndBreak(u"removed", V_THIS_FILE, __LINE__, u"");
    doc.m_UsedNames.Add(toName, false);
    item.SetName(toName);
    return true;
}
