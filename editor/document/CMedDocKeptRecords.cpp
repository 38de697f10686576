/*
 * Gathers into a single message box how many records of each kind were kept unplaced, followed by
 * the game data the map names but lacks. The counts come from m_KeptRecords and the second part
 * from m_MissingData, so it has something to report only after the imports have filled them. When
 * both are empty, no box appears.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/document/MedMissingData.h"

#include "mfc/app/CWinApp.h"

// What an open could not place is kept as read (MedKeptRecords) and named to the designer once.

void CMedDoc::ReportKeptRecords()
{
    // A row pairs a count with its singular and plural noun, so a further kind of record needs
    // just another row; the order here is the order in the message.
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
    bool any = false;
    for (const auto& kind : kinds)
    {
        if (kind.count == 0)
            continue;
        // The heading is assigned when the first kind with a count turns up, so a map with nothing
        // kept gets no heading.
        if (!any)
            message = u"Some of what this map holds cannot be placed in the editor. It is kept as it was read and "
                      u"saved with the map unchanged:";
        V_String line;
        // A count of 1 gives "1 lake" on its own line, a count of 3 gives "3 lakes".
        line.Format(u"\n%u %s", kind.count, kind.count == 1 ? kind.one : kind.many);
        message.Append(line);
        any = true;
    }
    // One message for all of it: a box per missing resource, or per frame, would leave the map unusable.
    if (!m_MissingData.IsEmpty())
    {
        // The blank line parts the two halves, so it is left out when the missing data opens the
        // message.
        if (any)
            message.AppendWide(u"\n\n");
        message.AppendWide(u"This map names what the game data lacks. It is shown without it:");
        m_MissingData.AppendLines(message);
        any = true;
    }
    if (any)
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
}
