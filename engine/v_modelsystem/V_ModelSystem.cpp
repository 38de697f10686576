/*
 * Defines the model system's two globals and their starting values.
 */
#include "v_modelsystem/V_ModelSystem.h"

uint8_t g_KeepModelToolData = 0;
int32_t g_ModelErrorCode = V_MODEL_ERROR_UNKNOWN;
