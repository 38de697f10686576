#pragma once
// One mesh of a placed model: a counted reference on the shared mesh data, the borrowed weights and skeleton
// that deform it, its own vertex-animation state (timers and a blend from the previous animation), and dynamic
// vertex buffers for every stream that can change per instance. Each frame it fills them with the animated
// values, deforms them by the skeleton and queues one draw record per primitive in the manager's mesh drawer.
// Vertex animation lives in V_MeshAnimation.cpp, skinning in V_MeshSkinning.cpp.

#include "v_modelsystem/instance/V_ModelInstanceHeap.h"
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"

#include <cstdint>

class V_Material;
class V_MeshData;
class V_MeshDataManager;
class V_PathName;
class V_Skeleton;
class V_Vector;
class V_WeightData;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr char16_t V_MESH_SOURCE_FILE[] = u"V_Mesh";

// What the model gives a mesh to draw with.
struct V_MeshDrawParams
{
    const V_Matrix* pDrawMatrix = nullptr;
    const V_Material* pMaterial = nullptr;
    uint32_t drawFlags = 0;
    uint32_t userValue = 0;
    V_Color color;
    // Fill and deform the buffers during this draw.
    uint8_t updateBuffers = 0;
    // The record's depth (the model's draw factor) and shader effect.
    float drawFactor = 0.0f;
    HVSHADEREFFECT hShaderEffect = V_INVALID_HANDLE;
};

class alignas(16) V_Mesh : public V_ModelInstanceHeap<V_MESH_SOURCE_FILE>
{
public:
    V_Mesh();
    V_Mesh(const V_Mesh& other);
    V_Mesh& operator=(const V_Mesh& other);
    ~V_Mesh() { Destroy(); }

    void SetDefaults();
    void Destroy();
    void Reset();
    bool Init(const V_PathName& path, V_MeshDataManager* pManager, V_WeightData* pWeightData, bool requestSkinning);
    bool Init(uint32_t resourceID, V_MeshDataManager* pManager, V_WeightData* pWeightData,
              V_ListNode<V_ArkNode*>* hArchive, bool requestSkinning);

    // Animation control.
    void InitTimers();
    void SetAnimation(uint32_t animation, uint32_t time, float alpha, bool resetAlpha);
    void ResetAnimation();
    void StartTimers(uint32_t time, bool looping);
    void PauseTimers();
    void PlayTimersToAlpha(uint32_t time, float alpha);
    void SetTimersAlpha(float alpha);
    void SetTimersAlphaAndTime(uint32_t time, float alpha);
    void UpdateTimers(uint32_t time);
    void UpdateVisualTimer(uint32_t time);
    void SetBlendTime(float seconds) { m_BlendTime = seconds < 0.0f ? 0.0f : seconds; }
    void StartBlend();

    // Buffers, update and drawing.
    void CreateBuffers();
    void EnsureNormalBuffer();
    void LockAndFillBuffers(const V_VertexHelper* pVertexHelper);
    void WriteOverrides();
    void UnlockBuffers();
    void UpdateBuffers();
    void Draw(const V_MeshDrawParams& params);
    // The current shape in model space, one vector per position of the position pool (x, y and z meaningful).
    void GetAnimatedPositions(uint32_t bufferSize, V_Vector* pPositions);
    void DrawNormals(const V_Matrix* pDrawMatrix, float scale) const;
    void DrawAnimatedNormals(const V_Matrix* pDrawMatrix, float scale);

    // Colour and texture-coordinate overrides the model writes. A layout without the stream gets no colours.
    bool HasColorStream(bool specular) const;
    void CreateDiffuseColors();
    void CreateSpecularColors();
    void CreateTextureCoordinates(uint32_t set);
    void DestroyDiffuseColors();
    void DestroySpecularColors();
    void DestroyTextureCoordinates(uint32_t set);
    bool SetTextureCoordinateOverride(uint32_t set, bool on);
    // One vertex's (u, v) in the set's override coordinates; false when the set has none or the vertex is past the
    // mesh.
    bool SetTextureCoordinates(uint32_t set, uint32_t vertex, float u, float v);
    // The set's override coordinates replace what the mesh data gives, and reach the set's buffer at the next draw:
    // a mesh whose buffers are never refilled (a static one) uploads them then.
    void MarkTextureCoordinatesDirty(uint32_t set);

    // Vertex animation (V_MeshAnimation.cpp): fill, blend test and blend per stream.
    void FillPositions(float* pPositions);
    void FillNormals(float* pNormals);
    void FillDiffuse(uint32_t* pDiffuse);
    void FillSpecular(uint32_t* pSpecular);
    void FillTextureCoordinates(uint32_t set, const V_VertexHelper* pVertexHelper, float* pCoordinates);
    bool NeedsPositionsBlend() const;
    bool NeedsNormalsBlend() const;
    bool NeedsDiffuseBlend() const;
    bool NeedsSpecularBlend() const;
    bool NeedsTextureCoordinatesBlend(uint32_t set) const;
    void BlendPositions(float* pPositions);
    void BlendNormals(float* pNormals);
    void BlendDiffuse(uint32_t* pDiffuse);
    void BlendSpecular(uint32_t* pSpecular);
    void BlendTextureCoordinates(uint32_t set, const V_VertexHelper* pVertexHelper, float* pCoordinates);
    void BlendBuffers(const V_VertexHelper* pVertexHelper);
    void FillPositionArray(V_Vector* pPositions);
    void BlendPositionArray(V_Vector* pPositions);

    // Skinning (V_MeshSkinning.cpp); each picks its four-lane or scalar form by the processor's SSE switch.
    void SkinPositions(float* pPositions);
    void SkinPositionArray(V_Vector* pPositions);
    void SkinNormals(float* pNormals);
    void SkinPositionsSSE(float* pPositions);
    void SkinPositionsScalar(float* pPositions);
    void SkinPositionArraySSE(V_Vector* pPositions);
    void SkinPositionArrayScalar(V_Vector* pPositions);
    void SkinNormalsSSE(float* pNormals);
    void SkinNormalsScalar(float* pNormals);

    // Whether the skeleton deforms the mesh, and its normals.
    bool IsDeformed() const;
    bool AreNormalsDeformed() const;

    static void SetNormalSkinningSystemEnabled(bool enabled);
    static bool IsNormalSkinningSystemEnabled();

    V_ModelKeyFrameTimer m_Timer;
    V_ModelKeyFrameTimer m_VisualTimer;
    int32_t m_CurrentAnimation;
    V_MeshDataManager* m_pManager;
    V_MeshData* m_pMeshData;
    V_WeightData* m_pWeightData;
    uint8_t m_IsInitialized;
    uint8_t m_IsBlending;
    uint32_t m_BlendAnimation;
    float m_BlendTime;
    float m_BlendTimeLeft;
    float m_BlendDuration;
    float m_BlendFactor;
    V_ModelKeyFrameTimer m_BlendTimer;
    uint32_t* m_pDiffuseColors;
    uint32_t* m_pSpecularColors;
    float* m_pTextureCoordinates[V_TEXTURE_COORDINATE_SET_TOTAL];
    uint8_t m_IsTextureCoordinateSetOverridden[V_TEXTURE_COORDINATE_SET_TOTAL];
    uint8_t m_IsTextureCoordinateSetDirty[V_TEXTURE_COORDINATE_SET_TOTAL];
    uint8_t m_IsDiffuseOverridden;
    uint8_t m_IsSpecularOverridden;
    uint8_t m_AreBuffersUpdated;
    uint8_t m_AllowDeformation;
    uint8_t m_SkinNormals;
    int32_t m_JointIndex;
    V_Matrix m_Transform;
    const V_Skeleton* m_pDeformationSkeleton;
    HVVERTEXBUFFER m_hPositionBuffer;
    HVVERTEXBUFFER m_hNormalBuffer;
    HVVERTEXBUFFER m_hDiffuseBuffer;
    HVVERTEXBUFFER m_hSpecularBuffer;
    HVVERTEXBUFFER m_hTextureMappingBuffer[V_TEXTURE_COORDINATE_SET_TOTAL];
    float* m_pLockedPositions;
    float* m_pLockedNormals;
    uint32_t* m_pLockedDiffuse;
    uint32_t* m_pLockedSpecular;
    float* m_pLockedTextureCoordinates[V_TEXTURE_COORDINATE_SET_TOTAL];
    uint8_t m_HasIntermediatePositions;
    uint8_t m_HasIntermediateNormals;
    uint8_t m_HasIntermediateDiffuse;
    uint8_t m_HasIntermediateSpecular;
    uint8_t m_HasIntermediateTextureCoordinates[V_TEXTURE_COORDINATE_SET_TOTAL];

private:
    template <typename Get> bool InitWith(V_MeshDataManager* pManager, V_WeightData* pWeightData, Get get);
    // One kind of vertex value as vertex animation handles it, in 32-bit words: floats, or one packed colour.
    enum StreamKind : uint32_t
    {
        STREAM_VECTOR,
        STREAM_COLOR,
        STREAM_COORDINATES
    };
    struct Stream
    {
        uint32_t channel;
        StreamKind kind;
        // Words per pool entry, per vertex of a buffer or working array, and of an entry that reach a vertex.
        uint32_t poolStride;
        uint32_t vertexStride;
        uint32_t copyCount;
    };
    Stream GetStream(uint32_t channel) const;
    void* WorkingArray(const Stream& stream) const;
    const void* FirstPool(uint32_t channel, uint32_t animation) const;
    uint32_t AnimatedCount(uint32_t channel) const;
    uint8_t& IntermediateFlag(uint32_t channel);
    bool HasCurrentAnimation() const;
    bool IsAnimating(uint32_t channel, uint32_t animation) const;
    bool NeedsBlend(uint32_t channel) const;
    void FillStream(const Stream& stream, void* pTarget);
    void BlendStream(const Stream& stream, void* pTarget);
    // The previous animation's value of each leading entry for a blend; the entries it has, at most count.
    uint32_t GetBlendSource(uint32_t channel, uint32_t count, const void*& pPool1, const void*& pPool2, float& t) const;
    const V_VertexHelper* GetVertexHelper() const;
    HVVERTEXBUFFER CreateStreamBuffer(DWORD fvf, uint32_t stride, const char16_t* expression);
    void* Lock(HVVERTEXBUFFER hBuffer, const char16_t* expression);
    void Unlock(HVVERTEXBUFFER hBuffer, void*& pLocked);
    void DeformBuffers();
    // Every dirty overridden coordinate set into its buffer.
    void UploadDirtyTextureCoordinates();
};
