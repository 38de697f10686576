/*
 * Moves an item or gives it a name on behalf of the Properties appliers, and checks names against
 * the document's pool.
 */
#include "editor/shell/PropertyPlacement.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_Placeable.h"
#include "editor/terrain/Editor_TerrainManager.h"

void PropertyPlacement::Move(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text)
{
    V_Vector position = item.GetPosition();
    // The old place must be saved before SetPosition overwrites it.
    item.SetSavedPosition(position);
    const float value = text.ToFloat();
    if (slot == PROPERTY_POS_Z)
    {
        position.z = value;
        item.SetPosition(position);
        // With the ground at 10, a typed 12 gives an offset of 2 and a typed 7 gives -3.
        item.SetHeightOffset(value - doc.m_TerrainManager.GetHeight(item.GetTerrainLayer(), position.x, position.y));
        return;
    }
    (slot == PROPERTY_POS_X ? position.x : position.y) = value;
    item.SetPosition(position);
    // The drop comes last because it needs the new X and Y.
    item.DropToTerrain();
}

bool PropertyPlacement::IsNameTaken(const CMedDoc& doc, const Editor_Placeable& item, const V_String& name)
{
    V_String own;
    item.GetName(own);
    uint32_t index = 0;
    return !(own == name) && doc.m_UsedNames.Find(name, index);
}

bool PropertyPlacement::TakeName(CMedDoc& doc, Editor_Placeable& item, const V_String& name)
{
    if (IsNameTaken(doc, item, name))
        return false;
    item.SetName(name);
    return true;
}
