/*
 * Carries placed effects and decals between the editor's managers and the level's records. The
 * Fill methods write a record per item, with the name as a string table ID and the room from
 * RoomOfItem; the Import methods build the items again, remember their rooms by GUID and then free
 * the level's records. Effects are all built, even if their engine effect cannot be started, while
 * a decal that cannot be created is kept as read and goes through m_KeptRecords. InitDecalManagers
 * sets up the two decal managers with shared limits.
 */
#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/document/MedMissingData.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "game/Level.h"
#include "v_decal/V_DecalManager.h"

#include "win32/Win32Time.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/data/V_EffectData.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

// Placed effects and decals between the editor and the level's effect and decal records.

namespace
{
// Applies to each of the two managers set up in InitDecalManagers, so together they are given room
// for 6000.
constexpr uint32_t kMaxDecalsPerManager = 3000;
// Position, normal, diffuse, specular and two coordinate sets.
constexpr DWORD kDecalVertexFormat = 0x2D2;
constexpr uint32_t kDecalVertexBufferSize = 40512;
} // namespace

void CMedDoc::CollectEffectNames(V_Pool<V_String>& pool)
{
    m_EditorObjectManager.m_EffectManager.CollectNames(pool);
}

void CMedDoc::CollectDecalNames(V_Pool<V_String>& pool)
{
    m_EditorObjectManager.m_DecalManager.CollectNames(pool);
}

// Import turns each effect record into an effect and keeps none aside, so the array is just as
// long as the list, unlike the one for decals.
void CMedDoc::FillEffectData(const V_StringTable& table)
{
    V_PointerList<Editor_Placeable>& effects = m_EditorObjectManager.m_EffectManager.GetItems();
    const uint32_t count = effects.GetSize();
    if (count == 0)
        return;
    EffectData* pRecords = V_NewArray<EffectData>(count, V_THIS_FILE, __LINE__);
    uint32_t index = 0;
    for (auto* node = effects.GetHeadNode(); node && index < count; node = node->next, ++index)
    {
        // The list is typed for any placeable; the cast relies on the effect manager holding
        // nothing but effects.
        const auto& effect = *static_cast<const Editor_Effect*>(node->element);
        EffectData& record = pRecords[index];
        V_String name;
        effect.GetName(name);
        record.m_NameID = FindNameID(table, name);
        record.m_Position = effect.GetPosition();
        // An effect has a single scale, stored in all three components: 2 becomes (2, 2, 2).
        // ImportEffectData reads back x alone.
        const float scale = effect.GetEffectScale();
        record.m_Scale = V_Vector(scale, scale, scale);
        effect.GetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
        // The indexes are signed in the editor and unsigned in the record. The casts keep the
        // bits, so -1 is stored as 4294967295 and comes back as -1.
        record.m_EffectDataID = static_cast<uint32_t>(effect.m_EffectIndex);
        record.m_EffectValues[0] = static_cast<uint32_t>(effect.m_SecondEffectIndex);
        // The further values sit one place later in the record, since slot 0 holds the second
        // effect index. The import undoes the same shift.
        record.m_EffectValues[1] = effect.m_FurtherEffectValues[0];
        record.m_EffectValues[2] = effect.m_FurtherEffectValues[1];
        record.m_HeightOffset = effect.GetHeightOffset();
        record.m_IsLocked = effect.IsLocked() ? 1 : 0;
        record.m_TerrainLayer = effect.GetTerrainLayer();
        record.m_GUID = effect.GetGUID();
        record.m_RoomGUID = RoomOfItem(effect);
    }
    m_LevelSystem.m_pEffectData = pRecords;
    m_LevelSystem.m_NumEffects = count;
}

// Replaces the level's decal records with those of the placed decals, in an array obtained from
// the kept records.
void CMedDoc::FillDecalData(const V_StringTable& table)
{
    m_LevelSystem.FreeDecalData();
    V_PointerList<Editor_Placeable>& decals = m_EditorObjectManager.m_DecalManager.GetItems();
    const uint32_t placed = decals.GetSize();
    uint32_t count = 0;
    // Two numbers are in play: placed bounds the loop below, while count is set by this call and
    // becomes the level's number of decals.
    DecalData* pRecords = m_KeptRecords.NewLevelArray<DecalData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t index = 0;
    for (auto* node = decals.GetHeadNode(); node && index < placed; node = node->next, ++index)
    {
        const auto& decal = *static_cast<const Editor_Decal*>(node->element);
        DecalData& record = pRecords[index];
        record.m_TypeIndex = decal.GetTypeIndex();
        V_String name;
        decal.GetName(name);
        record.m_NameID = FindNameID(table, name);
        record.m_Position = decal.GetPosition();
        record.m_Scale = decal.GetScale();
        decal.GetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
        record.m_DecalValue = decal.m_DecalValue;
        record.m_Opacity = decal.GetOpacity();
        record.m_Priority = decal.GetPriority();
        record.m_DecalFlag = decal.m_DecalFlag;
        record.m_IsLocked = decal.IsLocked() ? 1 : 0;
        record.m_TerrainLayer = decal.GetTerrainLayer();
        record.m_GUID = decal.GetGUID();
        record.m_RoomGUID = RoomOfItem(decal);
    }
    m_LevelSystem.m_pDecalData = pRecords;
    m_LevelSystem.m_NumDecals = count;
}

void CMedDoc::InitDecalManagers()
{
    // Both managers get the same settings, and their questions about lakes and water depth go to
    // the same static functions of the terrain.
    for (V_DecalManager* pManager : {&m_DecalManager, &m_ObjectDecalManager})
        pManager->Init(kMaxDecalsPerManager, kDecalVertexFormat, kDecalVertexBufferSize,
                       Editor_Terrain::IsDecalPointInLake, Editor_Terrain::GetDecalWaterDepth, false, true);
}

// Gives an imported effect its running engine effect. Returning early is no failure for the
// caller, which goes on to fill in the editor effect and adds it either way.
void CMedDoc::StartImportedEngineEffect(Editor_Effect& effect, const EffectData& record)
{
    // Effect data the game data lacks is told with the rest of the open's findings; the effect stays, without an
    // engine effect, as it does without a report when the effect pool has no room left.
    const V_EffectDataHandle hEffectData = V_EffectDataManager::Acquire(record.m_EffectDataID);
    if (hEffectData == nullptr)
    {
        // Nothing was acquired on this path, so there is no handle to release.
        m_MissingData.Note(MedMissingData::kEffectData, record.m_EffectDataID);
        return;
    }
    const V_EffectManager::EffectNode hEffect =
        m_EditorObjectManager.m_EffectManager.CreateEngineEffect(record.m_EffectDataID, false);
    // The handle is held while the engine effect is created and given back before the result is
    // looked at, so success and failure both release it.
    V_EffectDataManager::Release(hEffectData);
    if (hEffect == nullptr)
        return;
    V_Effect* pActualEffect = hEffect->element;
    V_ASSERT(pActualEffect);
    effect.SetEngineEffect(hEffect);
    if (pActualEffect == nullptr)
        return;
    // The position comes from the record, as the editor effect has not been given its own yet, and
    // is set before the start so that the effect does not begin elsewhere.
    pActualEffect->SetPosition(record.m_Position);
    pActualEffect->Start(GetTickCount());
}

// Builds an editor effect from each record. The engine effect comes early and the manager last, so
// AddObject receives an effect with all its values set.
void CMedDoc::ImportEffectData()
{
    for (uint32_t i = 0; i < m_LevelSystem.m_NumEffects; ++i)
    {
        const EffectData& record = m_LevelSystem.m_pEffectData[i];
        auto* pEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
        // Effects whose stored name names nothing keep an empty name.
        V_String name;
        if (FindRecordName(record.m_NameID, nullptr, name))
            pEffect->SetName(RestoreImportedName(record.m_NameID, nullptr, u"Effect"));
        // An effect stored without effect data keeps no engine effect.
        if (record.m_EffectDataID != V_MAX_ULONG)
            StartImportedEngineEffect(*pEffect, record);
        pEffect->SetEffectScale(record.m_Scale.x);
        pEffect->m_EffectIndex = static_cast<int32_t>(record.m_EffectDataID);
        pEffect->m_SecondEffectIndex = static_cast<int32_t>(record.m_EffectValues[0]);
        pEffect->m_FurtherEffectValues[0] = record.m_EffectValues[1];
        pEffect->m_FurtherEffectValues[1] = record.m_EffectValues[2];
        pEffect->SetHeightOffset(record.m_HeightOffset);
        // The qualified call runs the base class's method even if Editor_Effect overrides it. An
        // engine effect that was started already has this position.
        pEffect->Editor_Placeable::SetPosition(record.m_Position);
        pEffect->SetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1],
                                   record.m_RotationAngles[2]);
        // V_MAX_ULONG means the record has no GUID, and a new one is taken.
        pEffect->SetGUID(record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID());
        pEffect->SetPlaceableType(PLACEABLE_OBJECT_TYPE_EFFECT);
        pEffect->SetTypeIndex(record.m_EffectDataID);
        pEffect->SetLocked(record.m_IsLocked != 0);
        pEffect->SetTerrainLayer(record.m_TerrainLayer);
        // Must follow SetGUID, because RoomOfItem later looks the room up by this GUID, which may
        // be a new one.
        m_KeptRecords.KeepRoom(pEffect->GetGUID(), record.m_RoomGUID);
        m_EditorObjectManager.AddObject(pEffect);
    }
    // Freed only after the loop, whose record is a reference into this array.
    m_LevelSystem.FreeEffectData();
}

// Creates decals through the manager, which gives them a default name, and then overwrites their
// values with the stored ones.
void CMedDoc::ImportDecalData()
{
    for (uint32_t i = 0; i < m_LevelSystem.m_NumDecals; ++i)
    {
        const DecalData& record = m_LevelSystem.m_pDecalData[i];
        // A record of no type, of a row that is no decal, or on a layer without ground cannot be placed: the level
        // keeps it as read.
        if (!m_EditorObjectManager.m_DecalManager.CanCreateDecal(record.m_TypeIndex, record.m_TerrainLayer))
        {
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        // Taken after the check above, so a record that is merely kept uses up no new GUID.
        const uint32_t guid = record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID();
        Editor_Decal* pDecal =
            m_EditorObjectManager.m_DecalManager.CreateDecal(record.m_TypeIndex, guid, record.m_TerrainLayer);
        // Creation can still fail after the check has passed. The record is then kept as well, so
        // its data is not lost.
        if (pDecal == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pNewDecal", V_THIS_FILE, __LINE__, u"");
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        pDecal->SetPosition(record.m_Position);
        pDecal->SetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
        pDecal->SetScale(record.m_Scale);
        pDecal->m_DecalValue = record.m_DecalValue;
        pDecal->SetOpacity(record.m_Opacity);
        pDecal->SetPriority(record.m_Priority);
        pDecal->m_DecalFlag = record.m_DecalFlag;
        pDecal->SetLocked(record.m_IsLocked != 0);
        m_KeptRecords.KeepRoom(guid, record.m_RoomGUID);
        // The default name the decal was made with gives way to the stored one.
        V_String defaultName;
        // The default name has to be read before SetName replaces it, and is struck from the used
        // names so that it does not stay taken by a decal that no longer bears it.
        pDecal->GetName(defaultName);
        m_UsedNames.Remove(defaultName);
        V_String name;
        if (FindRecordName(record.m_NameID, nullptr, name))
            name = RestoreImportedName(record.m_NameID, nullptr, u"Decal");
        // Runs even when no stored name was found, so the default name does not survive in that
        // case either.
        pDecal->SetName(name);
    }
    m_LevelSystem.FreeDecalData();
}
