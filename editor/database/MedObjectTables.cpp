// The tables the object mode builds its objects from: decals, models, model events and model classes, and the
// players' clans, team colours, render states and joint flags.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"

#include "game/GameConstants.h"

#include <iterator>

namespace
{
// A joint flag's ID is a bit number of an object's 64-bit joint mask.
constexpr uint32_t kNumJointMaskBits = 64;
} // namespace

// Reads a decal's placement rules, blending flags and start and end sizes into one record per row.
// Like the other loaders here it leaves fetching to MedTableLoader::Load and supplies the columns,
// the description and the conversion of each field.
bool MedDatabase::LoadDecals()
{
    // The lambda addresses these eighteen columns by number, from Name at 0 to EndHeight at 17. A
    // column inserted in the middle shifts all later ones: one placed before StartWidth would make
    // value[14] read the new column, and every size after it would be off by one. Adding at the
    // end avoids that.
    static const MedColumn columns[] = {
        {u"Name", u"nameColumnIndex != V_MAX_ULONG"},
        {u"IsEditorPlaceable", u"isEditorPlaceableColumnIndex != V_MAX_ULONG"},
        {u"Material", u"materialColumnIndex != V_MAX_ULONG"},
        {u"Layer", u"layerColumnIndex != V_MAX_ULONG"},
        {u"FirstStageTexture", u"firstStageTextureColumnIndex != V_MAX_ULONG"},
        {u"Alpha", u"alphaColumnIndex != V_MAX_ULONG"},
        {u"AlphaVariation", u"alphaVariationColumnIndex != V_MAX_ULONG"},
        {u"Priority", u"priorityColumnIndex != V_MAX_ULONG"},
        {u"IsRotatedRandomly", u"isRotatedRandomlyColumnIndex != V_MAX_ULONG"},
        {u"BlendsWithTerrainDiffuse", u"blendsWithTerrainColumnIndex != V_MAX_ULONG"},
        {u"BlendsWithClouds", u"blendsWithCloudsColumnIndex != V_MAX_ULONG"},
        {u"CanPlacementBeOnWater", u"canPlacementBeOnWaterColumnIndex != V_MAX_ULONG"},
        {u"IsDrawnOnWaterSurface", u"isDrawnOnWaterSurfaceColumnIndex != V_MAX_ULONG"},
        {u"IsMature", u"isMatureColumnIndex != V_MAX_ULONG"},
        {u"StartWidth", u"startWidthColumnIndex != V_MAX_ULONG"},
        {u"StartHeight", u"startHeightColumnIndex != V_MAX_ULONG"},
        {u"EndWidth", u"endWidthColumnIndex != V_MAX_ULONG"},
        {u"EndHeight", u"endHeightColumnIndex != V_MAX_ULONG"},
    };
    // Designated initialisers must follow the order in which MedTableLoad declares its members, so
    // a new setting cannot be added at just any place. Members not named here, such as
    // m_IsRegistered and m_WhenEmpty, take their defaults.
    static const MedTableLoad load{.m_Table = u"Decals",
                                   .m_TableAssertion = u"decalTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorDecalData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorDecalDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    // Texture IDs are not checked here: the texture table is loaded later in the chain.
    return MedTableLoader::Load(load, m_pEditorDecalData, m_NumEditorDecalDatas,
                                [](EditorDecalData& record, const MedTableLoader::Row& row)
                                {
                                    // A short name for the fetched texts, which are still strings
                                    // at this point; the conversion used for each field decides
                                    // its type in the record.
                                    const V_String* value = row.m_pColumns;
                                    record.m_Name = value[0];
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_IsEditorPlaceable = MedToUnsignedFlag(value[1]);
                                    // The Material column is kept as a resource ID, not as a name,
                                    // and FirstStageTexture is treated the same way below. Check
                                    // either value against its own table before indexing with it.
                                    record.m_MaterialResourceID = MedToUnsigned(value[2]);
                                    record.m_Layer = MedToUnsigned(value[3]);
                                    record.m_FirstStageTextureResourceID = MedToUnsigned(value[4]);
                                    // Alpha and its variation are stored as read, without clamping
                                    // or scaling, so code that combines them has to keep the
                                    // result within range itself.
                                    record.m_Alpha = MedToFloat(value[5]);
                                    record.m_AlphaVariation = MedToFloat(value[6]);
                                    record.m_Priority = MedToUnsigned(value[7]);
                                    record.m_IsRotatedRandomly = MedToUnsignedFlag(value[8]);
                                    record.m_BlendsWithTerrainDiffuse = MedToUnsignedFlag(value[9]);
                                    record.m_BlendsWithClouds = MedToUnsignedFlag(value[10]);
                                    record.m_CanPlacementBeOnWater = MedToUnsignedFlag(value[11]);
                                    record.m_IsDrawnOnWaterSurface = MedToUnsignedFlag(value[12]);
                                    record.m_IsMature = MedToUnsignedFlag(value[13]);
                                    // The sizes come in pairs, start at 14 and 15 and end at 16
                                    // and 17, with width before height in both.
                                    record.m_StartWidth = MedToFloat(value[14]);
                                    record.m_StartHeight = MedToFloat(value[15]);
                                    record.m_EndWidth = MedToFloat(value[16]);
                                    record.m_EndHeight = MedToFloat(value[17]);
                                });
}

// Clans carry no more than a name. The lambda spells out the three assignments here, as the shared
// fill for named rows is local to another source file.
bool MedDatabase::LoadClans()
{
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"Clans",
                                   .m_TableAssertion = u"clansTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorClanData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorClanDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    // The array and its count are passed together so that Load can set both; code that walks the
    // clans must use this count as its bound.
    return MedTableLoader::Load(load, m_pEditorClanData, m_NumEditorClanDatas,
                                [](EditorClanData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                });
}

// Has a second job besides filling the table: it passes the colours on to the game through
// SetTeamColor. Loading the table again therefore also changes the colours used for units and
// buildings already placed.
bool MedDatabase::LoadTeamColors()
{
    // Red, green and blue must keep this order, because the lambda reads them as 0, 1 and 2. No
    // Name column is requested, so a colour is identified by its enum name.
    static const MedColumn columns[] = {{u"Red", u"redColumnIndex != V_MAX_ULONG"},
                                        {u"Green", u"greenColumnIndex != V_MAX_ULONG"},
                                        {u"Blue", u"blueColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"TeamColors",
                                   .m_TableAssertion = u"teamColorTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorTeamColorData",
                                   .m_EntryAssertion = u"entryID < numTeamColors",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_WhenEmpty = MedEmptyTable::QueryAnyway};
    // The result is kept in a variable instead of being returned at once, because the colours
    // still have to be handed over from the filled array.
    const bool loaded = MedTableLoader::Load(load, m_pEditorTeamColorData, m_NumEditorTeamColorDatas,
                                             [](EditorTeamColorData& record, const MedTableLoader::Row& row)
                                             {
                                                 record.m_IsValidEntry = true;
                                                 record.m_EnumName = row.m_EnumName;
                                                 // The channels are stored as signed numbers, exactly
                                                 // as the table gives them. They are cut to a byte
                                                 // later, when the colour is built, so the record can
                                                 // hold values outside 0 to 255.
                                                 record.m_Red = MedToSigned(row.m_pColumns[0]);
                                                 record.m_Green = MedToSigned(row.m_pColumns[1]);
                                                 record.m_Blue = MedToSigned(row.m_pColumns[2]);
                                             });
    // Placed units and buildings take their player's colour from the game's team-colour table.
    for (uint32_t i = 0; i < m_NumEditorTeamColorDatas && i < GAME_NUM_TEAM_COLORS; ++i)
    {
        // The loop stops at the smaller of the table's count and GAME_NUM_TEAM_COLORS, so index i
        // is valid in the editor's array and is also a colour number the game knows. Rows beyond
        // the game's limit stay in the table without being passed on.
        const EditorTeamColorData& color = m_pEditorTeamColorData[i];
        // Indices without a row are skipped, so the game keeps the colour it already had for them.
        // The mask keeps the low 8 bits of a channel, which wraps and does not clamp: 255 stays
        // 255, 256 becomes 0, 300 becomes 44 and -1 becomes 255.
        if (color.m_IsValidEntry)
            SetTeamColor(i, V_Color(V_Color::MakeColor(color.m_Red & 0xFF, color.m_Green & 0xFF, color.m_Blue & 0xFF)));
    }
    // Reports the outcome of the table load alone; the hand-over to the game has no effect on it.
    return loaded;
}

// Reads the switches of each render state together with the one number among them, the alpha
// test's compare value.
bool MedDatabase::LoadRenderStates()
{
    // AlphaTestCompareValue stands at 3, in the middle of the flags. The lambda has to convert
    // that index as a number and its neighbours as flags, so take care when reordering this list.
    static const MedColumn columns[] = {
        {u"Name", u"nameColumnIndex != V_MAX_ULONG"},
        {u"EnableAlphaBlend", u"enableAlphaBlendColumnIndex != V_MAX_ULONG"},
        {u"EnableAlphaTest", u"enableAlphaTestColumnIndex != V_MAX_ULONG"},
        {u"AlphaTestCompareValue", u"alphaTestCompareValueColumnIndex != V_MAX_ULONG"},
        {u"EnableZWrites", u"enableZWritesColumnIndex != V_MAX_ULONG"},
        {u"EnableStencilBuffer", u"enableStencilBufferColumnIndex != V_MAX_ULONG"},
        {u"EnableEnvironmentMap", u"enableEnvironmentMapColumnIndex != V_MAX_ULONG"},
    };
    // Asks for QueryAnyway on an empty table, as the team colours do; the decals, clans, models
    // and joint flags leave that choice at its default.
    static const MedTableLoad load{.m_Table = u"RenderStates",
                                   .m_TableAssertion = u"renderStateTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorRenderStateData",
                                   .m_EntryAssertion = u"entryID < numRenderStates",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_WhenEmpty = MedEmptyTable::QueryAnyway};
    return MedTableLoader::Load(load, m_pEditorRenderStateData, m_NumEditorRenderStateDatas,
                                [](EditorRenderStateData& record, const MedTableLoader::Row& row)
                                {
                                    const V_String* value = row.m_pColumns;
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = value[0];
                                    // The switches are read with MedToSignedFlag, while the decal
                                    // flags go through MedToUnsignedFlag. Keep to the function
                                    // already used by a table when adding a flag to it.
                                    record.m_EnableAlphaBlend = MedToSignedFlag(value[1]);
                                    record.m_EnableAlphaTest = MedToSignedFlag(value[2]);
                                    // Kept as a float and stored whether or not the alpha test is
                                    // enabled, so a reader has to look at m_EnableAlphaTest before
                                    // giving the value any meaning.
                                    record.m_AlphaTestCompareValue = MedToFloat(value[3]);
                                    record.m_EnableZWrites = MedToSignedFlag(value[4]);
                                    record.m_EnableStencilBuffer = MedToSignedFlag(value[5]);
                                    record.m_EnableEnvironmentMap = MedToSignedFlag(value[6]);
                                });
}

// The row's ID matters more here than in the other tables, since it is also the position of the
// flag's bit in the joint mask. Renumbering rows changes what the masks of existing objects mean.
bool MedDatabase::LoadJointFlags()
{
    // Flag sits at 1 and ConnectorGroup at 2. The first stays text and the second becomes a
    // number, so swapping them would still compile and would store the wrong values.
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"Flag", u"flagColumnIndex != V_MAX_ULONG"},
                                        {u"ConnectorGroup", u"connectorGroupColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"JointFlags",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorJointFlagData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorJointFlagDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    // A row past the joint mask's last bit could never be set on an object: it stays an invalid record.
    return MedTableLoader::Load(load, m_pEditorJointFlagData, m_NumEditorJointFlagDatas,
                                [](EditorJointFlagData& record, const MedTableLoader::Row& row)
                                {
                                    // IDs 0 to 63 pass, one for each bit of a 64-bit mask; 64 is
                                    // the first one refused. The test comes before all
                                    // assignments, so a refused row leaves no half-filled record.
                                    // It also protects code that shifts by the ID, because
                                    // shifting a 64-bit value by 64 or more is undefined in C++.
                                    if (row.m_ID >= kNumJointMaskBits)
                                        return;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    // Copied as text without conversion. The bit number is the
                                    // row's ID, so do not take this field for it.
                                    record.m_Flag = row.m_pColumns[1];
                                    // Read as unsigned, so a -1 in the table turns into
                                    // V_MAX_ULONG; code that compares groups should treat that
                                    // value separately.
                                    record.m_ConnectorGroup = MedToUnsigned(row.m_pColumns[2]);
                                    // Set last, once all the other fields are in place.
                                    record.m_IsValidEntry = true;
                                });
}

// Models are known by their file name: the table's Name column is not requested, and the enum name
// is the only other text in the record.
bool MedDatabase::LoadModels()
{
    // Filename comes first, followed by one scale per axis. The axes stay separate throughout, so
    // a model can be stretched in one direction without affecting the others.
    static const MedColumn columns[] = {{u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"},
                                        {u"ScaleX", u"scaleXColumnIndex != V_MAX_ULONG"},
                                        {u"ScaleY", u"scaleYColumnIndex != V_MAX_ULONG"},
                                        {u"ScaleZ", u"scaleZColumnIndex != V_MAX_ULONG"}};
    // Sets m_IsRegistered, unlike the other descriptions for the object mode, so do not drop that
    // line when making this one look like its neighbours.
    static const MedTableLoad load{.m_Table = u"Models",
                                   .m_TableAssertion = u"modelsTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorModelData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorModelDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true};
    return MedTableLoader::Load(load, m_pEditorModelData, m_NumEditorModelDatas,
                                [](EditorModelData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_EnumName = row.m_EnumName;
                                    // Stored exactly as the table has it, extension included if
                                    // there is one; nothing here checks that the file exists or
                                    // opens it.
                                    record.m_FileName = row.m_pColumns[0];
                                    record.m_IsValidEntry = true;
                                    // The scales are taken as they come, with no fallback to 1: a
                                    // 0 in the table is kept and would flatten the model along
                                    // that axis.
                                    record.m_ScaleX = MedToFloat(row.m_pColumns[1]);
                                    record.m_ScaleY = MedToFloat(row.m_pColumns[2]);
                                    record.m_ScaleZ = MedToFloat(row.m_pColumns[3]);
                                });
}

// Turns twenty flat columns into two parallel arrays of model IDs and weights, then counts the
// slots in use. Slot i of one array belongs to slot i of the other, and that pairing must survive
// any change made here.
bool MedDatabase::LoadModelEvents()
{
    // Being constexpr lets the lambda below use n without capturing it, and lets it size the
    // column array. If it became an ordinary variable, neither would compile in standard C++.
    constexpr uint32_t n = EditorModelEventData::kMaxModelResources;
    // All IDs come first and all weights after them, in the same order, because the lambda finds a
    // weight by adding n to its slot. The listed columns fit an n of 10: a smaller n fails to
    // compile with too many initialisers, while a larger one leaves empty entries at the end and
    // makes n + i point past the matching weight. A new slot therefore needs a column in both
    // halves.
    static const MedColumn columns[2 * n] = {
        {u"AssociatedModelResource1", u"modelResource1ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource2", u"modelResource2ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource3", u"modelResource3ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource4", u"modelResource4ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource5", u"modelResource5ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource6", u"modelResource6ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource7", u"modelResource7ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource8", u"modelResource8ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource9", u"modelResource9ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource10", u"modelResource10ColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource1Weight", u"modelResource1WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource2Weight", u"modelResource2WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource3Weight", u"modelResource3WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource4Weight", u"modelResource4WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource5Weight", u"modelResource5WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource6Weight", u"modelResource6WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource7Weight", u"modelResource7WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource8Weight", u"modelResource8WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource9Weight", u"modelResource9WeightColumnIndex != V_MAX_ULONG"},
        {u"AssociatedModelResource10Weight", u"modelResource10WeightColumnIndex != V_MAX_ULONG"},
    };
    // The number of columns is taken from the array's size, 2 * n, and not from the number of
    // lines written in it.
    static const MedTableLoad load{.m_Table = u"ModelEvents",
                                   .m_TableAssertion = u"modelEventsTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorModelEventData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorModelEventDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorModelEventData, m_NumEditorModelEventDatas,
                                [](EditorModelEventData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_EnumName = row.m_EnumName;
                                    // Cleared before counting, because the loop further down only
                                    // adds to it and would otherwise build on whatever the record
                                    // held.
                                    record.m_NumModelResources = 0;
                                    // Both arrays are filled in a single pass, so a slot's ID and
                                    // its weight always come from the same row.
                                    for (uint32_t i = 0; i < n; ++i)
                                    {
                                        // Signed, because an unused slot is marked by -1 and the
                                        // count below compares with exactly that value. Read as
                                        // unsigned it would become a large positive ID.
                                        record.m_ModelResourceIDs[i] = MedToSigned(row.m_pColumns[i]);
                                        // With n at 10, slot 2 takes its ID from column 2,
                                        // AssociatedModelResource3, and its weight from column 12,
                                        // AssociatedModelResource3Weight. An unused slot's weight
                                        // is stored too, so do not add up the weights beyond
                                        // m_NumModelResources.
                                        record.m_ModelResourceWeights[i] = MedToSigned(row.m_pColumns[n + i]);
                                    }
                                    // Every ID but -1 counts, wherever it stands; the random pick takes the first
                                    // m_NumModelResources, so tables fill the slots from the first one on.
                                    for (int32_t id : record.m_ModelResourceIDs)
                                        if (id != -1)
                                            ++record.m_NumModelResources;
                                    // Set even when all slots hold -1. Such an event is valid with
                                    // m_NumModelResources at 0, and a random pick has to allow for
                                    // having nothing to choose from.
                                    record.m_IsValidEntry = true;
                                });
}

// Links a class of models to its default animation state and to the table in which that state is
// looked up. That table is recorded by name and is neither opened nor checked here.
bool MedDatabase::LoadModelClasses()
{
    // The default state stands at 1 and is read twice below, once as a number and once as text;
    // the state table's name stands at 2.
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"DefaultAnimationState", u"defaultAnimStateColumnIndex != V_MAX_ULONG"},
                                        {u"AnimationStateTable", u"animStateTableColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"ModelClasses",
                                   .m_TableAssertion = u"modelClassesTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorModelClassData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorModelClassDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorModelClassData, m_NumEditorModelClassDatas,
                                [](EditorModelClassData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    // The numeric form of the default state. Both forms come from
                                    // the same column, so if the column moves, this index and the
                                    // one on the next line must change together.
                                    record.m_DefaultAnimationState = MedToUnsigned(row.m_pColumns[1]);
                                    // Keeps the original text beside the number, because a column
                                    // that holds a name and not an ID could not be recovered from
                                    // the converted value.
                                    record.m_DefaultAnimationStateText = row.m_pColumns[1];
                                    // Stays a string, so whoever needs the state table has to find
                                    // it by this name first.
                                    record.m_AnimationStateTable = row.m_pColumns[2];
                                    record.m_IsValidEntry = true;
                                });
}
