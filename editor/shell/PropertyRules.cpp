/*
 * Decides which placeable types count as objects and finds the property entry of a marker that
 * belongs to a Properties row. Entries are looked up by their name strings, with one or several
 * accepted names for a slot.
 */
#include "editor/shell/PropertyRules.h"

#include "editor/markup/Editor_Marker.h"
#include "editor/placeables/Editor_Placeable.h"

#include <initializer_list>

bool PropertyRules::IsObjectKind(uint32_t placeableType)
{
    return placeableType == PLACEABLE_OBJECT_TYPE_UNIT || placeableType == PLACEABLE_OBJECT_TYPE_BUILDING ||
           placeableType == PLACEABLE_OBJECT_TYPE_OBJECT;
}

namespace
{
// The marker's own order decides: the first entry that has any of the names wins, wherever that
// name stands in the list. The result points into the marker's array, so callers can write through
// it.
EditorMarkerProperty* FindNamedEntry(const Editor_Marker& marker, std::initializer_list<const char16_t*> names)
{
    EditorMarkerProperty* pEntries = marker.GetProperties();
    // A marker without an array skips the loop and gives null.
    for (uint32_t i = 0; pEntries != nullptr && i < marker.GetNumProperties(); ++i)
        for (const char16_t* name : names)
            if (pEntries[i].m_PropertyName == CPropertyControl::TextOf(name))
                return &pEntries[i];
    return nullptr;
}
} // namespace

EditorMarkerProperty* PropertyRules::FindMarkerEntry(const Editor_Marker& marker, PropertySlot slot)
{
    switch (slot)
    {
    case PROPERTY_RADIUS:
        return FindNamedEntry(marker, {u"SCRIPTWAYPOINTPROPERTY_RADIUS", u"CREATURESPAWNPROPERTY_RADIUS",
                                       u"DEFENSIVEOBJECTIVEPROPERTY_RADIUS", u"WATERRIPPLEPROPERTY_RADIUS",
                                       u"KORRINFALLHOTSPOTPROPERTY_RADIUS"});
    case PROPERTY_PRIORITY:
        return FindNamedEntry(marker, {u"DEFENSIVEOBJECTIVEPROPERTY_PRIORITY"});
    case PROPERTY_MAX_CREATURES:
        return FindNamedEntry(marker, {u"CREATURESPAWNPROPERTY_MAXCREATURES"});
    case PROPERTY_CREATURE_TYPE:
        return FindNamedEntry(marker, {u"CREATURESPAWNPROPERTY_CREATURETYPE"});
    case PROPERTY_IS_FLOCK:
        return FindNamedEntry(marker, {u"CREATURESPAWNPROPERTY_ISFLOCK"});
    case PROPERTY_AMPLITUDE:
        return FindNamedEntry(marker, {u"WATERRIPPLEPROPERTY_AMPLITUDE"});
    default:
        return nullptr;
    }
}

// These six slots are the ones FindMarkerEntry has cases for, so a new entry row has to be added
// to both.
bool PropertyRules::IsMarkerEntrySlot(PropertySlot slot)
{
    return slot == PROPERTY_RADIUS || slot == PROPERTY_PRIORITY || slot == PROPERTY_MAX_CREATURES ||
           slot == PROPERTY_CREATURE_TYPE || slot == PROPERTY_IS_FLOCK || slot == PROPERTY_AMPLITUDE;
}
