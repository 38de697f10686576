// The names of gameplay settings a level refers to (game resources, multiplayer game modes, unit object drops, unit
// override parameters, resource levels), and the game camera presets with the world variables that pick them.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"

#include <iterator>

namespace
{
// Loads tables of named rows, resource levels and camera presets into the database's arrays, and
// looks up which camera preset a layer uses. Four loaders take their description from NamedRowLoad
// and their records from FillNamedRow; resource levels share the fill alone, and camera presets
// use neither. The lookup queries WorldVariables afresh on every call and checks the ID it finds
// against the preset count, so LoadGameCameraSettings has to run before it can answer with a
// preset.
const MedColumn kNameColumns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"}};

// The 32-bit float nearest to pi / 180, as the game converts its camera's field of view.
constexpr float kRadiansPerDegree = 0.0174532924f;

// Builds the description for a table whose single column is Name. The line comes in as a parameter
// because __LINE__ written in this body would give the same number for all tables; the callers
// pass their own.
MedTableLoad NamedRowLoad(const char16_t* table, const char16_t* tableAssertion, const char16_t* arrayAssertion,
                          const char16_t* entryAssertion, bool isRegistered, int32_t line)
{
    // The result keeps pointers to the texts and to kNameColumns and copies none of them. That
    // holds because the callers pass string literals and kNameColumns lives as long as the
    // program.
    return MedTableLoad{.m_Table = table,
                        .m_TableAssertion = tableAssertion,
                        .m_pColumns = kNameColumns,
                        .m_NumColumns = std::size(kNameColumns),
                        .m_ArrayAssertion = arrayAssertion,
                        .m_EntryAssertion = entryAssertion,
                        .m_SourceFile = u"" __FILE__,
                        .m_Line = line,
                        .m_IsRegistered = isRegistered};
}

// Works for any record type that has m_IsValidEntry, m_EnumName and m_Name. The table's column
// list must have Name first, since the name is taken from index 0.
template <typename T> void FillNamedRow(T& record, const MedTableLoader::Row& row)
{
    record.m_IsValidEntry = true;
    record.m_EnumName = row.m_EnumName;
    record.m_Name = row.m_pColumns[0];
}
} // namespace

// Passes false for isRegistered, as the multiplayer game modes do, while unit object drops and
// unit override parameters pass true. The flag is easy to miss among the texts when one of these
// calls is copied for a new table.
bool MedDatabase::LoadGameResources()
{
    // A static local is initialised on the first call and reused afterwards, so the recorded line
    // is that of the __LINE__ in this statement, whichever caller triggers the load.
    static const MedTableLoad load =
        NamedRowLoad(u"GameResources", u"resourceTableIndex != V_MAX_ULONG", u"m_pEditorResourceData",
                     u"entryID < m_NumEditorResourceDatas", false, __LINE__);
    return MedTableLoader::Load(load, m_pEditorResourceData, m_NumEditorResourceDatas,
                                FillNamedRow<EditorResourceData>);
}

bool MedDatabase::LoadMultiplayerGameModes()
{
    static const MedTableLoad load = NamedRowLoad(
        u"MultiplayerGameModes", u"resourceTableIndex != V_MAX_ULONG", u"m_pEditorMultiplayerGameModeData",
        u"entryID < m_NumEditorMultiplayerGameModeDatas", false, __LINE__);
    // The explicit template argument picks the instantiation that matches the array's record type,
    // because a bare template name has no type to hand over as a callback.
    return MedTableLoader::Load(load, m_pEditorMultiplayerGameModeData, m_NumEditorMultiplayerGameModeDatas,
                                FillNamedRow<EditorMultiplayerGameModeData>);
}

bool MedDatabase::LoadUnitObjectDrops()
{
    static const MedTableLoad load =
        NamedRowLoad(u"UnitObjectDrops", u"tableIndex != V_MAX_ULONG", u"m_pEditorUnitObjectDropData",
                     u"entryID < m_NumEditorUnitObjectDropDatas", true, __LINE__);
    // The array, its count, the record type and the quoted texts must all name the same table. The
    // compiler can check the first three against each other, but not the texts.
    return MedTableLoader::Load(load, m_pEditorUnitObjectDropData, m_NumEditorUnitObjectDropDatas,
                                FillNamedRow<EditorUnitObjectDropData>);
}

bool MedDatabase::LoadUnitOverrideParameters()
{
    static const MedTableLoad load = NamedRowLoad(
        u"UnitOverrideParameters", u"tableIndex != V_MAX_ULONG", u"m_pEditorUnitOverrideParameterData",
        u"entryID < m_NumEditorUnitOverrideParameterDatas", true, __LINE__);
    return MedTableLoader::Load(load, m_pEditorUnitOverrideParameterData, m_NumEditorUnitOverrideParameterDatas,
                                FillNamedRow<EditorUnitOverrideParameterData>);
}

// Needs its own column list for the three Korrin numbers, so it cannot use NamedRowLoad, which is
// tied to kNameColumns.
bool MedDatabase::LoadResourceLevels()
{
    // Name has to stay first: FillNamedRow reads index 0 and the lambda below reads 1 to 3. Moving
    // Name would store a number's text as the level's name.
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"KorrinThreshold", u"korrinThresholdColumnIndex != V_MAX_ULONG"},
                                        {u"KorrinCountMinimum", u"korrinCountMinimumColumnIndex != V_MAX_ULONG"},
                                        {u"KorrinCountMaximum", u"korrinCountMaximumColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"ResourceLevels",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorResourceLevelData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorResourceLevelDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true};
    return MedTableLoader::Load(load, m_pEditorResourceLevelData, m_NumEditorResourceLevelDatas,
                                [](EditorResourceLevelData& record, const MedTableLoader::Row& row)
                                {
                                    // Sets the fields common to all named rows first, so this
                                    // lambda adds no more than the numbers.
                                    FillNamedRow(record, row);
                                    record.m_KorrinThreshold = MedToUnsigned(row.m_pColumns[1]);
                                    record.m_KorrinCountMinimum = MedToUnsigned(row.m_pColumns[2]);
                                    record.m_KorrinCountMaximum = MedToUnsigned(row.m_pColumns[3]);
                                });
}

// Stricter than the other loaders in these tables: it sets m_WhenEmpty to Fail and
// m_FailsWithoutCount to true. A false result here therefore also covers a table that exists but
// has no rows.
bool MedDatabase::LoadGameCameraSettings()
{
    // The order is tilt, distance, field of view, while the lambda below assigns tilt, field of
    // view, distance. The indices there follow this list and not the order of the statements.
    static const MedColumn columns[] = {
        {u"DefaultTilt", u"defaultTiltColumnIndex != V_MAX_ULONG"},
        {u"DefaultDistance", u"defaultDistanceColumnIndex != V_MAX_ULONG"},
        {u"DefaultFieldOfView", u"defaultFieldOfViewColumnIndex != V_MAX_ULONG"}};
    // The game cannot run without a camera preset: an empty or missing table fails the load chain.
    static const MedTableLoad load{.m_Table = u"GameCameraSettings",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorGameCameraData",
                                   .m_EntryAssertion = u"entryID < totalGameCameraSettings",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true,
                                   .m_WhenEmpty = MedEmptyTable::Fail,
                                   .m_FailsWithoutCount = true};
    return MedTableLoader::Load(load, m_pEditorGameCameraData, m_NumEditorGameCameraDatas,
                                [](EditorGameCameraData& record, const MedTableLoader::Row& row)
                                {
                                    // Tilt is stored as the table gives it; the field of view is
                                    // the one value converted here.
                                    record.m_DefaultTilt = MedToFloat(row.m_pColumns[0]);
                                    // The table holds degrees and the record holds radians: 60 in
                                    // the table becomes 60 * 0.0174532924, about 1.0472. Code that
                                    // shows or edits the value in degrees has to convert it back.
                                    record.m_DefaultFieldOfView = MedToFloat(row.m_pColumns[2]) * kRadiansPerDegree;
                                    record.m_DefaultDistance = MedToFloat(row.m_pColumns[1]);
                                });
}

// Answers with an index into m_pEditorGameCameraData: layer 0 takes the GameCameraSettings column
// of WorldVariables and layer 1 takes GameCameraSettingsBelowGround. V_MAX_ULONG means no preset
// and comes back for other layers, for a missing or empty table and for an ID outside the loaded
// presets.
uint32_t MedDatabase::GetGameCameraSettingForLayer(uint32_t layer) const
{
    if (!V_ToolResource::IsInitialized())
        return V_MAX_ULONG;
    const uint32_t tableIndex = V_ToolResource::GetTableIndex(V_String(u"WorldVariables"));
    V_ASSERT(tableIndex != V_MAX_ULONG);
    // Tests again what was just asserted, so the function still leaves with no preset where an
    // assertion does not stop the program.
    if (tableIndex == V_MAX_ULONG)
        return V_MAX_ULONG;
    const uint32_t gameCameraSettingsColumnIndex =
        V_ToolResource::GetColumnIndex(tableIndex, V_String(u"GameCameraSettings"));
    V_ASSERT(gameCameraSettingsColumnIndex != V_MAX_ULONG);
    const uint32_t gameCameraSettingsBelowGroundColumnIndex =
        V_ToolResource::GetColumnIndex(tableIndex, V_String(u"GameCameraSettingsBelowGround"));
    V_ASSERT(gameCameraSettingsBelowGroundColumnIndex != V_MAX_ULONG);
    uint32_t totalWorldVariablesEntries = 0;
    bool success = V_ToolResource::GetEnumCount(tableIndex, totalWorldVariablesEntries);
    V_ASSERT(success);
    // All returns up to here come before BeginQuery, so none of them leaves a query open.
    if (!success || totalWorldVariablesEntries == 0)
        return V_MAX_ULONG;

    // Only the first row the query returns is read, whatever its ID.
    V_String enumName;
    // The bound strings receive their values at FetchRow and must outlive the query. One whose
    // column is missing is never bound and stays empty.
    V_String aboveGround;
    V_String belowGround;
    success = V_ToolResource::BeginQuery(tableIndex);
    V_ASSERT(success);
    success = V_ToolResource::BindEnumName(&enumName);
    V_ASSERT(success);
    // A missing column is skipped instead of ending the lookup, so the other layer can still get
    // its preset.
    if (gameCameraSettingsColumnIndex != V_MAX_ULONG)
    {
        success = V_ToolResource::BindColumn(gameCameraSettingsColumnIndex, &aboveGround);
        V_ASSERT(success);
    }
    if (gameCameraSettingsBelowGroundColumnIndex != V_MAX_ULONG)
    {
        success = V_ToolResource::BindColumn(gameCameraSettingsBelowGroundColumnIndex, &belowGround);
        V_ASSERT(success);
    }
    success = V_ToolResource::RewindQuery();
    V_ASSERT(success);
    const bool fetched = V_ToolResource::FetchRow();
    if (fetched)
    {
        // The row's ID serves the two assertions alone; it has no influence on the preset
        // returned.
        uint32_t entryID = 0;
        success = V_ToolResource::GetEnumValue(tableIndex, enumName, entryID);
        V_ASSERT(success);
        V_ASSERT(entryID < totalWorldVariablesEntries);
    }
    // Closes the query before the result is judged, so the return for an unfetched row or an
    // unknown layer cannot skip it.
    V_ToolResource::EndQuery();
    if (!fetched || layer > 1)
        return V_MAX_ULONG;

    // A preset the camera table does not hold is no preset: callers index m_pEditorGameCameraData with it.
    const uint32_t setting = MedToUnsigned(layer == 0 ? aboveGround : belowGround);
    // With 3 presets loaded, settings 0 to 2 are returned, while 3 or V_MAX_ULONG gives
    // V_MAX_ULONG. With no presets loaded the comparison fails for every value.
    return setting < m_NumEditorGameCameraDatas ? setting : V_MAX_ULONG;
}
