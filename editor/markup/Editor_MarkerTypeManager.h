#pragma once
// The marker types of the game database ("TessaranMarkerTypes"), the property table of each type and the ambient
// life kinds, and per type the manager of its placed markers.

#include "editor/placeables/Editor_PlaceableManager.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

struct EditorMarkerTypeData
{
    V_String m_EnumName;
    V_String m_Name;
    uint32_t m_ModelID = 0;
    uint32_t m_EntryID = 0;
    int32_t m_BillboardTexture = 0;
    V_String m_PropertiesTable;
    int32_t m_MaxMarkers = 0;
    bool m_IsHiddenInFinalRelease = false;
    bool m_IsTiedToGround = false;
    bool m_LimitToPassableTerrain = false;
    bool m_LimitToLand = false;
    bool m_LimitToWater = false;
    float m_MinWaterDepth = 0.0f;
    float m_MaxWaterDepth = 0.0f;
    V_Color m_Color = V_Color(0u);
    uint32_t m_MarkerCount = 0; // the markers of the type placed now
    bool m_IsValidEntry = false;
};

// One row of a type's property table; a marker's i-th value belongs to entry i.
struct EditorPropertyData
{
    V_String m_EnumName;
    V_String m_Name;
    uint32_t m_EntryID = 0;
    V_String m_DataType; // "float", "long" or "bool"; "radius" counts as "float"
    float m_DataMin = 0.0f;
    float m_DataMax = 0.0f;
    float m_DataDefault = 0.0f;
    bool m_IsValidEntry = false;
};

struct EditorAmbientLifeData
{
    V_String m_EnumName;
    V_String m_Name;
    bool m_IsValidEntry = false;
};

// The placed markers of one type (sorted by GUID, owned) and the type's property table.
class Editor_MarkerTypeManager : public Editor_PlaceableManager
{
public:
    ~Editor_MarkerTypeManager() override;

    // Markers are made by the marker manager.
    Editor_Placeable* CreateItem(uint32_t, uint32_t) override { return nullptr; }
    // The marker manager deletes the marker (its name and its type's count go with it); it becomes the type
    // removed last.
    void DeleteItem(Editor_Placeable* pItem) override;

    // The table the entry names; a type without one has no properties.
    bool LoadProperties(const EditorMarkerTypeData& entry);
    // A marker of the type within half a unit in x and in y (heights ignored).
    bool IsMarkerAt(const V_Vector& point) const;
    // Every marker of the type on the layer goes through a Delete Marker command run outside the history, so it
    // cannot be undone.
    void DeleteAllMarkers(uint32_t terrainLayer);

    const EditorPropertyData* GetPropertyData() const { return m_pEditorPropertyData; }
    uint32_t GetNumPropertyDatas() const { return m_NumAvailablePropertyDatas; }
    uint32_t GetNumMarkers() const { return GetNumItemsOfType(); }

private:
    uint32_t GetNumItemsOfType() const { return m_Items.GetSize(); }

    EditorPropertyData* m_pEditorPropertyData = nullptr;
    uint32_t m_NumAvailablePropertyDatas = 0;
};
