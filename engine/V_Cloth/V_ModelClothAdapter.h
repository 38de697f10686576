#pragma once
// The cloth system as placed models use it (V_ModelClothSystem): cloths of the cloth manager, pinned, stepped,
// queued and coloured for the model that holds them. The 3D view installs the one object at start-up, after the
// cloth manager (V_ModelClothSystem::Install(&V_ModelClothAdapter::Get())), and models go before the manager stops.

#include "v_modelsystem/instance/V_ModelClothSystem.h"

class V_ModelClothAdapter : public V_ModelClothSystem
{
public:
    static V_ModelClothAdapter& Get();

    V_ClothClass* CreateCloth(uint32_t resourceID) override;
    V_ClothClass* CreateCloth(const V_PathName& fileName) override;
    void DestroyCloth(V_ClothClass* pCloth) override;
    void ResetCloth(V_ClothClass* pCloth, uint32_t time) override;
    void ClearColliders(V_ClothClass* pCloth) override;
    void AddCollider(V_ClothClass* pCloth, V_RigidBody* pRigidBody) override;
    uint32_t GetPinCount(V_ClothClass* pCloth) override;
    void GetPinPositions(V_ClothClass* pCloth, V_Vector* pPositions, uint32_t count) override;
    void SetPinPositions(V_ClothClass* pCloth, const V_Vector* pPositions, uint32_t count) override;
    void TransformCloth(V_ClothClass* pCloth, const V_Matrix& transform) override;
    uint32_t GetLastUpdateTime(V_ClothClass* pCloth) override;
    void SetLastUpdateTime(V_ClothClass* pCloth, uint32_t time) override;
    void StepCloth(V_ClothClass* pCloth, uint32_t step) override;
    void DrawCloth(V_ClothClass* pCloth) override;
    void SetColor(V_ClothClass* pCloth, V_ModelClothColor which, const V_ColorFloat& color, uint32_t source) override;
    void SetAlpha(V_ClothClass* pCloth, V_ModelClothColor which, float alpha) override;
    void SetSource(V_ClothClass* pCloth, V_ModelClothColor which, uint32_t source) override;
    void SetPower(V_ClothClass* pCloth, float power) override;
    void SetTintColor(V_ClothClass* pCloth, V_Color color) override;
    void SetOpacity(V_ClothClass* pCloth, float opacity) override;
    void SetDrawFactor(V_ClothClass* pCloth, float drawFactor) override;
    void GetKeyFrameColors(V_ClothClass* pCloth, V_ModelClothKeyFrameColors& out) override;
    void SetKeyFrameColors(V_ClothClass* pCloth, const V_ModelClothKeyFrameColors& colors) override;
    void SetScale(V_ClothClass* pCloth, float scale) override;

private:
    V_ModelClothAdapter() = default;
};
