#pragma once
// What a model needs of the cloth system: the cloth of each cloth attachment, made from the cloth archive or a cloth
// file, pinned to a joint group, colliding with the model's rigid bodies, stepped and queued for drawing, and the
// colours the model's setters and key frames give it. The cloth library builds on this one (through the effects), so
// it implements this interface (V_ModelClothAdapter); there is one cloth manager, so one object serves the process.

#include "V_Standard/math/V_Color.h"

#include <cstdint>

// The cloth library's cloth, opaque here.
class V_ClothClass;
class V_Matrix;
class V_PathName;
class V_RigidBody;
class V_Vector;

// The material colours of a cloth, as the model's colour setters name them.
enum class V_ModelClothColor : uint32_t
{
    DIFFUSE,
    AMBIENT,
    SPECULAR,
    EMISSIVE
};

// Diffuse, ambient, specular, emissive and tint, as the key frames set them (the meshes' channels).
inline constexpr uint32_t V_MODEL_CLOTH_KEY_FRAME_COLORS = 5;

struct V_ModelClothKeyFrameColors
{
    V_Color m_Colors[V_MODEL_CLOTH_KEY_FRAME_COLORS] = {V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE,
                                                        V_COLOR_WHITE};
    float m_Scalar = 1.0f;
};

class V_ModelClothSystem
{
public:
    // The process's cloth system; without one (the default) models build no cloth and their cloth slots stay empty.
    static void Install(V_ModelClothSystem* pSystem);
    static V_ModelClothSystem* Get();

    // Null when the cloth does not load or no cloth is free.
    virtual V_ClothClass* CreateCloth(uint32_t resourceID) = 0;
    virtual V_ClothClass* CreateCloth(const V_PathName& fileName) = 0;
    virtual void DestroyCloth(V_ClothClass* pCloth) = 0;
    // Back to the shape it was made in, with time as its last update.
    virtual void ResetCloth(V_ClothClass* pCloth, uint32_t time) = 0;

    virtual void ClearColliders(V_ClothClass* pCloth) = 0;
    virtual void AddCollider(V_ClothClass* pCloth, V_RigidBody* pRigidBody) = 0;

    // The pinned particles in the order they were pinned: the k-th follows the k-th joint of the cloth's group.
    virtual uint32_t GetPinCount(V_ClothClass* pCloth) = 0;
    // The first count pins (at most the pin count).
    virtual void GetPinPositions(V_ClothClass* pCloth, V_Vector* pPositions, uint32_t count) = 0;
    // The first count pins put at the positions, at rest.
    virtual void SetPinPositions(V_ClothClass* pCloth, const V_Vector* pPositions, uint32_t count) = 0;
    // The whole cloth moved rigidly so that its first count pins come onto the targets: the first pin
    // onto the first target, and with two or more the line of the first two pins turned onto that of the targets.
    // No pins move nothing.
    void CarryOntoPins(V_ClothClass* pCloth, const V_Vector* pTargets, uint32_t count);
    // Every particle moved by the matrix.
    virtual void TransformCloth(V_ClothClass* pCloth, const V_Matrix& transform) = 0;

    virtual uint32_t GetLastUpdateTime(V_ClothClass* pCloth) = 0;
    virtual void SetLastUpdateTime(V_ClothClass* pCloth, uint32_t time) = 0;
    // Simulates the cloth for step milliseconds.
    virtual void StepCloth(V_ClothClass* pCloth, uint32_t step) = 0;
    // Queues the cloth for the cloth system's next drawing of its cloths.
    virtual void DrawCloth(V_ClothClass* pCloth) = 0;

    virtual void SetColor(V_ClothClass* pCloth, V_ModelClothColor which, const V_ColorFloat& color,
                          uint32_t source) = 0;
    virtual void SetAlpha(V_ClothClass* pCloth, V_ModelClothColor which, float alpha) = 0;
    virtual void SetSource(V_ClothClass* pCloth, V_ModelClothColor which, uint32_t source) = 0;
    virtual void SetPower(V_ClothClass* pCloth, float power) = 0;
    virtual void SetTintColor(V_ClothClass* pCloth, V_Color color) = 0;
    // The tint's alpha, 0 to 1.
    virtual void SetOpacity(V_ClothClass* pCloth, float opacity) = 0;
    virtual void SetDrawFactor(V_ClothClass* pCloth, float drawFactor) = 0;
    virtual void GetKeyFrameColors(V_ClothClass* pCloth, V_ModelClothKeyFrameColors& out) = 0;
    virtual void SetKeyFrameColors(V_ClothClass* pCloth, const V_ModelClothKeyFrameColors& colors) = 0;
    // Rest lengths follow the scale; the particles stay where they are.
    virtual void SetScale(V_ClothClass* pCloth, float scale) = 0;

protected:
    ~V_ModelClothSystem() = default;
};
