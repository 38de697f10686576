#pragma once
// How the Units, Buildings and Objects tables and their hierarchy tables become type records: one column list for
// the whole record, of which each table reads its own set, and one conversion of a row into a record. A column the
// table lacks leaves its field at the type default; an empty text is 0.

#include "editor/database/MedTableLoader.h"
#include "editor/objects/EditorObjectData.h"

#include <cstdint>
#include <span>
#include <vector>

class EditorObjectTypeLoader
{
public:
    // Every column a type record may be filled from.
    enum Column : uint32_t
    {
        kName,
        kHierarchyPosition,
        kModelEvent,
        kModel,
        kSecondModel,
        kThirdModel,
        kIsEditorPlaceable,
        kIsEditorPlaceableFinal,
        kAltersCameraPath,
        kIsWalkable,
        kRenderState,
        kIsAnimating,
        kShowsClouds,
        kUseStencilShadows,
        kUseStencilShadowSingular, // the Units table's name of the same flag, read signed
        kTerrainLinked,
        kSnapToGrid,
        kJoinable,
        kCreatesRoadblock,
        kCreatesImpassable,
        kAllowObjectColor,
        kRotationRandomDefault,
        kRotationRandomX, // then Y and Z
        kRotationMaxX = kRotationRandomX + 3,
        kScaleRandomDefault = kRotationMaxX + 3,
        kScaleRandomUpX,
        kScaleRandomDownX = kScaleRandomUpX + 3,
        kScaleMaxX = kScaleRandomDownX + 3,
        kScaleMinX = kScaleMaxX + 3,
        kKeepRatio = kScaleMinX + 3,
        kHasHealth,
        kMaxHealth,
        kIsPlayerSignificant,
        kResourceGenerated,
        kInitialResources,
        kResourceCapacity,
        kBibDecal, // the first of these three the table has names the ground decal
        kSpotShadowDecal,
        kDecal,
        kSpotShadowHeight,
        kSpotShadowWidth,
        kShownInMinimap,
        kPlaceOfPower1, // then 2 and 3
        kIsJumpLink = kPlaceOfPower1 + 3,
        kJumpLinkPatherCategory,
        kIsTrap,
        kColumnCount
    };

    // What one type table reads.
    struct Table
    {
        const char16_t* m_Name;
        uint32_t m_PlaceableType;
        std::span<const Column> m_Columns;
        bool m_IsEditorPlaceableByDefault;
        // The minimap, place-of-power, jump-link and trap columns are read on every row, so that a table without
        // one of them gives 0 rather than the default.
        bool m_ReadsGameplayColumnsAlways;
    };

    // The columns of the Units and Buildings tables, which differ only in the name of the stencil-shadow flag.
    static std::span<const Column> UnitColumns();
    static std::span<const Column> BuildingColumns();
    // Every column but the Units' stencil-shadow name.
    static std::span<const Column> ObjectColumns();

    // The rows of the table as records indexed by row ID, with the panel's key of each row; false when the
    // database or the table's count cannot be had. Rows past the loader's bound are reported and skipped.
    static bool LoadTypes(const Table& table, std::vector<EditorObjectData>& records,
                          std::vector<EditorObjectKey>& keys);
    // The hierarchy rows of a table of groups; the table and its Name and Parent columns are required. An empty
    // Parent is group 0; a top-level group names -1.
    static bool LoadHierarchy(const char16_t* tableName, std::vector<EditorObjectHierarchyData>& records);
};
