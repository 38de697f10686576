#pragma once
// What every part of the model system shares: the empty index, the link types that tie attachments, bodies and
// boxes to their parent, the tool-data switch and the checked reading helpers of its data files.

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

inline constexpr uint32_t V_MODEL_INVALID_INDEX = V_MAX_ULONG;

inline constexpr uint32_t V_MODEL_LINK_TYPE_NONE = 0;
inline constexpr uint32_t V_MODEL_LINK_TYPE_JOINT = 1;
inline constexpr uint32_t V_MODEL_LINK_TYPE_JOINT_GROUP = 3;
inline constexpr uint32_t V_MODEL_LINK_TYPE_TOTAL = 4;

inline constexpr uint32_t V_TEXTURE_STAGE_TOTAL = 16;

// Whether shared data keeps the tool values of its animations. Nothing in this system sets it, so the readers skip
// the sized tool-data blocks of the data files.
extern uint8_t g_KeepModelToolData;

// Which step of building a model failed, shared by every model instance and model definition; a model reports it
// when it processes the error.
inline constexpr int32_t V_MODEL_ERROR_UNKNOWN = -1;
inline constexpr int32_t V_MODEL_ERROR_SKELETON = 0;
inline constexpr int32_t V_MODEL_ERROR_MESH = 1;
inline constexpr int32_t V_MODEL_ERROR_WEIGHT = 2;
inline constexpr int32_t V_MODEL_ERROR_MODEL_ATTACHMENTS = 3;
inline constexpr int32_t V_MODEL_ERROR_CLOTH_ATTACHMENTS = 4;
inline constexpr int32_t V_MODEL_ERROR_ANIMATION_LOOKUP_TABLE = 5;
inline constexpr int32_t V_MODEL_ERROR_NONE = 6;
extern int32_t g_ModelErrorCode;
