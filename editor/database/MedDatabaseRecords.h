#pragma once
// The records into which the document copies the game database's tables: one array per table, record i for the row
// whose ID is i. A record whose ID has no row keeps m_IsValidEntry false, empty texts and zero numbers.

#include "V_Standard/text/V_String.h"

#include <cstdint>

// UVAs, TextureAnimations and Textures share one layout.
struct EditorFileResourceData
{
    V_String m_EnumName;
    V_String m_FileName;
    bool m_IsValidEntry = false;
};
using EditorUVAData = EditorFileResourceData;
using EditorTextureAnimData = EditorFileResourceData;
using EditorTextureData = EditorFileResourceData;

struct EditorGrassUVAData
{
    V_String m_EnumName;
    uint32_t m_UVAResourceID = 0;
    V_String m_Name;
    bool m_IsValidEntry = false;
};

// The name comes first and the enum name third, unlike the texture records.
struct EditorDecalData
{
    V_String m_Name;
    bool m_IsValidEntry = false;
    V_String m_EnumName;
    bool m_IsEditorPlaceable = false;
    uint32_t m_MaterialResourceID = 0;
    uint32_t m_Layer = 0;
    uint32_t m_FirstStageTextureResourceID = 0;
    float m_Alpha = 0.0f;
    float m_AlphaVariation = 0.0f;
    uint32_t m_Priority = 0;
    bool m_IsRotatedRandomly = false;
    bool m_BlendsWithTerrainDiffuse = false;
    bool m_BlendsWithClouds = false;
    bool m_CanPlacementBeOnWater = false;
    bool m_IsDrawnOnWaterSurface = false;
    bool m_IsMature = false;
    float m_StartWidth = 0.0f;
    float m_StartHeight = 0.0f;
    float m_EndWidth = 0.0f;
    float m_EndHeight = 0.0f;
};

struct EditorClanData
{
    bool m_IsValidEntry = false;
    V_String m_EnumName;
    V_String m_Name;
};

struct EditorTeamColorData
{
    bool m_IsValidEntry = false;
    V_String m_EnumName;
    int32_t m_Red = 0;
    int32_t m_Green = 0;
    int32_t m_Blue = 0;
};

// Begins as a clan record does.
struct EditorRenderStateData : EditorClanData
{
    bool m_EnableAlphaBlend = false;
    bool m_EnableAlphaTest = false;
    float m_AlphaTestCompareValue = 0.0f;
    bool m_EnableZWrites = false;
    bool m_EnableStencilBuffer = false;
    bool m_EnableEnvironmentMap = false;
};

// The record's ID is a bit of an object's 64-bit joint mask.
struct EditorJointFlagData
{
    V_String m_EnumName;
    V_String m_Name;
    V_String m_Flag;
    uint32_t m_ConnectorGroup = 0;
    bool m_IsValidEntry = false;
};

struct EditorModelData
{
    V_String m_EnumName;
    V_String m_FileName;
    bool m_IsValidEntry = false;
    float m_ScaleX = 0.0f;
    float m_ScaleY = 0.0f;
    float m_ScaleZ = 0.0f;
};

// Up to ten alternative models, picked at random by weight among the first m_NumModelResources.
struct EditorModelEventData
{
    static constexpr uint32_t kMaxModelResources = 10;

    V_String m_EnumName;
    int32_t m_ModelResourceIDs[kMaxModelResources] = {};
    int32_t m_ModelResourceWeights[kMaxModelResources] = {};
    uint32_t m_NumModelResources = 0;
    bool m_IsValidEntry = false;
};

struct EditorModelClassData
{
    V_String m_EnumName;
    V_String m_Name;
    uint32_t m_DefaultAnimationState = 0;
    V_String m_DefaultAnimationStateText;
    V_String m_AnimationStateTable;
    bool m_IsValidEntry = false;
};

struct EditorPathingCategoryData
{
    V_String m_Name;
    V_String m_EnumName;
    uint32_t m_RowID = 0;
    float m_MaxWaterDepth = 0.0f;
    float m_MaxSlope = 0.0f; // degrees
    bool m_HasRegions = false;
    int32_t m_MaxRegionSize = 0;
    bool m_IsValidEntry = false;
};

// TerrainSets and Materials are known by their enum names only.
struct EditorNamedEntryData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
};
using EditorTerrainSetData = EditorNamedEntryData;
using EditorMaterialData = EditorNamedEntryData;

// Texture IDs are row IDs of the Textures table; V_MAX_ULONG is none.
struct EditorSkyBoxData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
    uint32_t m_FrontTexture = 0;
    uint32_t m_RightTexture = 0;
    uint32_t m_BackTexture = 0;
    uint32_t m_LeftTexture = 0;
    uint32_t m_TopTexture = 0;
    uint32_t m_BottomTexture = 0;
};

struct EditorSkyDomeData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
    uint32_t m_BaseTexture = 0;
    uint32_t m_CloudTexture = 0;
};

struct EditorEnvironmentMapData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
    uint32_t m_EnvironmentMapTexture = 0;
};

struct EditorEnvironmentAudioData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
};

struct EditorHyperTerrainTypeData
{
    static constexpr uint32_t kNumTextureVariants = 8;

    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
    uint32_t m_TextureVariants[kNumTextureVariants] = {}; // V_MAX_ULONG: the variant is not used
    uint32_t m_VariantWeights[kNumTextureVariants] = {};
    uint32_t m_ReGrowRate = 0;
    uint32_t m_LowestDepressionIndex = 0;
};

struct EditorHyperTerrainLODLevelData
{
    V_String m_EnumName;
    bool m_IsValidEntry = false;
    V_String m_Name;
    uint32_t m_LODLevel = 0;
};

// GameResources and MultiplayerGameModes.
struct EditorNamedRowData
{
    V_String m_EnumName;
    V_String m_Name;
    bool m_IsValidEntry = false;
};
using EditorResourceData = EditorNamedRowData;
using EditorMultiplayerGameModeData = EditorNamedRowData;

// UnitObjectDrops and UnitOverrideParameters: the name first.
struct EditorNameFirstRowData
{
    V_String m_Name;
    bool m_IsValidEntry = false;
    V_String m_EnumName;
};
using EditorUnitObjectDropData = EditorNameFirstRowData;
using EditorUnitOverrideParameterData = EditorNameFirstRowData;

struct EditorResourceLevelData
{
    bool m_IsValidEntry = false;
    V_String m_EnumName;
    V_String m_Name;
    uint32_t m_KorrinThreshold = 0;
    uint32_t m_KorrinCountMinimum = 0;
    uint32_t m_KorrinCountMaximum = 0;
};

// Written for fetched rows only: no enum name and no valid flag.
struct EditorGameCameraData
{
    float m_DefaultTilt = 0.0f;        // degrees, as stored
    float m_DefaultFieldOfView = 0.0f; // radians
    float m_DefaultDistance = 0.0f;
};
