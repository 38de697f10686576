#pragma once
// A placed effect: a point on one terrain layer that shows one engine effect of a row of the Effects table. The
// effect manager owns the engine effect; the editor effect only keeps its handle and passes position,
// orientation, opacity and scale on to it.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Effects/V_EffectManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Color.h"

#include <cstdint>

class V_Light;

class Editor_Effect : public Editor_Placeable
{
public:
    Editor_Effect();
    ~Editor_Effect() override;

    void AddToVisibleList() override;
    // The handle is forgotten, not released.
    void Reset() override;
    // Moves the engine effect along without restarting it.
    void Translate(const V_Vector& delta) override;
    void SetRotationAngles(float x, float y, float z) override;
    void UpdateBounds() override;
    // Every position change restarts the engine effect from its beginning.
    void SetPosition(const V_Vector& position) override;
    // The handle: an axis and a wire sphere of radius 1, only in the objects mode's select sub-mode with effect
    // handles shown; yellow selected, green highlighted, orange when its lights are the selected object's, grey.
    void Draw() override;

    // The engine lights the engine effect is emitting now, in emitter and object order.
    void CollectLights(V_CopyList<V_Light*>& lights) const;

    Editor_Effect* CopyFrom(const Editor_Effect& source);
    // The size and particle-life factors of the engine effect; values of 0 or less are kept here only.
    void SetEffectScale(float scale);
    float GetEffectScale() const { return m_EffectScale; }
    // The engine effect takes the value clamped to 0..1.
    void SetOpacity(float opacity);
    float GetOpacity() const { return m_Opacity; }

    void SetEngineEffect(V_EffectManager::EffectNode hEffect) { m_hEffect = hEffect; }
    V_EffectManager::EffectNode GetEngineEffect() const { return m_hEffect; }
    // The engine effect, or null without a handle or an active document.
    V_Effect* GetActualEffect() const;

    // Row of the Effects table, and the stored second copy of it.
    int32_t m_EffectIndex = -1;
    int32_t m_SecondEffectIndex = -1;
    // The record's two further values, which the game reads and the editor carries unchanged.
    uint32_t m_FurtherEffectValues[2] = {};
    V_Color m_Color;
    bool m_LightsSelected = false;

private:
    V_EffectManager::EffectNode m_hEffect = nullptr;
    float m_Opacity = 1.0f;
    float m_EffectScale = 1.0f;
};
