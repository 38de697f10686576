// What can cover the ground: materials (known by enum name only), hyper-terrain types and hyper-terrain levels of
// detail.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"

#include <iterator>

// Fills m_pEditorMaterialData with one record per possible row ID. MedTableLoader::Load frees the
// old array first, so pointers into it die on a reload. With the default load options the result
// is false only when the database is not initialised; a missing table, an empty one or a failed
// allocation leaves a null array and a count of 0 but still returns true.
bool MedDatabase::LoadMaterials()
{
    // With no columns the loader allocates no value or index arrays and binds the enum name alone,
    // so row.m_pColumns is null in the fill below and must not be read.
    static const MedTableLoad load{.m_Table = u"Materials",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = nullptr,
                                   .m_NumColumns = 0,
                                   .m_ArrayAssertion = u"m_pEditorMaterialData",
                                   .m_EntryAssertion = u"entryID < numTotalResources",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorMaterialData, m_NumEditorMaterialDatas,
                                [](EditorMaterialData& record, const MedTableLoader::Row& row)
                                {
                                    // Runs only for IDs that a fetched row supplies. A gap in the
                                    // IDs keeps its value-initialised record, so users of the
                                    // array must check this flag before trusting an entry.
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                });
}

// Loads one record per terrain type, taking its texture variants and their weights from two
// parallel runs of columns. The fill reads columns by position, so the order of the table below
// and the index arithmetic in the fill must change together.
bool MedDatabase::LoadHyperTerrainTypes()
{
    // The list holds a name, n textures, n weights and two single values: with the 8 variants
    // named here, 2 * 8 + 3 = 19 entries.
    constexpr uint32_t n = EditorHyperTerrainTypeData::kNumTextureVariants;
    // The assertion texts name the variants by the bit masks they stand for.
    static const MedColumn columns[2 * n + 3] = {
        {u"Name", u"MaskSetColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant1", u"Mask0001ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant2", u"Mask0010ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant3", u"Mask0011ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant4", u"Mask0100ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant5", u"Mask0101ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant6", u"Mask0110ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant7", u"Mask0111ColumnIndex != V_MAX_ULONG"},
        {u"TextureVariant8", u"Mask1000ColumnIndex != V_MAX_ULONG"},
        {u"Variant1Weight", u"Weight0001ColumnIndex != V_MAX_ULONG"},
        {u"Variant2Weight", u"Weight0010ColumnIndex != V_MAX_ULONG"},
        {u"Variant3Weight", u"Weight0011ColumnIndex != V_MAX_ULONG"},
        {u"Variant4Weight", u"Weight0100ColumnIndex != V_MAX_ULONG"},
        {u"Variant5Weight", u"Weight0101ColumnIndex != V_MAX_ULONG"},
        {u"Variant6Weight", u"Weight0110ColumnIndex != V_MAX_ULONG"},
        {u"Variant7Weight", u"Weight0111ColumnIndex != V_MAX_ULONG"},
        {u"Variant8Weight", u"Weight1000ColumnIndex != V_MAX_ULONG"},
        {u"ReGrowRate", u"ReGrowRateColumnIndex != V_MAX_ULONG"},
        {u"LowestDepressionIndex", u"LowestDepressionIndexColumnIndex != V_MAX_ULONG"},
    };
    // Static, like the columns it points to; the loader's query keeps a reference to it for the
    // whole load. The u"" prefix joins with __FILE__ to make a char16_t literal.
    static const MedTableLoad load{.m_Table = u"HyperTerrainTypes",
                                   .m_TableAssertion = u"HyperTerrainTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorHyperTerrainTypeData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorHyperTerrainTypeDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorHyperTerrainTypeData, m_NumEditorHyperTerrainTypeDatas,
                                [](EditorHyperTerrainTypeData& record, const MedTableLoader::Row& row)
                                {
                                    // These texts belong to the query and serve every row in turn,
                                    // so the record has to copy what it keeps. A column the table
                                    // lacks stays empty and converts to 0.
                                    const V_String* value = row.m_pColumns;
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = value[0];
                                    for (uint32_t i = 0; i < n; ++i)
                                    {
                                        // For i = 0 the texture is value[1] and its weight
                                        // value[9]; for i = 7 they are value[8] and value[16].
                                        record.m_TextureVariants[i] = MedToUnsigned(value[1 + i]);
                                        record.m_VariantWeights[i] = MedToUnsigned(value[1 + n + i]);
                                    }
                                    // The two single values follow both runs: with n = 8 they are
                                    // value[17] and value[18].
                                    record.m_ReGrowRate = MedToUnsigned(value[1 + 2 * n]);
                                    record.m_LowestDepressionIndex = MedToUnsigned(value[2 + 2 * n]);
                                });
}

// Same scheme with two columns. The array is indexed by row ID, not by the level stored in a
// record, so finding a given level means searching the m_LODLevel fields.
bool MedDatabase::LoadHyperTerrainLODLevels()
{
    static const MedColumn columns[] = {{u"Name", u"MaskSetColumnIndex != V_MAX_ULONG"},
                                        {u"LODLevel", u"Mask0001ColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"HyperTerrainLODLevels",
                                   .m_TableAssertion = u"MaskSetVariantDataTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorHyperTerrainLODLevelData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorHyperTerrainLODLevelDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorHyperTerrainLODLevelData, m_NumEditorHyperTerrainLODLevelDatas,
                                [](EditorHyperTerrainLODLevelData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    // Parsed as decimal; an empty text or a missing column gives
                                    // 0, which cannot be told apart from a stored level 0.
                                    record.m_LODLevel = MedToUnsigned(row.m_pColumns[1]);
                                });
}
