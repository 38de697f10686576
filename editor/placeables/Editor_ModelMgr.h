#pragma once
// The editor's model manager: the engine model manager the editor objects create their models in, with the
// table of the game's models (row ID and file of every row of "Models"). The 3D view initialises it once the
// rasterizer runs; the document frees its table when a level closes and shuts it down when it goes.

#include "V_Effects/V_EffectModels.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/math/V_Random.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_Model;

// One row of the "Models" table.
struct Editor_ModelInfo
{
    uint32_t m_ID = 0xFFFFFFFFu;
    V_String m_FileName;
    // Owned; deleted with the table.
    V_Model* m_pModel = nullptr;
};

class Editor_ModelMgr : public V_ModelManager
{
public:
    Editor_ModelMgr() = default;
    ~Editor_ModelMgr();

    // Starts this manager and the process-wide one of the effects' models, and reads the table; true even when
    // the table cannot be read (after its assertion).
    bool Initialize();
    // Deletes the table and its models, and shuts this manager down.
    void FreeModelInfo();
    // FreeModelInfo, then every shared model, skeleton, mesh and weight data goes whatever holds it.
    void Shutdown();

    uint32_t GetNumModelInfos() const { return m_NumModelInfos; }
    Editor_ModelInfo* GetModelInfo(uint32_t index) const
    {
        return index < m_NumModelInfos ? &m_pModelInfo[index] : nullptr;
    }

    // The models that model particles show, with their own manager: built on first use, started and installed in
    // the effect model pool with the editor's manager, and stopped by ShutdownEffectModels.
    static V_EffectModels& GetEffectModels();
    static V_ModelManager& GetEffectModelManager();
    static void ShutdownEffectModels();

private:
    void ReadModelTable();

    Editor_ModelInfo* m_pModelInfo = nullptr;
    uint32_t m_NumModelInfos = 0;
    // The editor's own generator, which its models pick animation variants with.
    V_Random m_Random;
};

// The editor's record of one model type: the resource of each of its ten parts.
class Editor_ModelData
{
public:
    static constexpr uint32_t kNumResourceKinds = 10;

    // Kinds 1 to 10; -1 (after the assertion) for any other kind and for a kind without a resource.
    uint32_t GetResourceID(uint32_t kind) const;
    void SetResourceID(uint32_t kind, uint32_t resourceID);

private:
    uint32_t m_ResourceIDs[kNumResourceKinds] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
