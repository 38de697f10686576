#pragma once
// The base of every placed object the visibility culler can report: local bounds around the object's position and
// its registration in one culler, which it keeps current whenever its position, scale or bounds change.

#include "V_Standard/geometry/V_BaseObject.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_AABBox;
class V_File;
class V_VisibilityCuller;

class V_CullableObject : public virtual V_BaseObject
{
public:
    V_CullableObject() = default;
    // The culler is not told: an owner removes the object from its culler before destroying it.
    ~V_CullableObject() override = default;
    V_CullableObject(const V_CullableObject&) = delete;
    V_CullableObject& operator=(const V_CullableObject&) = delete;

    // Called by the culler for each object it finds in view.
    virtual void AddToVisibleList() = 0;

    void SetPosition(const V_Vector& position) override;
    void SetScale(const V_Vector& scale) override;
    void SetSecondScale(const V_Vector& scale) override;

    void AddToCuller(V_VisibilityCuller* pCuller);
    void RemoveFromCuller();
    void UpdateCuller();
    V_VisibilityCuller* GetCuller() const { return m_pCuller; }
    bool IsInCuller(const V_VisibilityCuller* pCuller) const { return m_pCuller == pCuller; }

    // Each tells the culler only when x, y or z really changes.
    void SetBoundsHalfDims(const V_Vector& halfDims);
    void SetBoundsCentre(const V_Vector& centre);
    const V_Vector& GetBoundsHalfDims() const { return m_BoundsHalfDims; }
    const V_Vector& GetBoundsCentre() const { return m_BoundsCentre; }
    void GetScaledBoundsHalfDims(V_Vector& halfDims) const;
    void GetScaledBoundsCentre(V_Vector& centre) const;
    void GetWorldBoundsCentre(V_Vector& centre) const;
    // Axis-aligned around the position: rotation does not turn or grow them.
    void GetWorldBounds(V_AABBox& bounds) const;
    // Against the view frustum of the rasterizer's current viewing parameters.
    bool IsVisible() const;

    // Out of the culler with zero bounds.
    void Clear();
    // The transform back to new (the identifier stays), out of the culler with zero bounds.
    void Reset();
    // Everything back to new without telling the culler: only for objects that are not registered.
    void ResetAll();

    // Record: a version word of its own (1), and the data: half sizes then centre, four floats each.
    static bool WriteVersion(V_File& file);
    static bool ReadVersion(V_File& file);
    bool WriteToFile(V_File& file) const;
    // Leaves the culler first, whether or not the read succeeds; the owner registers the object again.
    bool ReadFromFile(V_File& file);

private:
    friend class V_VisibilityCuller;

    // The vector scaled component-wise by the scale and the second scale; the fourth float is kept.
    V_Vector Scaled(const V_Vector& v) const;

    V_Vector m_BoundsHalfDims;
    V_Vector m_BoundsCentre;
    V_VisibilityCuller* m_pCuller = nullptr;
    // The culler's grid cell that lists the object; -1 when not registered.
    int32_t m_CullerNodeIndex = -1;
    V_CullableObject* m_pNextInCuller = nullptr;
};
