#include "editor/document/CMedDoc.h"

#include "mfc/app/CWinApp.h"

// Slope node sets have no editor items until
// their edit modes exist: the import keeps their records as read and the export writes them back. Each kind's
// edit mode replaces its pair here with a real conversion.

namespace
{
template <typename Record> void KeepAndFree(CMedDoc& doc, Record* pRecords, uint32_t count, void (Level::*free)())
{
    doc.m_KeptRecords.KeepAll(pRecords, count, doc.m_LevelSystem.m_StringTable);
    (doc.m_LevelSystem.*free)();
}

template <typename Record>
void HandKeptToLevel(const CMedDoc& doc, const V_StringTable& table, Record*& pRecords, uint32_t& count)
{
    pRecords = doc.m_KeptRecords.NewLevelArray<Record>(0, table, count);
}
} // namespace

void CMedDoc::ImportSlopeNodeSetData()
{
    KeepAndFree(*this, m_LevelSystem.m_pSlopeNodeSetData, m_LevelSystem.m_NumSlopeNodeSets,
                &Level::FreeSlopeNodeSetData);
}

void CMedDoc::FillSlopeNodeSetData(const V_StringTable& table)
{
    m_LevelSystem.FreeSlopeNodeSetData();
    HandKeptToLevel(*this, table, m_LevelSystem.m_pSlopeNodeSetData, m_LevelSystem.m_NumSlopeNodeSets);
}

void CMedDoc::ReportKeptRecords()
{
    const struct
    {
        uint32_t count;
        const char16_t* one;
        const char16_t* many;
    } kinds[] = {
        {m_KeptRecords.GetCount<ObjectData>(), u"object", u"objects"},
        {m_KeptRecords.GetCount<DecalData>(), u"decal", u"decals"},
        {m_KeptRecords.GetCount<MarkerData>(), u"marker", u"markers"},
        {m_KeptRecords.GetCount<SoundData>(), u"sound", u"sounds"},
        {m_KeptRecords.GetCount<LightData>(), u"point light", u"point lights"},
        {m_KeptRecords.GetCount<LakeData>(), u"lake", u"lakes"},
        {m_KeptRecords.GetCount<CameraBoundaryData>(), u"camera boundary", u"camera boundaries"},
        {m_KeptRecords.GetCount<TransLevelCylinderData>(), u"trans-level cylinder", u"trans-level cylinders"},
        {m_KeptRecords.GetCount<NexusGridData>(), u"town grid", u"town grids"},
        {m_KeptRecords.GetCount<TrapData>(), u"trap", u"traps"},
        {m_KeptRecords.GetCount<DungeonData>(), u"dungeon", u"dungeons"},
        {m_KeptRecords.GetCount<MonsterSpawnData>(), u"monster spawn", u"monster spawns"},
    };
    V_String message;
    message = u"Some of what this map holds cannot be placed in the editor. It is kept as it was read and saved "
              u"with the map unchanged:";
    bool any = false;
    for (const auto& kind : kinds)
    {
        if (kind.count == 0)
            continue;
        V_String line;
        line.Format(u"\n%u %s", kind.count, kind.count == 1 ? kind.one : kind.many);
        message.Append(line);
        any = true;
    }
    if (any)
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
}
