#pragma once
// What the Properties bar's builders and appliers both know of the items they show: which kinds are objects of
// the hub, and which property entry of a marker a row edits.

#include "editor/shell/PropertyControl.h"

#include <cstdint>

class Editor_Marker;
struct EditorMarkerProperty;

class PropertyRules
{
public:
    // Marker type rows with rows of their own.
    static constexpr uint32_t kMarkerTypeNoRadius = 1;
    static constexpr uint32_t kMarkerTypeCreatureSpawn = 2;
    static constexpr uint32_t kMarkerTypeDefensiveWaypoint = 3;
    static constexpr uint32_t kMarkerTypeWaveGenerator = 5;

    // Units, buildings and objects: the kinds that are Editor_Object items.
    static bool IsObjectKind(uint32_t placeableType);
    // The marker's entry that the row shows and edits (the first of the five radius names for Radius); null for
    // none or a row of no entry.
    static EditorMarkerProperty* FindMarkerEntry(const Editor_Marker& marker, PropertySlot slot);
    static bool IsMarkerEntrySlot(PropertySlot slot);
};
