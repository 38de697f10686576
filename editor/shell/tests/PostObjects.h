#pragma once
// Posts placed in the running editor's level: units, buildings or objects of a type row of the tests' own (with
// health, a model of the sample data), filed in the hub as placing files them.

#include "SampleModelArchives.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

// The posts' type row: health, and a model of the sample data.
inline EditorObjectData PostTypeRow()
{
    EditorObjectData row;
    row.m_Name = u"Post";
    row.m_EnumName = u"OBJECT_POST";
    row.m_IsPresent = true;
    row.m_HasHealth = true;
    row.m_MaxHealth = 50;
    row.m_IsPlayerSignificant = true;
    row.m_ModelID = SampleModelArchives::kBannerModelID;
    return row;
}

inline Editor_Object* PlacePostObject(CMedDoc& doc, uint32_t kind, float x, float y)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    // Once per kind: the placed items point into the rows.
    const EditorObjectData* pRow = hub.GetPlaceableData(0, kind);
    if (pRow == nullptr || !(pRow->m_Name == V_String(u"Post")))
    {
        hub.GetObjectTypeManager(kind)->SetTypeData({PostTypeRow()});
        pRow = hub.GetPlaceableData(0, kind);
    }
    auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pObject->SetPlaceableType(kind);
    pObject->SetTypeIndex(0);
    pObject->SetDataType(kind, 0);
    pObject->SetTypeData(pRow);
    // The bar's change commands copy the object, model and all.
    pObject->SetModelID(pRow->m_ModelID);
    EXPECT_TRUE(pObject->RecreateModel(pRow->m_ModelID, &doc));
    pObject->SetGUID(doc.TakeNextGUID());
    pObject->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pObject->SetName(doc.MakeUniqueName(V_String(u"Post")));
    pObject->SetScale(V_Vector(1.0f, 1.0f, 1.0f));
    pObject->SetHitpoints(-1);
    pObject->SetPosition(V_Vector(x, y, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)));
    hub.AddObject(pObject);
    return pObject;
}
