#pragma once
// The loaded shader effects, which one draws, whether draws go through effects at all, and the engine value behind
// each of the 125 parameter codes: the rest of the renderer reports changes here, and before each pass of an effect
// draw the values of every parameter the current effect bound are uploaded.

#include "V_Rasterizer/materials/V_ShaderEffect.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_ResourceManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

using HVSHADEREFFECT = V_ResourceManager<V_ShaderEffect>::Handle;

// One value of the table: its kind (the upload call) and where it lives.
struct V_ShaderParameterValue
{
    enum : int32_t
    {
        kNone = -1,
        kMatrix = 0,
        kVector = 1,
        kPackedColor = 2,
        kFloatColor = 3,
        kLong = 4,
        kFloat = 5,
        kBool = 6,
        kTexture = 7,
    };
    int32_t m_DataType = kNone;
    const void* m_pData = nullptr;
};

// A device light as effects see it; every vector goes out with 1 as its fourth component.
struct V_ShaderLight
{
    V_Vector m_Position;
    V_Vector m_Direction;
    V_ColorFloat m_Diffuse;
    V_ColorFloat m_Ambient;
    V_ColorFloat m_Specular;
    float m_Range = 0.0f;
    // Constant, linear, quadratic.
    V_Vector m_Attenuation;
    // Cosines of half the inner and outer cone angles, falloff.
    V_Vector m_SpotParameters;
    // The two cylinder values, falloff.
    V_Vector m_CylinderParameters;
};

constexpr uint32_t V_MAX_SHADER_LIGHTS = 8;

// The current material's colours, written by the material as it is applied.
struct V_ShaderMaterial
{
    V_ColorFloat m_Diffuse;
    V_ColorFloat m_Specular;
    V_ColorFloat m_Ambient;
    V_ColorFloat m_Emissive;
    float m_SpecularPower = 0.0f;
};

class V_ShaderEffectManager : private V_ResourceManager<V_ShaderEffect>
{
    using Pool = V_ResourceManager<V_ShaderEffect>;

public:
    V_ShaderEffectManager() = delete;

    static bool Init(uint32_t poolSize, uint32_t maxResourceIDs, V_Ark* pShaderEffectArchive, uint32_t maxLODLevels);
    static void Kill();
    static bool IsInitialized() { return m_IsInitialized; }
    static HVSHADEREFFECT LoadShaderEffect(uint32_t resourceID);
    static HVSHADEREFFECT LoadShaderEffectFromFile(const V_String& fileName);
    static void ReleaseShaderEffect(HVSHADEREFFECT hShaderEffect);
    // One more reference on a loaded shader effect; the empty handle stays empty.
    static HVSHADEREFFECT AddShaderEffectReference(HVSHADEREFFECT hShaderEffect) { return Pool::AddRef(hShaderEffect); }
    static bool ReloadShaderEffects();
    static V_ShaderEffect* GetShaderEffect(HVSHADEREFFECT hShaderEffect);
    // Returns the former current effect.
    static HVSHADEREFFECT SetCurrentShaderEffect(HVSHADEREFFECT hShaderEffect);
    static HVSHADEREFFECT GetCurrentShaderEffectHandle() { return m_hCurrentShaderEffect; }
    static V_ShaderEffect* GetCurrentShaderEffect();
    // Returns the former setting.
    static bool EnableShaderEffects(bool enable);
    static bool AreShaderEffectsEnabled() { return m_UseShaderEffects; }
    static void OnLostDevice();
    static void OnResetDevice();
    static uint32_t GetMemorySize();
    static V_Ark* GetShaderEffectArchive() { return Pool::GetArchive(); }
    // Effects loaded (held by someone).
    using Pool::GetNumUsed;
    static void UploadDataToCurrentShader();

    // Change notifications.
    static void MarkAllParametersDirty();
    static void WorldTransformChanged();
    static void ViewTransformChanged();
    static void ProjectionTransformChanged();
    static void TextureTransformChanged(uint32_t stage);
    static void MaterialDiffuseChanged();
    static void MaterialAmbientChanged();
    static void MaterialSpecularChanged();
    static void MaterialSpecularPowerChanged();
    static void SetAmbientColor(float red, float green, float blue, float alpha);
    static void SetTextureFactor(float red, float green, float blue, float alpha);
    static void SetFogStart(float start);
    static void SetFogEnd(float end);
    static void SetFogDensity(float density);
    static void LightsChanged();
    static void SetSamplerTexture(uint32_t stage, IDirect3DBaseTexture9* pTexture);
    static void SetProjectedTextureDirection(const V_Vector& direction);
    static void SetTime(uint32_t milliseconds);

    // What the table holds, for the code that fills it and for tests.
    static const V_ShaderParameterValue& GetParameterValue(uint32_t code) { return m_ParameterValues[code]; }
    static bool IsParameterDirty(uint32_t code) { return m_DirtyParameters.IsBitSet(code); }
    static void ClearDirtyParameters() { m_DirtyParameters.ClearAll(); }
    static bool AreMatricesDirty() { return m_AreMatricesDirty; }
    static bool AreLightsDirty() { return m_AreLightsDirty; }
    static const V_ShaderLight& GetShaderLight(uint32_t index) { return m_ShaderLights[index]; }
    static int32_t GetLightCount(uint32_t kind) { return m_LightCounts[kind]; }

    static bool m_UseShaderEffects;
    static uint32_t m_MaxLODLevels;
    static V_ShaderMaterial m_CurrentMaterial;

private:
    static void BuildValueTable();
    static void UpdateDerivedMatrices();
    static void UpdateShaderLights();
    static void MarkRange(uint32_t first, uint32_t last);

    static bool m_IsInitialized;
    static HVSHADEREFFECT m_hCurrentShaderEffect;
    static V_BitArray m_DirtyParameters;
    static bool m_AreMatricesDirty;
    static bool m_AreLightsDirty;
    static V_ShaderParameterValue m_ParameterValues[V_SHADER_EFFECT_PARAMETER_TOTAL];
    // World-view, world-view-projection, world inverse and its transpose, world transpose, view inverse and its
    // transpose, view transpose, world-view inverse transpose, world-view transpose.
    static V_Matrix m_DerivedMatrices[10];
    static V_Vector m_CameraDirection;
    static V_ColorFloat m_AmbientColor;
    static V_ColorFloat m_TextureFactor;
    static V_Vector m_FogSettings;
    // Directional, point, spot.
    static int32_t m_LightCounts[3];
    static V_ShaderLight m_ShaderLights[V_MAX_SHADER_LIGHTS];
    static IDirect3DBaseTexture9* m_pSamplerTextures[V_SAMPLER_STAGE_TOTAL];
    static V_Vector m_ProjectedTextureDirection;
    static float m_Time;
    static float m_TimeSin;
    static float m_TimeCos;
};
