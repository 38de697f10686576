#pragma once
// The flag of the tests of cloth on models: five by five nodes a quarter apart, in x and z from the origin; vertex
// numbers count column by column, so vertex 4, the top of the first column, is the one it is pinned by. A model hangs
// it on its joint group 0.

#include "V_Cloth/V_ClothManager.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_ClothAttachment.h"

#include "V_Standard/files/V_PathName.h"

#include <cstdint>

namespace ClothTest
{
inline constexpr uint16_t kFlagSide = 5;
inline constexpr uint32_t kFlagTop = 4;

// The flag written to the path, through the running cloth manager; false when it cannot be made or written.
inline bool SaveFlag(const char16_t* path)
{
    V_ClothCreationProperties properties;
    properties.m_ClothColumns = kFlagSide;
    properties.m_ClothRows = kFlagSide;
    properties.m_DefaultNodeDistance = 0.25f;
    properties.m_Orientation = 2;
    properties.m_StructuralStiffness = 20.0f;
    V_ClothClass* pFlag = V_ClothManager::CreateCloth(properties);
    if (pFlag == nullptr)
        return false;
    pFlag->AddAttachment(kFlagTop, 0);
    const bool saved = pFlag->SaveToFile(path);
    V_ClothManager::DestroyCloth(pFlag);
    return saved;
}

// A model's record of the flag file, on joint group 0, shown or not while no variant says.
inline V_ClothAttachment FlagOnJointGroup(const char16_t* fileName, bool shownByDefault)
{
    V_ClothAttachment flag;
    flag.Init(1, false);
    flag.SetFileName(V_PathName(fileName));
    flag.m_LODBits.SetBit(0, true);
    flag.m_ParentLinkType = V_MODEL_LINK_TYPE_JOINT_GROUP;
    flag.m_ParentLinkIndex = 0;
    flag.m_IsEnabledByDefault = shownByDefault;
    return flag;
}
} // namespace ClothTest
