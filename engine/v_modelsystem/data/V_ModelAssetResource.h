#pragma once
// The asset tables of a model definition: per level of detail the index of the asset it loads, the assets named by
// archive resource identifier or by file name. Derived tables add weights per mesh, used texture stages, or only
// their own record version.

#include "V_Standard/files/V_PathName.h"

#include <cstdint>

class V_File;

// Maps an asset's file name to its resource identifier; V_MAX_ULONG when the name is not known.
using V_AssetNameToIDFunction = uint32_t (*)(const V_PathName& name, void* pContext);

class V_ModelAssetResource
{
public:
    V_ModelAssetResource() = default;
    V_ModelAssetResource(const V_ModelAssetResource& other) { *this = other; }
    V_ModelAssetResource& operator=(const V_ModelAssetResource& other);
    ~V_ModelAssetResource() { Free(); }

    void Init(bool usesIDs);
    void Init(bool usesIDs, uint32_t LODCount);
    // Forgets the tables without freeing them (for a caller that has taken them).
    void Reset(bool usesIDs);

    bool IsUsingIDs() const { return m_IsUsingIDs; }
    uint32_t GetLODCount() const { return m_LODCount; }
    uint32_t GetAssetCount() const { return m_AssetCount; }

    void SetLODCount(uint32_t count);
    void SetLODEntry(uint32_t LODIndex, uint32_t assetIndex);
    uint32_t GetLODEntry(uint32_t LODIndex) const;

    bool SetResourceID(uint32_t assetIndex, uint32_t resourceID);
    uint32_t GetResourceID(uint32_t assetIndex) const;
    bool SetAssetFileName(uint32_t assetIndex, const V_PathName& name);
    void GetAssetFileName(uint32_t assetIndex, V_PathName& name) const;
    uint32_t GetLODResourceID(uint32_t LODIndex) const;
    void GetLODFileName(uint32_t LODIndex, V_PathName& name) const;
    uint32_t FindResourceID(uint32_t resourceID) const;
    uint32_t FindAssetFileName(const V_PathName& name) const;

    // Adding the other kind of name first empties the table (levels and assets).
    bool AddResourceID(uint32_t resourceID);
    bool AddAssetFileName(const V_PathName& name);
    bool RemoveAsset(uint32_t assetIndex);
    // Replaces every name by its identifier, or changes nothing when one cannot be converted.
    bool ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext);

    void SetFlags(uint64_t mask, bool on) { m_Flags = on ? (m_Flags | mask) : (m_Flags & ~mask); }
    bool HasFlags(uint64_t mask) const { return (m_Flags & mask) == mask; }
    static uint32_t GetFlagCount() { return 64; }

    // The record, version 102. Level entries must name an asset of the table or none.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

protected:
    void Free();
    // The identifiers the names map to, in a new array; null when one does not convert.
    static uint32_t* ConvertNames(const V_PathName* pNames, uint32_t count, V_AssetNameToIDFunction pFunction,
                                  void* pContext);
    static bool WriteNames(V_File& file, bool usesIDs, const uint32_t* pIDs, const V_PathName* pNames,
                           uint32_t count);
    static bool ReadNames(V_File& file, bool usesIDs, uint32_t*& pIDs, V_PathName*& pNames, uint32_t count);

    bool m_IsUsingIDs = true;
    uint32_t m_LODCount = 0;
    uint32_t* m_pLOD = nullptr;
    uint32_t m_AssetCount = 0;
    uint32_t* m_pResourceIDs = nullptr;
    V_PathName* m_pAssetFileNames = nullptr;
    uint64_t m_Flags = 0;
};

// A mesh table naming one weight asset beside every mesh (V_MAX_ULONG or an empty name: no weights).
class V_MeshResource : public V_ModelAssetResource
{
public:
    V_MeshResource() = default;
    V_MeshResource(const V_MeshResource& other) : V_ModelAssetResource() { *this = other; }
    V_MeshResource& operator=(const V_MeshResource& other);
    ~V_MeshResource() { FreeWeights(); }

    void Init(bool usesIDs);
    void Init(bool usesIDs, uint32_t LODCount);

    bool SetResourceID(uint32_t assetIndex, uint32_t meshID, uint32_t weightID);
    bool SetAssetFileName(uint32_t assetIndex, const V_PathName& meshName, const V_PathName& weightName);
    bool AddResourceID(uint32_t meshID, uint32_t weightID);
    bool AddAssetFileName(const V_PathName& meshName, const V_PathName& weightName);
    void SetWeightID(uint32_t assetIndex, uint32_t weightID);
    uint32_t GetWeightID(uint32_t assetIndex) const;
    void SetWeightFileName(uint32_t assetIndex, const V_PathName& name);
    void GetWeightFileName(uint32_t assetIndex, V_PathName& name) const;
    void ClearWeight(uint32_t assetIndex);
    bool HasWeight(uint32_t assetIndex) const;
    bool RemoveAsset(uint32_t assetIndex);
    bool ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext);

    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    void FreeWeights();
    // The weight array after the base table grew by one asset.
    void GrowWeights();

    uint32_t* m_pWeightIDs = nullptr;
    V_PathName* m_pWeightFileNames = nullptr;
};

// A texture table with a used flag for each of the 16 texture stages.
class V_TextureResource : public V_ModelAssetResource
{
public:
    V_TextureResource() = default;
    V_TextureResource(const V_TextureResource& other) : V_ModelAssetResource() { *this = other; }
    V_TextureResource& operator=(const V_TextureResource& other);
    ~V_TextureResource() { FreeStages(); }

    void Init(bool usesIDs, uint32_t LODCount);
    bool IsTextureStageUsed(uint32_t stage) const;
    void SetTextureStageUsed(uint32_t stage, bool used);
    uint32_t GetTextureStageCount() const { return m_TextureStageCount; }

    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    void FreeStages();
    void CreateStages();

    uint32_t m_TextureStageCount = 0;
    uint8_t* m_pTextureStageUsed = nullptr;
};

class V_MaterialResource : public V_ModelAssetResource
{
public:
    bool Write(V_File& file) const;
    bool Read(V_File& file);
};

class V_DecalResource : public V_ModelAssetResource
{
public:
    bool Write(V_File& file) const;
    bool Read(V_File& file);
};
