#pragma once
// The type record of units, buildings and objects: one per row of the Units, Buildings or Objects table, indexed
// by row ID. Placed objects point at their record; records never change after loading.

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

struct EditorObjectData
{
    V_String m_Name;
    bool m_IsPresent = false;
    V_String m_EnumName;
    int32_t m_HierarchyPosition = -1;
    uint32_t m_ModelEventID = V_MAX_ULONG;
    uint32_t m_ModelID = V_MAX_ULONG;
    // Two further models (dungeon pieces' roofs and walls).
    uint32_t m_SecondModelID = V_MAX_ULONG;
    uint32_t m_ThirdModelID = V_MAX_ULONG;
    bool m_IsEditorPlaceable = false;
    bool m_IsEditorPlaceableFinal = false;
    bool m_AltersCameraPath = false;
    bool m_IsWalkable = false;
    uint32_t m_RenderState = V_MAX_ULONG;
    bool m_IsAnimating = false;
    bool m_ShowsClouds = false;
    bool m_UsesStencilShadows = false;
    bool m_IsTerrainLinked = false;
    bool m_SnapsToGrid = false;
    bool m_IsJoinable = false;
    bool m_CreatesRoadblock = false;
    bool m_CreatesImpassable = false;
    bool m_AllowsObjectColor = false;
    bool m_RotatesRandomlyByDefault = false;
    float m_RandomRotation[3] = {};
    float m_RotationMin[3] = {0.0f, 0.0f, -180.0f};
    float m_RotationMax[3] = {0.0f, 0.0f, 180.0f};
    bool m_ScalesRandomlyByDefault = false;
    float m_RandomScaleUp[3] = {};
    float m_RandomScaleDown[3] = {};
    float m_ScaleMax[3] = {1.5f, 1.5f, 1.5f};
    float m_ScaleMin[3] = {0.5f, 0.5f, 0.5f};
    bool m_KeepsRatio = true;
    bool m_HasHealth = false;
    uint32_t m_MaxHealth = 0;
    bool m_IsPlayerSignificant = false;
    uint32_t m_ResourceGenerated = V_MAX_ULONG;
    uint32_t m_InitialResources = 0;
    uint32_t m_ResourceCapacity = 0;
    // A row of the Decals table laid under the object (bib or spot shadow).
    uint32_t m_DecalID = V_MAX_ULONG;
    float m_SpotShadowHeight = 0.0f;
    float m_SpotShadowWidth = 0.0f;
    bool m_IsShownInMinimap = false;
    uint32_t m_DefaultPlacesOfPower[3] = {V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG};
    bool m_IsJumpLink = false;
    int32_t m_JumpLinkPatherCategory = -1;
    bool m_IsTrap = false;
};

// A node of the buildings' tree in the objects panel: one row of the building hierarchy table.
struct EditorObjectHierarchyData
{
    V_String m_EnumName;
    V_String m_Name;
    // The row of the parent node; -1 for a top-level node.
    int32_t m_Parent = -1;
    bool m_IsPresent = false;
};

// What a tree item of the objects panel carries to name a type.
struct EditorObjectKey
{
    uint32_t m_PlaceableType = V_MAX_ULONG;
    uint32_t m_TypeIndex = V_MAX_ULONG;
};
