#pragma once
// Turns the effect objects a manager collected this frame into geometry in the drawer's buffers, back to front,
// cut into batches at every change of key and every full buffer, and has the drawer draw them.

#include <cstdint>

class V_EffectManager;

class V_EffectUpdater
{
public:
    V_EffectUpdater() = delete;

    static void Update(V_EffectManager& manager, uint32_t time);
};
