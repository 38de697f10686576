// What a level's environment may use: sky boxes, sky domes, environment maps and sound environments. Texture IDs
// are row IDs of the Textures table; -1 reads as V_MAX_ULONG, no texture.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"

#include <iterator>

// Fills four editor tables by the same route: a static column list, a static MedTableLoad that
// describes the table, and a lambda that turns one fetched row into one record.
// MedTableLoader::Load takes these together with the member array and its count, and its result is
// returned unchanged. The lambdas read values by position, so a column list and the indices used
// in its lambda must change together. The loaders do not call one another, and each fills its own
// array and count.
bool MedDatabase::LoadSkyBoxes()
{
    // Static because the static load below keeps a pointer to this array: a plain local would be
    // gone by the second call while the load still pointed at it. The position here is the index
    // into row.m_pColumns, so Name is 0, FrontTexture is 1 and BottomTexture is 6.
    static const MedColumn columns[] = {
        {u"Name", u"column0Index != V_MAX_ULONG"},          {u"FrontTexture", u"column1Index != V_MAX_ULONG"},
        {u"RightTexture", u"column2Index != V_MAX_ULONG"},  {u"BackTexture", u"column3Index != V_MAX_ULONG"},
        {u"LeftTexture", u"column4Index != V_MAX_ULONG"},   {u"TopTexture", u"column5Index != V_MAX_ULONG"},
        {u"BottomTexture", u"column6Index != V_MAX_ULONG"},
    };
    // The assertion texts are plain strings, so the compiler does not check the names inside them;
    // renaming m_pEditorSkyBoxData means editing its text here by hand. The empty u"" in front of
    // __FILE__ joins with it into one char16_t literal, and std::size keeps the count in step with
    // the list.
    static const MedTableLoad load{.m_Table = u"SkyBoxes",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorSkyBoxData",
                                   .m_EntryAssertion = u"entryID < numTotalResources",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas,
                                [](EditorSkyBoxData& record, const MedTableLoader::Row& row)
                                {
                                    const V_String* value = row.m_pColumns;
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = value[0];
                                    // A face without a texture arrives as V_MAX_ULONG, so readers
                                    // must test for that before they index with the value. None of
                                    // the six faces is compared with the number of textures here.
                                    record.m_FrontTexture = MedToUnsigned(value[1]);
                                    record.m_RightTexture = MedToUnsigned(value[2]);
                                    record.m_BackTexture = MedToUnsigned(value[3]);
                                    record.m_LeftTexture = MedToUnsigned(value[4]);
                                    record.m_TopTexture = MedToUnsigned(value[5]);
                                    record.m_BottomTexture = MedToUnsigned(value[6]);
                                });
}

bool MedDatabase::LoadSkyDomes()
{
    static const MedColumn columns[] = {{u"Name", u"column0Index != V_MAX_ULONG"},
                                        {u"BaseTexture", u"column1Index != V_MAX_ULONG"},
                                        {u"CloudTexture", u"column2Index != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"SkyDomes",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorSkyDomeData",
                                   .m_EntryAssertion = u"entryID < numTotalResources",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorSkyDomeData, m_NumEditorSkyDomeDatas,
                                [](EditorSkyDomeData& record, const MedTableLoader::Row& row)
                                {
                                    // Set for rows that were fetched. An ID that no row uses
                                    // leaves a record this lambda never touched, so readers go by
                                    // the flag and not by the array's length.
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    // The two textures are stored independently, so a dome may
                                    // have a base texture and no cloud texture.
                                    record.m_BaseTexture = MedToUnsigned(row.m_pColumns[1]);
                                    record.m_CloudTexture = MedToUnsigned(row.m_pColumns[2]);
                                });
}

// Sets m_IsRegistered, which both sky loaders leave at its default, and its entry assertion quotes
// the member count instead of a local name.
bool MedDatabase::LoadEnvironmentMaps()
{
    static const MedColumn columns[] = {
        {u"Name", u"nameColumnIndex != V_MAX_ULONG"},
        {u"EnvironmentMapTexture", u"environmentMapTextureColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"EnvironmentMaps",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorEnvironmentMapData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorEnvironmentMapDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true};
    return MedTableLoader::Load(load, m_pEditorEnvironmentMapData, m_NumEditorEnvironmentMapDatas,
                                [](EditorEnvironmentMapData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    record.m_EnvironmentMapTexture = MedToUnsigned(row.m_pColumns[1]);
                                });
}

// The table is called SoundEnvironments, but its rows land in m_pEditorEnvironmentAudioData;
// search for both names when tracing this data. A record gets no more than its enum name, its
// display name and the valid flag.
bool MedDatabase::LoadSoundEnvironments()
{
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"SoundEnvironments",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorEnvironmentAudioData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorEnvironmentAudioDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true};
    return MedTableLoader::Load(load, m_pEditorEnvironmentAudioData, m_NumEditorEnvironmentAudioDatas,
                                [](EditorEnvironmentAudioData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                });
}
