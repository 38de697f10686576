/*
 * Converts markers, sounds and point lights into the level's record arrays and back. On the way
 * out, names are collected into a pool, and the Fill functions replace the level's old records
 * with an array from m_KeptRecords, writing the editor's items into its first slots with names as
 * IDs from the string table. On the way in, a record is checked, built into an item, given its
 * model and handed to its manager; one that fails goes back to m_KeptRecords when it came from the
 * level. An import ends by freeing the level's records, so the editor's items and the kept records
 * then stand for them.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "game/Level.h"

#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <bit>

// Markers, sounds and point lights between the editor and the level's records. A level's record that cannot be
// placed (a marker type the tables lack or have no row for, a layer the map cannot have, a model that does not load)
// is kept as read; a side file's is skipped, and the import says once how many were. Items whose stored name
// resolves to nothing keep a fresh name of their kind.

namespace
{
// A sound stands at its first node: one stored without nodes, or with values no sound can have, is damaged. Its
// volume fades from the whole of it at the inner range to nothing at the outer one, so the volume is a fraction and
// the inner range lies within the outer.
bool HasPlaceableSoundValues(const SoundData& record)
{
    // The node test comes first because the loop below reads the array. The comparisons are
    // written as negated passes, so a value that compares false with everything is refused too.
    // Ranges of 5 and 20 pass, equal ranges pass, and 20 and 5 fail.
    if (record.m_pSoundNodes == nullptr || record.m_NumSoundNodes == 0 ||
        !CMedDoc::ArePlaceableValues(
            {record.m_Volume, record.m_SoundValue1, record.m_SoundValue2, record.m_HeightOffset}) ||
        !(record.m_Volume >= V_SOUND_MIN_VOLUME && record.m_Volume <= V_SOUND_MAX_VOLUME) ||
        !(record.m_SoundValue1 >= 0.0f && record.m_SoundValue1 <= record.m_SoundValue2))
        return false;
    // One bad node refuses the whole sound, so a sound is never placed with part of its nodes.
    for (uint32_t n = 0; n < record.m_NumSoundNodes; ++n)
    {
        const V_Vector& position = record.m_pSoundNodes[n].m_Position;
        if (!CMedDoc::ArePlaceableValues({position.x, position.y, position.z}))
            return false;
    }
    return true;
}
} // namespace

// Markers have a manager per type, so their names are gathered type by type; sounds and lights
// each have a single manager to ask.
void CMedDoc::CollectMarkerNames(V_Pool<V_String>& pool)
{
    for (uint32_t type = 0; type < m_MarkerManager.GetNumMarkerTypes(); ++type)
        m_MarkerManager.GetMarkerTypeManager(type)->CollectNames(pool);
}

void CMedDoc::CollectSoundNames(V_Pool<V_String>& pool)
{
    m_SoundManager.CollectNames(pool);
}

void CMedDoc::CollectLightNames(V_Pool<V_String>& pool)
{
    m_LightManager.CollectNames(pool);
}

// The old records are freed before the new array is asked for. If NewLevelArray gives none, the
// function leaves without setting new records.
void CMedDoc::FillMarkerData(const V_StringTable& table)
{
    m_LevelSystem.FreeMarkerData();
    // The array is allocated once for all types, so the markers of every type are added up first.
    uint32_t placed = 0;
    for (uint32_t type = 0; type < m_MarkerManager.GetNumMarkerTypes(); ++type)
        placed += m_MarkerManager.GetNumMarkersOfType(type);
    uint32_t count = 0;
    MarkerData* pRecords = m_KeptRecords.NewLevelArray<MarkerData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t i = 0;
    V_String name;
    // The index i runs on across the types: with 2 markers of type 0 and 3 of type 1, the second
    // type fills slots 2 to 4. The test against placed keeps the loop within the slots meant for
    // the editor's markers.
    for (uint32_t type = 0; type < m_MarkerManager.GetNumMarkerTypes(); ++type)
        for (auto* node = m_MarkerManager.GetMarkerTypeManager(type)->GetItems().GetHeadNode(); node && i < placed;
             node = node->next, ++i)
        {
            const Editor_Marker& marker = *static_cast<const Editor_Marker*>(node->element);
            MarkerData& record = pRecords[i];
            // The type is stored as its index in the marker manager, the same index
            // ImportMarkerData uses to look the type up again.
            record.m_TypeIndex = type;
            marker.GetName(name);
            record.m_NameID = FindNameID(table, name);
            record.m_Position = marker.GetPosition();
            // A record carries five values; a type of more keeps its first five.
            record.m_NumProperties = std::min(marker.GetNumProperties(), MAX_MARKER_PROPERTIES);
            record.m_TerrainLayer = marker.GetTerrainLayer();
            record.m_GUID = marker.GetGUID();
            // Both the integer and the float of a property are stored as raw bits, so they come
            // back exactly: 1.0f is written as 0x3F800000, not as 1. The property index is simply
            // its position in the marker.
            for (uint32_t p = 0; p < record.m_NumProperties; ++p)
            {
                const EditorMarkerProperty& value = marker.GetProperties()[p];
                record.m_Properties[p].m_PropertyIndex = p;
                record.m_Properties[p].m_PropertyValue[0] = std::bit_cast<uint32_t>(value.m_IntValue);
                record.m_Properties[p].m_PropertyValue[1] = std::bit_cast<uint32_t>(value.m_FloatValue);
            }
        }
    // The level gets the count NewLevelArray reported for the whole array, not the number of
    // markers written by the loop.
    m_LevelSystem.m_pMarkerDataVersion2 = pRecords;
    m_LevelSystem.m_NumMarkers = count;
}

// Returns how many records were refused, from a level or a side file alike. Only refused level
// records are also kept for saving.
uint32_t CMedDoc::ImportMarkerData(bool keepGUIDs, const V_StringTable* pNameTable)
{
    const MarkerData* pRecords = m_LevelSystem.m_pMarkerDataVersion2;
    // The level import keeps GUIDs; a side file's does not.
    const bool fromLevel = keepGUIDs;
    uint32_t notPlaced = 0;
    // Shared by the two ways a record can fail, bad data and a model that does not load, so both
    // are kept and counted alike.
    const auto refuse = [&](const MarkerData& record)
    {
        if (fromLevel)
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
        ++notPlaced;
    };
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumMarkers; ++i)
    {
        const MarkerData& record = pRecords[i];
        // The index is tested before the lookup, so a type past the table becomes a null pointer
        // that the check below refuses along with the other bad records.
        const EditorMarkerTypeData* pMarkerTypeData = record.m_TypeIndex < m_MarkerManager.GetNumMarkerTypes()
                                                          ? m_MarkerManager.GetMarkerTypeData(record.m_TypeIndex)
                                                          : nullptr;
        // A type this database does not have (past the table or a gap in it), a layer markers cannot be placed on
        // or a position that is no place: the marker cannot be shown or edited.
        if (pMarkerTypeData == nullptr || !pMarkerTypeData->m_IsValidEntry ||
            !CanPlaceItemsOnLayer(record.m_TerrainLayer) ||
            !ArePlaceableValues({record.m_Position.x, record.m_Position.y, record.m_Position.z}))
        {
            refuse(record);
            continue;
        }
        Editor_Marker* pMarker = V_NewObject<Editor_Marker>(V_THIS_FILE, __LINE__);
        // The marker has not been handed to the manager yet, so on failure it must be deleted
        // here.
        if (!Editor_MarkerModel::Give(*this, *pMarker, pMarkerTypeData->m_ModelID, false))
        {
            V_DeleteObject(pMarker);
            refuse(record);
            continue;
        }
        pMarker->SetMarkerType(record.m_TypeIndex);
        pMarker->SetPosition(record.m_Position);
        // V_MAX_ULONG stands for a record without a GUID. A side file's markers take new GUIDs
        // whatever they stored, so they do not bring in ones the map may already use.
        pMarker->SetGUID(keepGUIDs && record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID());
        pMarker->SetTerrainLayer(record.m_TerrainLayer);
        // A layer without ground has nothing to measure the height against: the offset stays 0.
        if (const V_Terrain* pTerrain = m_LevelSystem.GetTerrain(record.m_TerrainLayer))
            pMarker->SetHeightOffset(record.m_Position.z -
                                     pTerrain->GetHeightAt(record.m_Position.x, record.m_Position.y));

        // The stored values belong to the type's first properties; a damaged count is cut to both.
        const Editor_MarkerTypeManager* pTypeManager = m_MarkerManager.GetMarkerTypeManager(record.m_TypeIndex);
        // With 9 stored, a limit of 5 and a type of 3 properties, the result is 3. The loop below
        // indexes the record, the new values and the type's property table with this one bound, so
        // it has to respect all of them.
        const uint32_t numProperties =
            std::min({record.m_NumProperties, MAX_MARKER_PROPERTIES, pTypeManager->GetNumPropertyDatas()});
        EditorMarkerProperty* pValues = pMarker->CreateProperties(numProperties);
        for (uint32_t p = 0; p < numProperties; ++p)
        {
            pValues[p].m_IntValue = std::bit_cast<int32_t>(record.m_Properties[p].m_PropertyValue[0]);
            pValues[p].m_FloatValue = std::bit_cast<float>(record.m_Properties[p].m_PropertyValue[1]);
            // The ID is the stored index while the name comes from the position in the type's
            // table. In records written by FillMarkerData the two agree, because the index stored
            // there is the position.
            pValues[p].m_PropertyID = record.m_Properties[p].m_PropertyIndex;
            pValues[p].m_PropertyName = pTypeManager->GetPropertyData()[p].m_EnumName;
        }
        pMarker->SetName(RestoreImportedName(record.m_NameID, pNameTable, u"Marker"));
        m_MarkerManager.AttachMarker(pMarker);
    }
    // Each record has by now become a marker or been refused, so the level's array is no longer
    // needed; FillMarkerData builds a new one for the next export.
    m_LevelSystem.FreeMarkerData();
    return notPlaced;
}

void CMedDoc::FillSoundData(const V_StringTable& table)
{
    m_LevelSystem.FreeSoundData();
    const uint32_t placed = m_SoundManager.GetNumItems();
    uint32_t count = 0;
    SoundData* pRecords = m_KeptRecords.NewLevelArray<SoundData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t i = 0;
    V_String name;
    for (auto* node = m_SoundManager.GetItems().GetHeadNode(); node && i < placed; node = node->next, ++i)
    {
        const Editor_Sound& sound = *static_cast<const Editor_Sound*>(node->element);
        SoundData& record = pRecords[i];
        sound.GetName(name);
        record.m_NameID = FindNameID(table, name);
        record.m_SoundEventIndex = sound.GetSoundEventIndex();
        record.m_Volume = sound.GetVolume();
        // The two unnamed values are the inner and outer range in that order, which
        // HasPlaceableSoundValues relies on when it compares them.
        record.m_SoundValue1 = sound.GetMinimumRange();
        record.m_SoundValue2 = sound.GetMaximumRange();
        record.m_HeightOffset = sound.GetHeightOffset();
        record.m_TerrainLayer = sound.GetTerrainLayer();
        record.m_GUID = sound.GetGUID();
        // On the way in, KeepRoom files the stored room under the sound's GUID.
        record.m_RoomGUID = RoomOfItem(sound);
        record.m_SoundFlag = sound.IsGameVolumeOverride() ? 1 : 0;
        record.m_NumSoundNodes = sound.GetNodeList().GetSize();
        // Everything but the nodes is already written at this point, so a sound with an empty list
        // can skip the allocation. The loop's step still moves the node and the index on together.
        if (record.m_NumSoundNodes == 0)
            continue;
        // Each record has a node array of its own, sized from the same list the loop walks, so n
        // cannot run past its end.
        record.m_pSoundNodes = V_NewArray<SoundNodeData>(record.m_NumSoundNodes, V_THIS_FILE, __LINE__);
        uint32_t n = 0;
        for (auto* pNode = sound.GetNodeList().GetHeadNode(); pNode; pNode = pNode->next, ++n)
        {
            record.m_pSoundNodes[n].m_Position = pNode->element.m_Position;
            record.m_pSoundNodes[n].m_GUID = pNode->element.m_GUID;
            // The node's word holds its height offset.
            record.m_pSoundNodes[n].m_NodeFlag = std::bit_cast<uint32_t>(pNode->element.m_HeightOffset);
        }
    }
    m_LevelSystem.m_pSoundData = pRecords;
    m_LevelSystem.m_NumSounds = count;
}

uint32_t CMedDoc::ImportSoundData(bool keepGUIDs, const V_StringTable* pNameTable)
{
    const SoundData* pRecords = m_LevelSystem.m_pSoundData;
    // The level import keeps GUIDs; a side file's does not.
    const bool fromLevel = keepGUIDs;
    uint32_t notPlaced = 0;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumSounds; ++i)
    {
        const SoundData& record = pRecords[i];
        // Stays null when the values are refused and is set back to null when the model fails, so
        // both cases meet in the one refusal below.
        Editor_Sound* pSound = nullptr;
        if (CanPlaceItemsOnLayer(record.m_TerrainLayer) && HasPlaceableSoundValues(record))
        {
            pSound = V_NewObject<Editor_Sound>(V_THIS_FILE, __LINE__);
            pSound->SetSoundEventIndex(record.m_SoundEventIndex);
            pSound->SetMinimumRange(record.m_SoundValue1);
            pSound->SetMaximumRange(record.m_SoundValue2);
            if (!Editor_MarkerModel::Give(*this, *pSound, SOUND_MARKER_MODEL_ID, false))
            {
                // No manager holds the sound yet, so it is freed here before the pointer is
                // cleared.
                V_DeleteObject(pSound);
                pSound = nullptr;
            }
        }
        if (pSound == nullptr)
        {
            if (fromLevel)
                m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            ++notPlaced;
            continue;
        }
        pSound->SetHeightOffset(record.m_HeightOffset);
        // The record has no field for this, so it is derived from the height offset: an offset of
        // 2.5 makes a sound that does not follow the terrain, while 0 or a negative offset makes
        // one that does.
        pSound->SetFollowsTerrain(!(record.m_HeightOffset > 0.0f));
        pSound->SetVolume(record.m_Volume);
        pSound->SetGUID(keepGUIDs && record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID());
        pSound->SetTerrainLayer(record.m_TerrainLayer);
        for (uint32_t n = 0; record.m_pSoundNodes && n < record.m_NumSoundNodes; ++n)
        {
            const SoundNodeData& stored = record.m_pSoundNodes[n];
            pSound->AddNode(stored.m_Position, stored.m_GUID);
            // AddNode takes just a position and a GUID, so the node is looked up again by that
            // GUID to receive its height offset. If the lookup fails, only the offset is skipped
            // and the next node is taken.
            Editor_SoundNode* pSoundNode = pSound->FindNode(stored.m_GUID);
            if (pSoundNode == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pSoundNode", V_THIS_FILE, __LINE__, u"");
                continue;
            }
            // Reverses the cast in FillSoundData: the word holds the bits of a float, and a plain
            // numeric conversion would give a wrong height.
            pSoundNode->m_HeightOffset = std::bit_cast<float>(stored.m_NodeFlag);
        }
        // A record without nodes was refused above: the sound stands at its first node.
        if (auto* pFirst = pSound->GetNodeList().GetHeadNode())
            pSound->SetPosition(pFirst->element.m_Position);
        pSound->SetName(RestoreImportedName(record.m_NameID, pNameTable, u"Sound"));
        // The event, ranges, volume and position are all set before the sound is played.
        pSound->Play();
        pSound->SetGameVolumeOverride(record.m_SoundFlag != 0);
        // The room is filed under the sound's present GUID and not the record's, since a record
        // without one was given a new GUID above.
        if (fromLevel)
            m_KeptRecords.KeepRoom(pSound->GetGUID(), record.m_RoomGUID);
        m_SoundManager.AddItem(pSound);
    }
    m_LevelSystem.FreeSoundData();
    return notPlaced;
}

void CMedDoc::FillLightData(const V_StringTable& table)
{
    m_LevelSystem.FreeLightData();
    const uint32_t placed = m_LightManager.GetNumItems();
    uint32_t count = 0;
    LightData* pRecords = m_KeptRecords.NewLevelArray<LightData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t i = 0;
    V_String name;
    for (auto* node = m_LightManager.GetItems().GetHeadNode(); node && i < placed; node = node->next, ++i)
    {
        Editor_Light& light = *static_cast<Editor_Light*>(node->element);
        LightData& record = pRecords[i];
        light.GetName(name);
        record.m_NameID = FindNameID(table, name);
        record.m_Position = light.GetPosition();
        record.m_HeightOffset = light.GetHeightOffset();
        // The count is written beside the list for the record's sake; LightDataToLight walks the
        // list itself and does not read it.
        record.m_NumKeyFrames = light.GetKeyFrameList().GetSize();
        // Adding at the head reverses the order: frames A, B, C are stored as C, B, A.
        // LightDataToLight sorts them again.
        for (auto* pNode = light.GetKeyFrameList().GetHeadNode(); pNode; pNode = pNode->next)
            record.m_KeyFrameList.AddHead(pNode->element.ToRecord());
        record.m_TerrainLayer = light.GetTerrainLayer();
        record.m_GUID = light.GetGUID();
        record.m_LightFlag = light.IsReactionary() ? 1 : 0;
        record.m_RoomGUID = RoomOfItem(light);
    }
    m_LevelSystem.m_pLightData = pRecords;
    m_LevelSystem.m_NumLights = count;
}

// Fills a light the caller has already created and still owns. False means the model could not be
// given, and it is returned before any of the record's values are applied, so the caller can
// delete the light and keep the record.
bool CMedDoc::LightDataToLight(const LightData& record, Editor_Light& light)
{
    if (!Editor_MarkerModel::Give(*this, light, LIGHT_MARKER_MODEL_ID, !IsImportingLevel()))
        return false;
    V_CopyList<Editor_LightKeyFrame>& keyFrames = light.GetKeyFrameList();
    // The record's frames replace whatever the light held; without the clear they would be added
    // to it.
    keyFrames.Clear();
    for (auto* pNode = record.m_KeyFrameList.GetHeadNode(); pNode; pNode = pNode->next)
        keyFrames.AddTail(Editor_LightKeyFrame::FromRecord(pNode->element));
    // The record holds the frames reversed; the light keeps them in time order.
    light.SortKeyFrames();
    light.SetName(RestoreImportedName(record.m_NameID, nullptr, u"Point Light"));
    // There is no choice about GUIDs here as there is for markers and sounds: a stored one is
    // always used, and V_MAX_ULONG asks for a new one.
    light.SetGUID(record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID());
    light.SetTerrainLayer(record.m_TerrainLayer);
    light.SetHeightOffset(record.m_HeightOffset);
    light.SetPosition(record.m_Position);
    light.SetReactionary(record.m_LightFlag != 0);
    // Comes last because the engine light is made from the editor's light alone, which must have
    // its key frames, position and reactionary flag by then.
    m_LightManager.GiveEngineLight(light);
    return true;
}

// Has no side-file mode and returns no count: each refused light is kept for the level.
void CMedDoc::ImportLightData()
{
    const LightData* pRecords = m_LevelSystem.m_pLightData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumLights; ++i)
    {
        // The layer is checked before anything is allocated, so there is nothing to delete on this
        // path.
        if (!CanPlaceItemsOnLayer(pRecords[i].m_TerrainLayer))
        {
            m_KeptRecords.Keep(pRecords[i], m_LevelSystem.m_StringTable);
            continue;
        }
        Editor_Light* pLight = V_NewObject<Editor_Light>(V_THIS_FILE, __LINE__);
        if (LightDataToLight(pRecords[i], *pLight))
        {
            // Uses the GUID that LightDataToLight settled on, which differs from the record's when
            // the record had none, so this must follow the conversion.
            m_KeptRecords.KeepRoom(pLight->GetGUID(), pRecords[i].m_RoomGUID);
            m_LightManager.AddItem(pLight);
        }
        else
        {
            // The light never reached the manager, so it is deleted here, and its record is kept
            // as for a bad layer.
            V_DeleteObject(pLight);
            m_KeptRecords.Keep(pRecords[i], m_LevelSystem.m_StringTable);
        }
    }
    m_LevelSystem.FreeLightData();
}
