#pragma once
// What the Properties bar's appliers share for every placed kind: a position row moves the item (keeping the
// old place as its saved position, for the move command), and a name row takes a name from the document's pool.

#include "editor/shell/PropertyControl.h"

class CMedDoc;
class Editor_Placeable;
class V_String;

class PropertyPlacement
{
public:
    static bool IsPositionSlot(PropertySlot slot)
    {
        return slot == PROPERTY_POS_X || slot == PROPERTY_POS_Y || slot == PROPERTY_POS_Z;
    }
    // PosX and PosY keep the item's height over the ground at the new spot; PosZ sets the height itself, which
    // becomes the item's height over the ground (below it too).
    static void Move(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text);
    // The item takes the name unless another item holds it; the pool itself changes with the command that records
    // the rename.
    static bool TakeName(CMedDoc& doc, Editor_Placeable& item, const V_String& name);
    // Whether a name other than the item's own is in use.
    static bool IsNameTaken(const CMedDoc& doc, const Editor_Placeable& item, const V_String& name);
};
