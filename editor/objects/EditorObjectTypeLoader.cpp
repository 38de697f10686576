/*
 * Turns rows of the type tables into EditorObjectData records and rows of a hierarchy table into
 * tree nodes. LoadTypes takes a list of Column values, asks MedTableLoader for the matching names
 * and notes where in that request each column stands. For each loaded row a TypeRowReader uses
 * those positions to find a cell's text, and FillTypeRecord converts the texts into fields, one
 * function serving every type table. The Column values index both the name array and the position
 * map, so the enum and the names must change together.
 */
#include "editor/objects/EditorObjectTypeLoader.h"

#include "V_Standard/system/V_Assert.h"

#include <array>
#include <iterator>

namespace
{
using TypeColumn = EditorObjectTypeLoader::Column;

// The table column of every record column, in the order of the Column values.
constexpr const char16_t* kTypeColumnNames[] = {
    u"Name",
    u"Editor_ObjectHierarchyPosition",
    u"ModelEvent",
    u"Model",
    u"DD1Model",
    u"DD2Model",
    u"IsEditorPlaceable",
    u"IsEditorPlaceableFinal",
    u"Editor_AltersCameraPath",
    u"IsWalkable",
    u"RenderState",
    u"IsAnimating",
    u"ShowsClouds",
    u"UseStencilShadows",
    u"UseStencilShadow",
    u"Editor_TerrainLinked",
    u"Editor_SnapToGrid",
    u"Editor_Joinable",
    u"Editor_CreatesRoadblock",
    u"Editor_CreatesImpassable",
    u"Editor_AllowObjectColor",
    u"Editor_RotationRandomDefault",
    u"Editor_RotationRandomX",
    u"Editor_RotationRandomY",
    u"Editor_RotationRandomZ",
    u"Editor_RotationMaxX",
    u"Editor_RotationMaxY",
    u"Editor_RotationMaxZ",
    u"Editor_ScaleRandomDefault",
    u"Editor_ScaleRandomUpX",
    u"Editor_ScaleRandomUpY",
    u"Editor_ScaleRandomUpZ",
    u"Editor_ScaleRandomDownX",
    u"Editor_ScaleRandomDownY",
    u"Editor_ScaleRandomDownZ",
    u"Editor_ScaleMaxX",
    u"Editor_ScaleMaxY",
    u"Editor_ScaleMaxZ",
    u"Editor_ScaleMinX",
    u"Editor_ScaleMinY",
    u"Editor_ScaleMinZ",
    u"Editor_KeepRatio",
    u"HasHealth",
    u"MaxHealth",
    u"IsPlayerSignificant",
    u"ResourceGenerated",
    u"InitialResources",
    u"ResourceCapacity",
    u"BibDecal",
    u"SpotShadowDecal",
    u"Decal",
    u"SpotShadowHeight",
    u"SpotShadowWidth",
    u"Editor_IsShownInMinimap",
    u"DefaultPlaceOfPower1",
    u"DefaultPlaceOfPower2",
    u"DefaultPlaceOfPower3",
    u"IsJumpLink",
    u"JumpLinkPatherCategory",
    u"IsTrap",
};
// Only the counts are compared: two names swapped in the array still compile, and each then fills
// the other's field.
static_assert(std::size(kTypeColumnNames) == EditorObjectTypeLoader::kColumnCount);

// The order here is free, because LoadTypes notes where each column lands: kModel has the value 3
// but is entry 29 of this list, so positions[kModel] becomes 29. A column left out, such as
// kHasHealth, stays at -1, and its field keeps the default even if the table has that column.
constexpr TypeColumn kUnitColumnSet[] = {
    TypeColumn::kName,
    TypeColumn::kHierarchyPosition,
    TypeColumn::kModelEvent,
    TypeColumn::kIsEditorPlaceable,
    TypeColumn::kRenderState,
    TypeColumn::kIsAnimating,
    TypeColumn::kCreatesRoadblock,
    TypeColumn::kCreatesImpassable,
    TypeColumn::kAllowObjectColor,
    TypeColumn::kRotationRandomDefault,
    TypeColumn::kRotationRandomX,
    TypeColumn(TypeColumn::kRotationRandomX + 1),
    TypeColumn(TypeColumn::kRotationRandomX + 2),
    TypeColumn::kRotationMaxX,
    TypeColumn(TypeColumn::kRotationMaxX + 1),
    TypeColumn(TypeColumn::kRotationMaxX + 2),
    TypeColumn::kScaleRandomDefault,
    TypeColumn::kScaleRandomUpX,
    TypeColumn(TypeColumn::kScaleRandomUpX + 1),
    TypeColumn(TypeColumn::kScaleRandomUpX + 2),
    TypeColumn::kScaleRandomDownX,
    TypeColumn(TypeColumn::kScaleRandomDownX + 1),
    TypeColumn(TypeColumn::kScaleRandomDownX + 2),
    TypeColumn::kScaleMaxX,
    TypeColumn(TypeColumn::kScaleMaxX + 1),
    TypeColumn(TypeColumn::kScaleMaxX + 2),
    TypeColumn::kScaleMinX,
    TypeColumn(TypeColumn::kScaleMinX + 1),
    TypeColumn(TypeColumn::kScaleMinX + 2),
    TypeColumn::kModel,
    TypeColumn::kKeepRatio,
    TypeColumn::kBibDecal,
    TypeColumn::kSpotShadowDecal,
    TypeColumn::kDecal,
    TypeColumn::kSpotShadowHeight,
    TypeColumn::kSpotShadowWidth,
    TypeColumn::kMaxHealth,
    TypeColumn::kUseStencilShadowSingular,
};

// The Units set with the plural stencil-shadow name.
constexpr std::array<TypeColumn, std::size(kUnitColumnSet)> BuildingColumnSet()
{
    // Same length as the Units set, with one entry swapped. The swap also changes the conversion,
    // since FillTypeRecord reads the plural name with MedToUnsignedFlag and the singular one with
    // MedToSignedFlag.
    std::array<TypeColumn, std::size(kUnitColumnSet)> columns = {};
    for (size_t c = 0; c < columns.size(); ++c)
        columns[c] = kUnitColumnSet[c] == TypeColumn::kUseStencilShadowSingular ? TypeColumn::kUseStencilShadows
                                                                            : kUnitColumnSet[c];
    return columns;
}
constexpr auto kBuildingColumnSet = BuildingColumnSet();

constexpr std::array<TypeColumn, EditorObjectTypeLoader::kColumnCount - 1> ObjectColumnSet()
{
    std::array<TypeColumn, EditorObjectTypeLoader::kColumnCount - 1> columns = {};
    // Falls one behind c once the singular name is skipped: kTerrainLinked, value 15, lands in
    // slot 14. Skipping a second column without shrinking the array would leave the last slot at
    // 0, which is kName.
    size_t next = 0;
    for (uint32_t c = 0; c < EditorObjectTypeLoader::kColumnCount; ++c)
        if (c != TypeColumn::kUseStencilShadowSingular)
            columns[next++] = TypeColumn(c);
    return columns;
}
constexpr auto kObjectColumnSet = ObjectColumnSet();

// The texts of one row by record column: a column the table does not read or does not have gives no text.
class TypeRowReader
{
public:
    // Holds a reference and a pointer, not copies, so a reader must not outlive the row or the
    // position map. LoadTypes makes a new one for each row.
    TypeRowReader(const MedTableLoader::Row& row, const int32_t* pPositions) : m_Row(row), m_pPositions(pPositions)
    {
    }

    const V_String* Text(TypeColumn column) const
    {
        // The sign is tested before the cast, which would turn -1 into 4294967295. A cell that
        // exists but is empty still gives a pointer, so Take converts it instead of keeping the
        // default.
        const int32_t position = m_pPositions[column];
        if (position < 0 || !m_Row.HasColumn(static_cast<uint32_t>(position)))
            return nullptr;
        return &m_Row.m_pColumns[position];
    }
    bool Has(TypeColumn column) const { return Text(column) != nullptr; }

    // Without a text the field is not touched, so whatever the caller put there beforehand is the
    // default. T is deduced from both the field and the converter, so the two types must match
    // exactly.
    template <typename T> void Take(TypeColumn column, T& field, T (*convert)(const V_String&)) const
    {
        if (const V_String* pText = Text(column))
            field = convert(*pText);
    }
    // A column read whether the table has it or not: no text is 0.
    template <typename T> void TakeAlways(TypeColumn column, T& field, T (*convert)(const V_String&)) const
    {
        // The field is overwritten either way, so a default does not survive: an
        // m_JumpLinkPatherCategory of -1 becomes 0 when the column is missing.
        const V_String* pText = Text(column);
        field = pText != nullptr ? convert(*pText) : T{};
    }
    void SignedFlag(TypeColumn column, bool& field) const { Take(column, field, MedToSignedFlag); }
    void UnsignedFlag(TypeColumn column, bool& field) const { Take(column, field, MedToUnsignedFlag); }
    void Unsigned(TypeColumn column, uint32_t& field) const { Take(column, field, MedToUnsigned); }
    void Signed(TypeColumn column, int32_t& field) const { Take(column, field, MedToSigned); }
    void Float(TypeColumn column, float& field) const { Take(column, field, MedToFloat); }
    // Relies on the X, Y and Z columns having consecutive values. Each axis is taken by itself:
    // with only Editor_ScaleMaxX in the table, Y and Z keep their 1.5.
    void Floats(uint32_t firstColumn, float (&fields)[3]) const
    {
        for (uint32_t axis = 0; axis < 3; ++axis)
            Float(TypeColumn(firstColumn + axis), fields[axis]);
    }

private:
    const MedTableLoader::Row& m_Row;
    const int32_t* m_pPositions;
};

// Expects a record that already holds its defaults, since most reads leave the field alone when
// there is no text. Columns outside the table's own set have position -1, so their reads here do
// nothing and no branch per table is needed.
void FillTypeRecord(EditorObjectData& record, const TypeRowReader& read, const MedTableLoader::Row& row,
                    bool readsGameplayColumnsAlways)
{
    record.m_IsPresent = true;
    record.m_EnumName = row.m_EnumName;
    if (const V_String* pName = read.Text(TypeColumn::kName))
        record.m_Name = *pName;
    read.Signed(TypeColumn::kHierarchyPosition, record.m_HierarchyPosition);
    read.Unsigned(TypeColumn::kModelEvent, record.m_ModelEventID);
    // The column is converted as signed while the field is unsigned, so the value passes through a
    // signed local. It starts from the current ID, which therefore survives a missing column, and
    // a converted -1 is stored as 4294967295.
    int32_t model = static_cast<int32_t>(record.m_ModelID);
    read.Signed(TypeColumn::kModel, model);
    record.m_ModelID = static_cast<uint32_t>(model);
    read.Unsigned(TypeColumn::kSecondModel, record.m_SecondModelID);
    read.Unsigned(TypeColumn::kThirdModel, record.m_ThirdModelID);
    read.SignedFlag(TypeColumn::kIsEditorPlaceable, record.m_IsEditorPlaceable);
    read.SignedFlag(TypeColumn::kIsEditorPlaceableFinal, record.m_IsEditorPlaceableFinal);
    read.SignedFlag(TypeColumn::kAltersCameraPath, record.m_AltersCameraPath);
    read.SignedFlag(TypeColumn::kIsWalkable, record.m_IsWalkable);
    read.Unsigned(TypeColumn::kRenderState, record.m_RenderState);
    read.SignedFlag(TypeColumn::kIsAnimating, record.m_IsAnimating);
    read.SignedFlag(TypeColumn::kShowsClouds, record.m_ShowsClouds);
    // Two names feed one field. Each of the three column sets holds just one of them, so the reads
    // do not compete; in a set with both, the second read would win.
    read.UnsignedFlag(TypeColumn::kUseStencilShadows, record.m_UsesStencilShadows);
    read.SignedFlag(TypeColumn::kUseStencilShadowSingular, record.m_UsesStencilShadows);
    read.SignedFlag(TypeColumn::kTerrainLinked, record.m_IsTerrainLinked);
    read.SignedFlag(TypeColumn::kSnapToGrid, record.m_SnapsToGrid);
    read.SignedFlag(TypeColumn::kJoinable, record.m_IsJoinable);
    read.SignedFlag(TypeColumn::kCreatesRoadblock, record.m_CreatesRoadblock);
    read.SignedFlag(TypeColumn::kCreatesImpassable, record.m_CreatesImpassable);
    read.SignedFlag(TypeColumn::kAllowObjectColor, record.m_AllowsObjectColor);
    read.SignedFlag(TypeColumn::kRotationRandomDefault, record.m_RotatesRandomlyByDefault);
    read.Floats(TypeColumn::kRotationRandomX, record.m_RandomRotation);
    // One limit per axis, taken both ways; past a half turn the whole circle is allowed.
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        float limit = 0.0f;
        if (const V_String* pText = read.Text(TypeColumn(TypeColumn::kRotationMaxX + axis)))
        {
            // A text of 45 allows -45 to 45, 270 is cut to 180 and allows -180 to 180, and an
            // empty text gives 0, which fixes the axis. Without the column the record's own limits
            // stay: 0 for X and Y, a half turn each way for Z.
            limit = MedToFloat(*pText);
            if (limit > 180.0f)
                limit = 180.0f;
            record.m_RotationMax[axis] = limit;
            record.m_RotationMin[axis] = -limit;
        }
    }
    read.SignedFlag(TypeColumn::kScaleRandomDefault, record.m_ScalesRandomlyByDefault);
    read.Floats(TypeColumn::kScaleRandomUpX, record.m_RandomScaleUp);
    read.Floats(TypeColumn::kScaleRandomDownX, record.m_RandomScaleDown);
    read.Floats(TypeColumn::kScaleMaxX, record.m_ScaleMax);
    read.Floats(TypeColumn::kScaleMinX, record.m_ScaleMin);
    read.SignedFlag(TypeColumn::kKeepRatio, record.m_KeepsRatio);
    read.UnsignedFlag(TypeColumn::kHasHealth, record.m_HasHealth);
    read.Unsigned(TypeColumn::kMaxHealth, record.m_MaxHealth);
    read.UnsignedFlag(TypeColumn::kIsPlayerSignificant, record.m_IsPlayerSignificant);
    read.Unsigned(TypeColumn::kResourceGenerated, record.m_ResourceGenerated);
    read.Unsigned(TypeColumn::kInitialResources, record.m_InitialResources);
    read.Unsigned(TypeColumn::kResourceCapacity, record.m_ResourceCapacity);
    // Only the first decal column the table has is read, even when its text is empty.
    for (TypeColumn column : {TypeColumn::kBibDecal, TypeColumn::kSpotShadowDecal, TypeColumn::kDecal})
        if (read.Has(column))
        {
            // With an empty BibDecal cell and 12 under SpotShadowDecal the ID becomes 0, not 12,
            // because the choice depends on which columns exist and not on their contents.
            read.Unsigned(column, record.m_DecalID);
            break;
        }
    read.Float(TypeColumn::kSpotShadowHeight, record.m_SpotShadowHeight);
    read.Float(TypeColumn::kSpotShadowWidth, record.m_SpotShadowWidth);
    // Leaving here keeps the defaults of the fields below, such as V_MAX_ULONG for the places of
    // power, even if the table's set lists their columns.
    if (!readsGameplayColumnsAlways)
        return;
    read.TakeAlways(TypeColumn::kShownInMinimap, record.m_IsShownInMinimap, MedToUnsignedFlag);
    // The three places are consecutive Column values. One whose column is missing ends as 0
    // instead of V_MAX_ULONG.
    for (uint32_t place = 0; place < 3; ++place)
        read.TakeAlways(TypeColumn(TypeColumn::kPlaceOfPower1 + place), record.m_DefaultPlacesOfPower[place], MedToUnsigned);
    read.TakeAlways(TypeColumn::kIsJumpLink, record.m_IsJumpLink, MedToUnsignedFlag);
    read.TakeAlways(TypeColumn::kJumpLinkPatherCategory, record.m_JumpLinkPatherCategory, MedToSigned);
    read.TakeAlways(TypeColumn::kIsTrap, record.m_IsTrap, MedToUnsignedFlag);
}
} // namespace

std::span<const EditorObjectTypeLoader::Column> EditorObjectTypeLoader::UnitColumns()
{
    // The span points into an array at namespace scope, so callers may keep it for the whole run.
    return kUnitColumnSet;
}

std::span<const EditorObjectTypeLoader::Column> EditorObjectTypeLoader::BuildingColumns()
{
    return kBuildingColumnSet;
}

std::span<const EditorObjectTypeLoader::Column> EditorObjectTypeLoader::ObjectColumns()
{
    return kObjectColumnSet;
}

// Works in three steps: build the request and the position map, load the rows, then finish the
// absent rows and the keys. The last step also runs when loading failed, so the keys match
// whatever records are left, and the result is returned only at the end.
bool EditorObjectTypeLoader::LoadTypes(const Table& table, std::vector<EditorObjectData>& records,
                                       std::vector<EditorObjectKey>& keys)
{
    std::vector<MedColumn> columns;
    int32_t positions[kColumnCount];
    for (int32_t& position : positions)
        position = -1;
    for (Column column : table.m_Columns)
    {
        // Taken before the push, so the size is the index the new entry is about to get. If a set
        // named a column twice, the later position would count.
        positions[column] = static_cast<int32_t>(columns.size());
        // The null stands where LoadHierarchy gives an assertion text: these columns are optional,
        // and a missing one is handled by TypeRowReader.
        columns.push_back({kTypeColumnNames[column], nullptr});
    }
    // Points into the vector's storage, so it is set up only after the last push_back, and columns
    // must stay unchanged until Load returns.
    const MedTableLoad load{.m_Table = table.m_Name,
                            .m_TableAssertion = u"objectTableIndex != V_MAX_ULONG",
                            .m_pColumns = columns.data(),
                            .m_NumColumns = static_cast<uint32_t>(columns.size()),
                            .m_ArrayAssertion = u"m_pEditorObjectData",
                            .m_EntryAssertion = u"entryID < m_NumAvailableObjectDatas",
                            .m_SourceFile = u"" __FILE__,
                            .m_Line = __LINE__};
    keys.clear();
    const bool loaded = MedTableLoader::Load(load, records,
                                             [&](EditorObjectData& record, const MedTableLoader::Row& row)
                                             {
                                                 // Set before the row is read, so that the row's own
                                                 // cell wins and the table's default stays only where
                                                 // the column is missing.
                                                 record.m_IsEditorPlaceable = table.m_IsEditorPlaceableByDefault;
                                                 FillTypeRecord(record, TypeRowReader(row, positions), row,
                                                                table.m_ReadsGameplayColumnsAlways);
                                             });
    // Rows the table lacks keep the table's default too.
    for (EditorObjectData& record : records)
        if (!record.m_IsPresent)
            record.m_IsEditorPlaceable = table.m_IsEditorPlaceableByDefault;
    // Sized after loading, when the number of records is settled. Absent rows get a key too, so a
    // key's m_TypeIndex equals its index in both vectors; m_IsPresent tells whether the type
    // exists.
    keys.resize(records.size());
    for (uint32_t row = 0; row < keys.size(); ++row)
        keys[row] = {table.m_PlaceableType, row};
    return loaded;
}

bool EditorObjectTypeLoader::LoadHierarchy(const char16_t* tableName, std::vector<EditorObjectHierarchyData>& records)
{
    // The order matters: the callback below reads Name as column 0 and Parent as column 1.
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"Parent", u"parentColumnIndex != V_MAX_ULONG"}};
    const MedTableLoad load{.m_Table = tableName,
                            .m_TableAssertion = u"objectHierarchiesTableIndex != V_MAX_ULONG",
                            .m_pColumns = columns,
                            .m_NumColumns = std::size(columns),
                            .m_ArrayAssertion = u"m_pEditorObjectHierarchyData",
                            .m_EntryAssertion = u"entryID < m_NumObjectHierarchyDatas",
                            .m_SourceFile = u"" __FILE__,
                            .m_Line = __LINE__};
    return MedTableLoader::Load(load, records,
                                [](EditorObjectHierarchyData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsPresent = true;
                                    record.m_EnumName = row.m_EnumName;
                                    // Read without the HasColumn test that TypeRowReader makes,
                                    // because both columns are requested as required.
                                    record.m_Name = row.m_pColumns[0];
                                    record.m_Parent = MedToSigned(row.m_pColumns[1]);
                                });
}
