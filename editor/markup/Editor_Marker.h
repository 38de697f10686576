#pragma once
// One placed gameplay marker: a placeable of a marker type that shows the type's model and carries one value per
// property of its type, in the order of the type's property table.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

// The value of one property of a marker: the integer of a "long" or "bool" property, the float of a "float" one.
struct EditorMarkerProperty
{
    int32_t m_IntValue = 0;
    float m_FloatValue = 0.0f;
    uint32_t m_PropertyID = 0; // the entry of the type's property table
    V_String m_PropertyName;   // its enum name
};

class Editor_Marker : public Editor_Placeable
{
public:
    Editor_Marker();
    ~Editor_Marker() override;

    void AddToVisibleList() override;
    // The type's model at the marker's position, unlit; a green hover sphere while highlighted in the select
    // sub-mode, and with Show Marker Radii on a red sphere of the first radius value the marker carries.
    void Draw() override;
    // Also drops the values and the model and leaves the marker without type; the model ID stays.
    void Reset() override;
    void SetModel(V_Model* pModel) override;
    void SetModelID(uint32_t modelID) override { m_ModelResourceID = modelID; }
    V_Model* GetModel() const override { return m_pModel; }
    uint32_t GetModelID() const override { return m_ModelResourceID; }
    void UpdateBounds() override;

    // A full copy with a model of its own built from the same identifier.
    Editor_Marker& operator=(const Editor_Marker& other);

    void SetMarkerType(uint32_t typeIndex) { m_MarkerType = typeIndex; }
    uint32_t GetMarkerType() const { return m_MarkerType; }
    // Replaces the values by count fresh ones.
    EditorMarkerProperty* CreateProperties(uint32_t count);
    EditorMarkerProperty* GetProperties() const { return m_pProperties; }
    uint32_t GetNumProperties() const { return m_NumProperties; }
    // The first value whose property is one of the radius properties (names compared with letter case); null when
    // none is.
    const EditorMarkerProperty* FindRadiusProperty() const;

private:
    void FreeProperties();

    V_Model* m_pModel = nullptr;
    uint32_t m_ModelResourceID = 0xFFFFFFFFu;
    EditorMarkerProperty* m_pProperties = nullptr;
    uint32_t m_NumProperties = 0;
    uint32_t m_MarkerType = 0xFFFFFFFFu;
};
