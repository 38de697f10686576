#pragma once
// The debug drawing the shapes share: placement as the world matrix, their colours, and the solids drawn with a
// temporary material of the shape's colour.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

class V_BBox;

class V_RigidBodyDrawing
{
public:
    V_RigidBodyDrawing() = delete;

    static inline const V_Color kSphereColor{1.0f, 0.5f, 0.0f};
    static inline const V_Color kBoxColor{0.0f, 1.0f, 1.0f};
    static inline const V_Color kCylinderColor{0.0f, 1.0f, 0.0f};
    static inline const V_Color kCapsuleColor{1.0f, 0.0f, 1.0f};
    static inline const V_Color kPlaneWireColor{1.0f, 1.0f, 1.0f};
    static inline const V_Color kPlaneSolidColor{0.0f, 0.0f, 1.0f};
    // Wire shapes are drawn this much smaller, so that they show inside solids drawn over them.
    static constexpr float kWireInset = 0.01f;

    static void SetPlacement(const V_Vector& position, const V_Quat& rotation);
    static void DrawWireSphere(float radius, const V_Color& color);
    static void DrawSolidSphere(float radius, const V_Color& color);
    static void DrawWireBox(const V_BBox& box, const V_Color& color);
    static void DrawSolidBox(const V_BBox& box, const V_Color& color);
    // Along the local z axis, centred.
    static void DrawWireCylinder(float radius, float length, const V_Color& color);
    static void DrawSolidCylinder(float radius, float length, const V_Color& color);
    // The axis is the length between the two cap centres.
    static void DrawWireCapsule(float radius, float length, const V_Color& color);
    static void DrawSolidCapsule(float radius, float length, const V_Color& color);
    // A 100 x 100 grid of 5.0 spacing facing along the normal, centred on point.
    static void DrawWirePlane(const V_Vector& normal, const V_Vector& point, const V_Color& color);
    static void DrawSolidPlane(const V_Vector& normal, const V_Vector& point, const V_Color& color);
};
