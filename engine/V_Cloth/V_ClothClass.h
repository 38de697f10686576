#pragma once
// One simulated cloth: a rectangular grid of point masses joined by damped springs, integrated in sub-steps by the
// cloth manager. Nodes are stored row by row (storage index r * C + c); their vertex numbers count column by
// column (c * R + r), the order of the vertex buffers and the index strip.

#include "V_Effects/V_UVAnimation.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_RigidBody/V_RigidBody.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

enum V_SPRING_TYPE : uint32_t
{
    V_SPRING_TYPE_FIRST = 0,
    V_SPRING_TYPE_STRUCTURAL = 0,
    V_SPRING_TYPE_SHEAR = 1,
    V_SPRING_TYPE_BEND = 2,
    V_SPRING_TYPE_OTHER = 3,
    V_SPRING_TYPE_LAST = 3,
};

inline constexpr uint32_t V_SPRING_LOD_FIRST = 0;
inline constexpr uint32_t V_SPRING_LOD_LAST = 4;
inline constexpr uint32_t V_CLOTH_TEXTURE_SET_TOTAL = 8;
inline constexpr uint32_t V_CLOTH_NO_UV_ANIMATION = 0xFFFFFFFFu;
// Index strips and vertex buffers hold front and back vertices in 16 bits.
inline constexpr uint32_t V_CLOTH_MAX_NODES = 32768;

struct V_ClothNodePhysics
{
    V_Vector m_Position;
    V_Vector m_Velocity;
    V_Vector m_Force;
    float m_Mass = 1.0f;
};

struct V_ClothNode
{
    V_Vector m_Normal;
    V_ClothNodePhysics* m_pPhysics = nullptr;
    uint16_t m_Index = 0;
    uint8_t m_IsActive = 0;
    V_Color m_Color{0xFFFFFFFFu};
    V_ClothNode* m_pLeft = nullptr;
    V_ClothNode* m_pRight = nullptr;
    V_ClothNode* m_pUp = nullptr;
    V_ClothNode* m_pDown = nullptr;
};

struct V_ClothSpring
{
    uint32_t m_Type = V_SPRING_TYPE_STRUCTURAL;
    V_ClothNode* m_pNode1 = nullptr;
    V_ClothNode* m_pNode2 = nullptr;
    float m_RestLength = 0.0f;
    float m_Stiffness = 0.0f;
    float m_Damping = 0.0f;
    uint8_t m_IsOn = 1;
};

// The simulation settings; the cloth file keeps them as a block.
struct V_ClothProperties
{
    uint8_t m_SelfCollision = 0;
    uint8_t m_RigidBodyCollision = 1;
    uint8_t m_UseGlobalWind = 1;
    uint8_t m_UseLocalWind = 0;
    V_Vector m_LocalWind;
    // Carried by files only.
    V_Vector m_UnusedVector;
    uint8_t m_UnusedFlag = 0;
    float m_UnusedValue = 0.0f;
    V_Vector m_Gravity{0.0f, 0.0f, -0.2f};
    float m_Drag = 0.02f;
    uint8_t m_WindEnabled = 1;
    float m_WindFactor = 1.0f;
    float m_DefaultNodeDistance = 1.0f;
    uint16_t m_ClothColumns = 9;
    uint16_t m_ClothRows = 9;
    uint16_t m_ConstraintIterations = 1;
    float m_MaxStretch = 1.1f;
    uint16_t m_MaxStepTime = 100;
};

struct V_ClothCreationProperties
{
    V_Vector m_Origin;
    uint16_t m_ClothColumns = 9;
    uint16_t m_ClothRows = 9;
    float m_DefaultNodeDistance = 1.0f;
    // 0: flat in x and y, facing +z; 1: in y and z, facing +x; 2: in x and z, facing +y.
    uint32_t m_Orientation = 0;
    float m_StructuralStiffness = 1.0f;
    float m_StructuralDamping = 0.0f;
    float m_ShearStiffness = 1.0f;
    float m_ShearDamping = 0.0f;
    float m_BendStiffness = 1.0f;
    float m_BendDamping = 0.0f;
    float m_NodeMass = 1.0f;
};

// A pinned node: its vertex number and a value the model system keeps with it.
struct V_ClothAttachmentPair
{
    uint32_t m_VertexNumber = 0;
    uint32_t m_Value = 0;
    bool operator<(const V_ClothAttachmentPair& other) const { return m_VertexNumber < other.m_VertexNumber; }
};

class V_MeshDrawer;

class V_ClothClass
{
public:
    V_ClothClass();
    ~V_ClothClass();
    V_ClothClass(const V_ClothClass&) = delete;
    V_ClothClass& operator=(const V_ClothClass&) = delete;

    // Without a mesh drawer the cloth is simulated but has no buffers, material or texture stages to draw with.
    bool Create(const V_ClothCreationProperties& creationProperties, V_MeshDrawer* pMeshDrawer = nullptr,
                V_ArkHandle hMaterialArchive = nullptr);
    void Destroy();
    bool IsCreated() const { return m_IsCreated != 0; }

    // The cloth file: versions 100 to 104 are read, 104 written. A file that fails leaves the cloth destroyed.
    bool LoadFromArchive(const char16_t* entryName, V_ArkHandle hArchive, V_ArkHandle hMaterialArchive = nullptr,
                         V_MeshDrawer* pMeshDrawer = nullptr);
    // The archive's entry of that index (a cloth resource identifier).
    bool LoadFromArchive(uint32_t resourceID, V_ArkHandle hArchive, V_ArkHandle hMaterialArchive = nullptr,
                         V_MeshDrawer* pMeshDrawer = nullptr);
    bool LoadFromFile(const char16_t* path, V_ArkHandle hMaterialArchive = nullptr, V_MeshDrawer* pMeshDrawer = nullptr);
    bool Load(V_File& file);
    bool SaveToFile(const char16_t* path) const;
    bool Save(V_File& file) const;

    void AddAttachment(uint32_t vertexNumber, uint32_t value);
    void RemoveAttachment(uint32_t vertexNumber);
    bool FindAttachment(uint32_t vertexNumber, uint32_t& value) const;
    // The attached node (null past the end) and the pair's position in the list, in the order they were added.
    V_ClothNode* GetFirstAttachment(V_CopyList<V_ClothAttachmentPair>::Node*& hPosition);
    V_ClothNode* GetNextAttachment(V_CopyList<V_ClothAttachmentPair>::Node*& hPosition);
    V_CopyList<V_ClothAttachmentPair>& GetAttachments() { return m_Attachments; }

    void AddRigidBody(V_RigidBody* pRigidBody);
    void ClearRigidBodies() { m_RigidBodies.RemoveAll(); }
    V_RigidBody* GetFirstRigidBody() { return m_RigidBodies.GetFirst(); }
    V_RigidBody* GetNextRigidBody() { return m_RigidBodies.GetNext(); }
    V_PointerList<V_RigidBody>& GetRigidBodies() { return m_RigidBodies; }

    V_ClothNode* GetNodes(uint32_t& count);
    V_ClothNodePhysics* GetNodesPhysics(uint32_t& count);
    V_ClothSpring* GetSprings(uint32_t& count);
    V_ClothNode* GetNode(uint32_t index);
    uint32_t GetNodeStorageIndex(uint32_t vertexNumber) const;
    uint32_t GetNumClothNodes() const { return m_NumClothNodes; }
    uint32_t GetNumSprings() const { return m_NumSprings; }

    void SaveInitialState();
    void RestoreInitialState();
    void TransformNodes(const V_Matrix& matrix);
    // Rest lengths follow the scale; the nodes stay where they are.
    void SetScale(float scale);
    float GetScale() const { return m_Scale; }

    void ComputeForces(uint32_t springLOD, const V_Vector& wind);
    void AccumulateExternalForces(const V_Vector& wind);
    void ApplySpringForces(uint32_t springLOD);
    void ApplySelfCollision();
    // The largest correction of the last pass.
    float SatisfyStretchConstraints(uint32_t maximumPasses);
    void ComputeNormals();
    void UpdateBoundingBox(bool force);
    const V_BBox& GetBoundingBox() const { return m_BoundingBox; }

    // The triangle strip over both sides; the index count is 2 * ((R - 1) C - 6 + 2 (C + R) + (C - 1) R).
    static uint32_t GetIndexCount(uint32_t columns, uint32_t rows);
    bool FillIndexStrip(uint16_t* pIndices, uint32_t count) const;
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetPrimitiveCount() const { return m_NumIndices >= 2 ? m_NumIndices - 2 : 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }

    // Drawing: both sides of the grid (vertex v the front of node v, N + v its back) through the mesh drawer.
    bool CreateVertexBuffers();
    void DestroyBuffers();
    void Draw();
    void FillPositionsAndNormals();
    void FillTextureCoordinates();
    void FillTextureSet(uint32_t set, float left, float top, float right, float bottom);
    void SetupMaterial(bool copyColors);
    void SetUVAnimation(uint32_t stage, uint32_t resourceID);
    // 0xFFFFFFFF keeps the material's defaults with the oldest files' render settings.
    bool SetMaterial(uint32_t resourceID);
    void UpdateMaterialColors();
    void DrawBoundingBox();
    void RefreshIndices() { m_IsIndexRefreshNeeded = 1; }
    HVMATERIAL GetMaterial() const { return m_hMaterial; }
    HVVERTEXBUFFER GetPositionBuffer() const { return m_hPositionBuffer; }
    HVVERTEXBUFFER GetTextureMappingBuffer(uint32_t set) const
    {
        return set < V_CLOTH_TEXTURE_SET_TOTAL ? m_hTextureMappingBuffer[set] : V_INVALID_HANDLE;
    }
    uint32_t GetTextureSetCount() const { return m_TextureSetCount; }

    void SetColor(const V_ColorFloat& color, DWORD source);
    void SetAmbient(const V_ColorFloat& color, DWORD source);
    void SetSpecular(const V_ColorFloat& color, DWORD source);
    void SetEmissive(const V_ColorFloat& color, DWORD source);
    void SetAlpha(float alpha);
    void SetOpacity(float opacity);
    void SetDiffuseSource(DWORD source);
    void SetAmbientSource(DWORD source);
    void SetSpecularSource(DWORD source);
    void SetEmissiveSource(DWORD source);
    void SetRecordColor(const V_Color& color) { SetTint(m_RecordColor, color); }
    void SetDiffuseTint(const V_Color& color) { SetTint(m_DiffuseTint, color); }
    void SetAmbientTint(const V_Color& color) { SetTint(m_AmbientTint, color); }
    void SetSpecularTint(const V_Color& color) { SetTint(m_SpecularTint, color); }
    void SetEmissiveTint(const V_Color& color) { SetTint(m_EmissiveTint, color); }
    void SetExtraColor(const V_Color& color) { SetTint(m_ExtraColor, color); }
    void SetAmbientScale(float scale);
    void SetPower(float power);
    void SetAmbientAlpha(float alpha);
    void SetSpecularAlpha(float alpha);
    void SetEmissiveAlpha(float alpha);
    const V_Color& GetRecordColor() const { return m_RecordColor; }
    const V_Color& GetDiffuseTint() const { return m_DiffuseTint; }
    const V_Color& GetAmbientTint() const { return m_AmbientTint; }
    const V_Color& GetSpecularTint() const { return m_SpecularTint; }
    const V_Color& GetEmissiveTint() const { return m_EmissiveTint; }
    const V_Color& GetExtraColor() const { return m_ExtraColor; }
    float GetAmbientScale() const { return m_AmbientScale; }
    // The depth the mesh drawer sorts the cloth's record by, as a model's draw factor.
    void SetDrawFactor(float drawFactor) { m_DrawFactor = drawFactor; }
    float GetDrawFactor() const { return m_DrawFactor; }

    uint32_t GetUVAnimationID(uint32_t stage) const { return stage < V_CLOTH_TEXTURE_SET_TOTAL ? m_UVIDs[stage] : 0; }
    uint32_t GetMaterialResourceID() const { return m_MaterialResourceID; }
    uint32_t GetClothID() const { return m_ClothID; }
    uint32_t GetClothTime() const { return m_ClothTime; }
    void AddClothTime(uint32_t milliseconds) { m_ClothTime += milliseconds; }
    uint32_t m_LastModelUpdateTime = 0;
    // A model's cloth attachment is stepped by its model's updates, after its pins and colliders are placed; the
    // manager's own step leaves it alone so that it is not stepped twice a frame.
    uint8_t m_IsSteppedByModel = 0;
    // A model's cloth just made or reset lies where its file has it, round the world's origin: the first pinning
    // carries it whole onto its pins.
    uint8_t m_AwaitsPinning = 0;

    V_ClothProperties m_Properties;

private:
    bool CreateNodes(const V_ClothCreationProperties& creationProperties);
    bool CreateSprings(const V_ClothCreationProperties& creationProperties);
    void LinkNeighbours();
    void FreeArrays();
    bool Finish();
    bool IsSpringActive(const V_ClothSpring& spring, uint32_t springLOD) const;

    void SetTint(V_Color& tint, const V_Color& color)
    {
        tint = color;
        m_IsMaterialRefreshNeeded = 1;
    }
    V_Material* GetMaterialObject();
    bool CreateMaterial();
    bool FinishDrawing(bool copyColors);
    void ReleaseUVAnimations();

    bool ReadProperties100(V_File& file);
    bool ReadProperties104(V_File& file);
    bool WriteProperties104(V_File& file) const;
    bool ReadIndexInfo(V_File& file);
    bool ReadNodes(V_File& file, uint32_t version);
    bool ReadSprings(V_File& file, uint32_t version);
    bool ReadAttachments(V_File& file, uint32_t version);
    // Load from an open file, then the drawing with the material archive and the drawer.
    bool LoadOpened(V_File& file, V_ArkHandle hMaterialArchive, V_MeshDrawer* pMeshDrawer);

    uint8_t m_IsCreated = 0;
    V_ClothNode* m_pClothNodes = nullptr;
    V_ClothNodePhysics* m_pClothNodesPhysics = nullptr;
    V_ClothNodePhysics* m_pClothNodesPhysicsInitialState = nullptr;
    V_ClothSpring* m_pSprings = nullptr;
    uint32_t m_NumClothNodes = 0xFFFFFFFFu;
    uint32_t m_NumSprings = 0xFFFFFFFFu;
    V_CopyList<V_ClothAttachmentPair> m_Attachments;
    V_PointerList<V_RigidBody> m_RigidBodies;
    V_BBox m_BoundingBox;
    float m_Scale = 1.0f;
    uint32_t m_ClothTime = 0;
    uint32_t m_ClothID = 0;
    uint32_t m_NumIndices = 0;
    uint32_t m_VertexCount = 0;
    uint8_t m_IsIndexRefreshNeeded = 0;
    uint32_t m_UVIDs[V_CLOTH_TEXTURE_SET_TOTAL];
    uint32_t m_MaterialResourceID = 0;
    uint32_t m_Version = 0;

    HVVERTEXBUFFER m_hTextureMappingBuffer[V_CLOTH_TEXTURE_SET_TOTAL] = {};
    HVVERTEXBUFFER m_hDiffuseBuffer = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hSpecularBuffer = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hNormalBuffer = V_INVALID_HANDLE;
    HVVERTEXBUFFER m_hPositionBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
    V_ArkHandle m_hMaterialArchiveHandle = nullptr;
    uint8_t m_IsMaterialRefreshNeeded = 0;
    V_MeshDrawer* m_pMeshDrawer = nullptr;
    V_ColorFloat m_BaseDiffuse;
    V_ColorFloat m_BaseAmbient;
    V_ColorFloat m_BaseSpecular;
    V_ColorFloat m_BaseEmissive;
    float m_BasePower = 0.0f;
    V_Color m_RecordColor{0xFFFFFFFFu};
    V_Color m_DiffuseTint{0xFFFFFFFFu};
    V_Color m_AmbientTint{0xFFFFFFFFu};
    V_Color m_SpecularTint{0xFFFFFFFFu};
    V_Color m_EmissiveTint{0xFFFFFFFFu};
    V_Color m_ExtraColor{0xFFFFFFFFu};
    float m_AmbientScale = 1.0f;
    float m_DrawFactor = 0.0f;
    V_UVAnimation m_UVA[V_CLOTH_TEXTURE_SET_TOTAL];
    // The references the stages hold on their definitions.
    V_UVAnimationDataHandle m_hUVAData[V_CLOTH_TEXTURE_SET_TOTAL] = {};
    uint32_t m_TextureSetCount = 0;
    HVMATERIAL m_hMaterial = V_INVALID_HANDLE;
};
