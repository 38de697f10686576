#pragma once
// A model instance's handle on the shared skinning weights of one mesh: one counted reference, taken from the
// weight data manager and given back on reset or destruction. Copies share the data and count once more.

#include <cstdint>

class V_PathName;
class V_WeightData;
class V_WeightDataManager;
template <typename E> struct V_ListNode;
struct V_ArkNode;

class V_Weight
{
public:
    V_Weight() = default;
    V_Weight(const V_Weight& other) { *this = other; }
    V_Weight& operator=(const V_Weight& other);
    ~V_Weight() { Release(); }

    // Gives the reference back; the fields stay as they are.
    void Release();
    void Reset();
    bool LoadFromFile(const V_PathName& path, V_WeightDataManager* pManager);
    bool LoadFromArchive(uint32_t resourceID, V_WeightDataManager* pManager, V_ListNode<V_ArkNode*>* hArchive);

    bool IsLoaded() const { return m_IsLoaded != 0; }
    V_WeightData* GetWeightData() const { return m_pWeightData; }

    uint8_t m_IsLoaded = 0;
    V_WeightDataManager* m_pManager = nullptr;
    V_WeightData* m_pWeightData = nullptr;

private:
    template <typename Get> bool LoadWith(V_WeightDataManager* pManager, Get get);
};
