#pragma once
// What the slope node commands share: they reach nodes and sets through the slope node manager of their layer, by
// GUID or by name, never by a pointer kept from an earlier run, and they tell the terrain panel and the Properties
// bar when the sets or the selection changed.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_SlopeNodeManager;

// The update codes the slope node commands send with the edit hint.
inline constexpr uintptr_t SLOPE_NODE_CODE_PLACED = 9;
inline constexpr uintptr_t SLOPE_NODE_CODE_CHANGED = 12;
inline constexpr uintptr_t SLOPE_NODE_CODE_RESTORED = 27;

class SlopeNodeCmd : public UndoableCmd
{
protected:
    SlopeNodeCmd(const char16_t* name, int32_t iconIndex);

    // The slope node manager of the layer's editor terrain; null, after the assertion "pEditorTerrain", without one.
    Editor_SlopeNodeManager* FindManager(uint32_t terrainLayer) const;
    // The terrain panel's set list refilled with its first set as the current one.
    void ResetSetList() const;
};
