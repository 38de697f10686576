#pragma once
// A meta-material's levels of detail: each holds alternative methods, each method the passes that draw the look on
// some hardware. Neither ever loses its last element.

#include "V_Rasterizer/materials/V_MetaMaterialPass.h"

#include <cstdint>

class V_MetaMaterialMethod
{
public:
    // A new method: one new pass.
    V_MetaMaterialMethod();
    ~V_MetaMaterialMethod();
    V_MetaMaterialMethod(const V_MetaMaterialMethod& other);
    V_MetaMaterialMethod& operator=(const V_MetaMaterialMethod& other);

    int32_t AddPass();
    // Refused (false) out of range or for the only pass.
    bool RemovePass(uint32_t index);
    V_MetaMaterialPass* GetPass(uint32_t index) const { return index < m_NumPasses ? &m_pPasses[index] : nullptr; }
    uint32_t GetNumPasses() const { return m_NumPasses; }
    // The most stages and the highest used sampler over the passes.
    uint32_t GetMaxStageCount() const;
    uint32_t GetHighestUsedSampler() const;
    // Frees every pass; the method then has none.
    void FreePasses();
    // For the file reader: this many new passes, to be filled.
    void SetNumPasses(uint32_t count);

private:
    V_MetaMaterialPass* m_pPasses = nullptr;
    uint32_t m_NumPasses = 0;
};

class V_MetaMaterialLOD
{
public:
    // A new level of detail: one new method.
    V_MetaMaterialLOD();
    ~V_MetaMaterialLOD();
    V_MetaMaterialLOD(const V_MetaMaterialLOD& other);
    V_MetaMaterialLOD& operator=(const V_MetaMaterialLOD& other);

    int32_t AddMethod();
    bool RemoveMethod(uint32_t index);
    V_MetaMaterialMethod* GetMethod(uint32_t index) const
    {
        return index < m_NumMethods ? &m_pMethods[index] : nullptr;
    }
    uint32_t GetNumMethods() const { return m_NumMethods; }
    void SetNumMethods(uint32_t count);

private:
    V_MetaMaterialMethod* m_pMethods = nullptr;
    uint32_t m_NumMethods = 0;
};

// Removes element index of an array by building the array without it; nothing out of range, or when it would leave
// fewer than minimum elements.
template <typename T>
bool V_MetaMaterialRemoveAt(T*& pArray, uint32_t& count, uint32_t index, uint32_t minimum, const char16_t* sourceFile,
                            int32_t line)
{
    if (index >= count || count <= minimum)
        return false;
    T* pNew = count > 1 ? V_NewArray<T>(count - 1, sourceFile, line) : nullptr;
    std::copy(pArray, pArray + index, pNew);
    std::copy(pArray + index + 1, pArray + count, pNew + index);
    V_FreeArray(pArray);
    pArray = pNew;
    --count;
    return true;
}
