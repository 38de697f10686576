#pragma once
// Writes model data files ("0VMD") in every layout the engine reads, the older ones included (the engine itself
// writes only 6.0), from the engine's own element records: tests, fuzz seeds and sample data build definitions
// with it.

#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_EventMarker.h"
#include "v_modelsystem/data/V_JointProperties.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelIndexGroup.h"
#include "v_modelsystem/data/V_ModelRigidBodyData.h"
#include "v_modelsystem/data/V_ToolScriptEvent.h"

#include <cstdint>
#include <string>
#include <vector>

struct ModelDataFileWriter
{
    float version = 6.0f;
    uint32_t modelClass = 0xFFFFFFFFu;
    bool usesIDs = false;
    bool headerFlag = false;
    std::vector<uint32_t> skeletonIDs;
    std::vector<std::u16string> skeletonNames;
    std::vector<V_JointGroup> jointGroups;
    std::vector<V_JointProperties> jointProperties;
    std::vector<V_MeshResource> meshes;
    std::vector<V_MaterialResource> materials;
    std::vector<V_TextureResource> textures;
    std::vector<V_DecalResource> decals;
    std::vector<V_AnimationState> states;
    std::vector<uint32_t> lookupTable;
    std::vector<V_ModelAttachment> models;
    std::vector<V_EffectAttachment> effects;
    std::vector<V_ClothAttachment> cloths;
    V_BBoxLayerSet boxes;
    std::vector<V_ModelRigidBodyData> rigidBodies;
    std::vector<V_ModelRigidBodyGroup> rigidBodyGroups;
    std::vector<V_EventMarker> markers;
    std::vector<V_ToolScriptEvent> scripts;
    std::vector<uint8_t> compiledScripts;
    // Render settings, written where the version has them.
    std::vector<uint8_t> meshVisible;
    uint32_t materialIndex = 0xFFFFFFFFu;
    std::vector<uint32_t> samplerTextures = std::vector<uint32_t>(16, 0xFFFFFFFFu);
    uint32_t reservedIndex = 0xFFFFFFFFu;
    std::vector<uint32_t> coordinateSets = std::vector<uint32_t>(16, 0);
    bool lodOnDemand[3] = {true, true, true};
    bool shaderUsesID = true;
    uint32_t shaderID = 0xFFFFFFFFu;
    std::u16string shaderName;

    std::vector<uint8_t> Build() const;
};
