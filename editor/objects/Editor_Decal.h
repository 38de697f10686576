#pragma once
// A placed decal: a texture of a row of the Decals table laid on the ground of one terrain layer. The picture is an
// engine decal of the document's decal manager, which the editor decal keeps in step with itself; it never owns it.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Color.h"
#include "v_decal/V_DecalManager.h"

#include <cstdint>

class Editor_Decal : public Editor_Placeable
{
public:
    Editor_Decal();
    ~Editor_Decal() override;

    void AddToVisibleList() override;
    // The engine handle is kept.
    void Reset() override;
    // Each of these moves, turns or sizes the engine decal with the placeable. Only the turn about z reaches it; a
    // scale that is not positive in x and y is kept by the placeable only.
    void SetPosition(const V_Vector& position) override;
    void SetScale(const V_Vector& scale) override;
    void SetRotationAngles(float x, float y, float z) override;
    void Translate(const V_Vector& delta) override;
    // The culling box from the engine decal's current size.
    void UpdateBounds() override;
    // Whether the ray from the origin along the unit direction meets the decal's box.
    bool IntersectsSegment(const V_Vector& origin, const V_Vector& direction) override;

    // The box that picking, box selection and the overlap test use: world axes, centred on the placeable's
    // position, wide enough for the decal at any turn, as high as the ground under the tiles the engine decal last
    // covered plus a margin. False (a box of no size at the position) without an engine decal or its terrain.
    bool GetBoundingBox(V_BBox& box) const;
    // Whether the decal lies in the current view; the engine decal is drawn this frame exactly then.
    void UpdateVisibility();
    bool IsInView() const { return m_IsInView; }
    // Draws the engine decal this frame, and in the objects mode's select sub-mode the box of a selected (white)
    // or hovered (green) decal.
    void DrawInEditor();

    // Shares the source's engine decal; the additive and in-view flags stay this decal's.
    Editor_Decal* CopyFrom(const Editor_Decal& source);
    void SetColor(const V_Color& color);
    const V_Color& GetColor() const { return m_Color; }
    // The engine's maximum alpha is the opacity clamped to 0..1.
    void SetOpacity(float opacity);
    float GetOpacity() const { return m_Opacity; }
    void SetPriority(uint8_t priority);
    uint8_t GetPriority() const { return m_Priority; }
    void SetAdditive(bool additive);
    bool IsAdditive() const { return m_IsAdditive; }

    void SetEngineDecal(HVDECAL hDecal) { m_hDecal = hDecal; }
    HVDECAL GetEngineDecal() const { return m_hDecal; }
    // The engine decal; null without a handle or an active document, and after the assertion "pDecal" when the
    // document's decal manager no longer holds it.
    V_Decal* GetActualDecal() const;

    // The two values the level stores and the decal passes on to its engine decal.
    uint32_t m_DecalValue = 0;
    uint8_t m_DecalFlag = 0;

private:
    HVDECAL m_hDecal = nullptr;
    V_Color m_Color;
    float m_Opacity = 0.0f;
    uint8_t m_Priority = 50;
    bool m_IsAdditive = false;
    bool m_IsInView = false;
};
