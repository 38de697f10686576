#pragma once
// The context model instances are built in. Beside it, process-wide state every model definition and instance
// reads: the animation lookup table, which maps a model class and an animation state of the game database to a row
// of that class's lookup table, and the level order lists that send a missing level of detail to an earlier one.

#include <cstdint>

inline constexpr uint16_t V_ANIMATION_LOOKUP_NONE = 0xFFFF;

class V_ModelManager
{
public:
    // Built from the game database's "ModelClasses", "AnimationStates" and the classes' lookup tables.
    static bool LoadAnimationLookupTable();
    // classCount rows of stateCount entries, all none; false (and no table) when it would be too large to hold.
    static bool CreateAnimationLookupTable(uint32_t classCount, uint32_t stateCount);
    static const uint16_t* GetAnimationLookupRow(uint32_t modelClass);
    // V_ANIMATION_LOOKUP_NONE when the class or the state lies outside the table.
    static uint16_t GetAnimationLookup(uint32_t modelClass, uint32_t animationState)
    {
        if (modelClass >= s_AnimationLookupClassCount || animationState >= s_AnimationLookupStateCount)
            return V_ANIMATION_LOOKUP_NONE;
        return s_pAnimationLookupTable[static_cast<uint64_t>(modelClass) * s_AnimationLookupStateCount +
                                       animationState];
    }
    static uint32_t GetAnimationLookupClassCount() { return s_AnimationLookupClassCount; }
    static uint32_t GetAnimationLookupStateCount() { return s_AnimationLookupStateCount; }
    static void ClearAnimationLookupTable();
    static void FreeAnimationLookupTable();

    // Each setter keeps its own copy of the values.
    static void SetOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetTextureOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetMaterialOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetMeshOrderList(const uint32_t* pLevels, uint32_t count);
    static const uint32_t* GetTextureOrderList(uint32_t& count);
    static const uint32_t* GetMaterialOrderList(uint32_t& count);
    static const uint32_t* GetMeshOrderList(uint32_t& count);

private:
    struct OrderList
    {
        uint32_t* m_pLevels = nullptr;
        uint32_t m_Count = 0;
    };
    static void SetList(OrderList& list, const uint32_t* pLevels, uint32_t count);

    static uint16_t* s_pAnimationLookupTable;
    static uint32_t s_AnimationLookupClassCount;
    static uint32_t s_AnimationLookupStateCount;
    static OrderList s_OrderList;
    static OrderList s_TextureOrderList;
    static OrderList s_MaterialOrderList;
    static OrderList s_MeshOrderList;
};
