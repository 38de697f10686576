#pragma once
// The model that shows a marker, sound or light in the 3D view: loaded in the document's model manager and started
// in the default animation state of its model class, as every kind of marker needs it.

#include <cstdint>

class CMedDoc;
class Editor_Placeable;
class V_CullableObject;
class V_Matrix;
class V_Model;

class Editor_MarkerModel
{
public:
    // Null when the model does not load (the caller reports it with ReportNotLoaded and drops its item).
    static V_Model* Create(CMedDoc& doc, uint32_t modelResourceID);
    // Gives the item a new model of the resource and its ID; false (after ReportNotLoaded, unless the caller
    // reports it otherwise) when it does not load.
    static bool Give(CMedDoc& doc, Editor_Placeable& item, uint32_t modelResourceID, bool reportFailure = true);
    // Releases and deletes the model and clears the pointer.
    static void Destroy(V_Model*& pModel);
    // The object's culling box becomes box 0 of the model's box layer 2 (a model without that box leaves it).
    static void UpdateBounds(V_CullableObject& object, const V_Model* pModel);
    // The model (when there is one) at the world transform, unlit, with the default material, and flushed at once;
    // the transform, the material and unlit drawing stay set for what the caller draws next. Returns the lighting
    // state before, for the caller to restore.
    static bool DrawUnlit(CMedDoc& doc, V_Model* pModel, const V_Matrix& world);
    // "Sorry, the model did not load."
    static void ReportNotLoaded();
};
