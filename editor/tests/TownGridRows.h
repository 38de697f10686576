#pragma once
// The Objects table as far as town grids need it: the Normal row (308) shows a model of its own, the Expansion row
// (578) a model event's (the sample types "Sample Tower" and "Sample Forest").

#include "SampleEditorLevel.h"

#include "editor/objects/EditorObjectData.h"

#include <cstdint>
#include <vector>

namespace MedTest
{
inline constexpr uint32_t kNormalGridRow = 308;
inline constexpr uint32_t kExpansionGridRow = 578;

inline std::vector<EditorObjectData> TownGridRows()
{
    std::vector<EditorObjectData> rows(kExpansionGridRow + 1);
    for (const SampleEditorLevel::ObjectType& type : SampleEditorLevel::ObjectTypes())
    {
        if (type.placeableType != PLACEABLE_OBJECT_TYPE_OBJECT || (type.row != 0 && type.row != 2))
            continue;
        EditorObjectData& row = rows[type.row == 0 ? kNormalGridRow : kExpansionGridRow];
        row.m_Name = type.name;
        row.m_IsPresent = true;
        row.m_ModelID = type.modelID;
        row.m_ModelEventID = type.modelEventID;
    }
    return rows;
}
} // namespace MedTest
