#include "v_modelsystem/V_ModelSystem.h"

uint8_t g_KeepModelToolData = 0;
