// Textures, UV animations, texture animations and the UV animations offered for grass. A row ID of these tables is
// also the archive resource ID of its asset.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"

#include <iterator>

namespace
{
// Each loader here describes its table in a MedTableLoad (name, columns, assertion texts, source
// position) and passes it to MedTableLoader::Load with the member array and count to fill. A
// callback turns one row into one record, and the loader returns Load's result unchanged. Three
// tables share one column list, one description builder and one callback; the grass table has two
// columns and brings its own.
const MedColumn kFileNameColumns[] = {{u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"}};

void FillFileResource(EditorFileResourceData& record, const MedTableLoader::Row& row)
{
    record.m_IsValidEntry = true;
    record.m_EnumName = row.m_EnumName;
    // Index 0 is the position of Filename in kFileNameColumns, so a column put before it there
    // would shift this index.
    record.m_FileName = row.m_pColumns[0];
}

// The assertion texts are plain strings, not evaluated here. The line comes in as an argument
// because __LINE__ written in this body would give the same number for every table.
MedTableLoad FileResourceLoad(const char16_t* table, const char16_t* tableAssertion, const char16_t* arrayAssertion,
                              const char16_t* entryAssertion, int32_t line)
{
    return MedTableLoad{.m_Table = table,
                        .m_TableAssertion = tableAssertion,
                        .m_pColumns = kFileNameColumns,
                        .m_NumColumns = std::size(kFileNameColumns),
                        .m_ArrayAssertion = arrayAssertion,
                        .m_EntryAssertion = entryAssertion,
                        .m_SourceFile = u"" __FILE__,
                        .m_Line = line};
}
} // namespace

bool MedDatabase::LoadUVAs()
{
    // Built on the first call and reused by later ones; it keeps only pointers, which stay valid
    // because they refer to string literals and the namespace-level column array.
    static const MedTableLoad load = FileResourceLoad(u"UVAs", u"uvaTableIndex != V_MAX_ULONG", u"m_pEditorUVAData",
                                                      u"entryID < m_NumEditorUVADatas", __LINE__);
    return MedTableLoader::Load(load, m_pEditorUVAData, m_NumEditorUVADatas, FillFileResource);
}

bool MedDatabase::LoadTextureAnimations()
{
    static const MedTableLoad load =
        FileResourceLoad(u"TextureAnimations", u"textureAnimTableIndex != V_MAX_ULONG", u"m_pEditorTextureAnimData",
                         u"entryID < m_NumEditorTextureAnimDatas", __LINE__);
    return MedTableLoader::Load(load, m_pEditorTextureAnimData, m_NumEditorTextureAnimDatas, FillFileResource);
}

bool MedDatabase::LoadTextures()
{
    static const MedTableLoad load =
        FileResourceLoad(u"Textures", u"textureTableIndex != V_MAX_ULONG", u"m_pEditorTextureData",
                         u"entryID < m_NumEditorTextureDatas", __LINE__);
    return MedTableLoader::Load(load, m_pEditorTextureData, m_NumEditorTextureDatas, FillFileResource);
}

bool MedDatabase::LoadGrassUVAs()
{
    // Static because the static load below keeps a pointer to this array; a local array would
    // leave it dangling after the first call.
    static const MedColumn columns[] = {{u"UVA", u"uvaColumnIndex != V_MAX_ULONG"},
                                        {u"Name", u"nameColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"GrassUVAs",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorGrassUVAData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorGrassUVADatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorGrassUVAData, m_NumEditorGrassUVADatas,
                                [](EditorGrassUVAData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    // Column 0 is UVA, converted to a number: the grass record
                                    // refers to its animation by resource ID, where the other
                                    // tables store a file name.
                                    record.m_UVAResourceID = MedToUnsigned(row.m_pColumns[0]);
                                    record.m_Name = row.m_pColumns[1];
                                });
}
