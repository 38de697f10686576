#pragma once
// Type rows the sample level names, for test and fuzz documents whose data set does not have them yet.

#include "SampleEditorLevel.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include <vector>

// The unit and object rows the data set's sample level names and its tables do not have yet, so that its object
// records are imported rather than kept.
inline void GiveSampleLevelObjectRows(CMedDoc& doc)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    std::vector<EditorObjectData> rows[PLACEABLE_OBJECT_TYPE_OBJECT + 1];
    for (const SampleEditorLevel::ObjectType& type : SampleEditorLevel::ObjectTypes())
    {
        EditorObjectData row;
        row.m_Name = type.name;
        row.m_IsPresent = true;
        row.m_ModelID = type.modelID;
        row.m_ModelEventID = type.modelEventID;
        row.m_DecalID = type.decalRow;
        row.m_UsesStencilShadows = type.castsShadows;
        row.m_HasHealth = type.maxHealth != 0;
        row.m_MaxHealth = type.maxHealth;
        std::vector<EditorObjectData>& table = rows[type.placeableType];
        if (table.size() <= type.row)
            table.resize(type.row + 1);
        table[type.row] = row;
    }
    if (hub.GetPlaceableData(0, PLACEABLE_OBJECT_TYPE_UNIT) == nullptr)
        hub.m_UnitManager.SetTypeData(rows[PLACEABLE_OBJECT_TYPE_UNIT]);
    if (hub.GetPlaceableData(0, PLACEABLE_OBJECT_TYPE_OBJECT) == nullptr)
        hub.m_ObjectManager.SetTypeData(rows[PLACEABLE_OBJECT_TYPE_OBJECT]);
}
