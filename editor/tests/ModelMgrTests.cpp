/*
 * Tests the editor's model manager against the sample database: its records must match the rows of
 * the Models table and the document's own model data, and must be freed and rebuilt cleanly. The
 * fixture brings up the document first and the rasterizer second, and takes them down in reverse.
 * The last test needs neither and checks resource IDs on a bare record.
 */
#include "MedDocTestFixture.h"

#include "editor/placeables/Editor_ModelMgr.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

using namespace MedTest;

namespace
{
// The document's database and archives, with the rasterizer started as the 3D view starts it.
class EditorModelManager : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        Doc();
        // Cleared before Init so that it cannot pick up a desktop display from the environment;
        // the change lasts for the rest of the process.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
    }

    void TearDown() override
    {
        // m_Manager is a member and outlives this body, and the effect manager is shared between
        // tests, so both are emptied by hand while the rasterizer still runs.
        m_Manager.Shutdown();
        Editor_ModelMgr::GetEffectModelManager().Reset();
        V_Rasterizer::Kill();
        DocumentFixture::TearDown();
    }

    Editor_ModelMgr m_Manager;
};
} // namespace

TEST_F(EditorModelManager, RecordsFollowTheModelsRowsWithTheirIDsAndFiles)
{
    ASSERT_TRUE(m_Manager.Initialize());
    const uint32_t table = V_ToolResource::GetTableIndex(V_String(u"Models"));
    ASSERT_NE(table, V_MAX_ULONG);
    const uint32_t rows = V_ToolResource::GetNumRows(table);
    ASSERT_GT(rows, 1u);
    ASSERT_EQ(m_Manager.GetNumModelInfos(), rows);
    for (uint32_t row = 0; row < rows; ++row)
    {
        const Editor_ModelInfo* pInfo = m_Manager.GetModelInfo(row);
        ASSERT_NE(pInfo, nullptr);
        uint32_t id = V_MAX_ULONG;
        ASSERT_TRUE(V_ToolResource::GetRowEnumValue(table, row, id));
        EXPECT_EQ(pInfo->m_ID, id) << row;
        // Records are looked up by row but the document's array by ID, so the ID is bounded before
        // it is used as an index.
        ASSERT_LT(id, Doc().m_NumEditorModelDatas);
        EXPECT_EQ(Text(pInfo->m_FileName), Text(Doc().m_pEditorModelData[id].m_FileName)) << row;
        EXPECT_EQ(pInfo->m_pModel, nullptr);
    }
    EXPECT_EQ(m_Manager.GetArchive(V_MODEL_ARCHIVE_MESHES), g_hMeshesArchive);
    EXPECT_EQ(Editor_ModelMgr::GetEffectModelManager().GetArchive(V_MODEL_ARCHIVE_MODELS), g_hModelsArchive);
    EXPECT_EQ(Editor_ModelMgr::GetEffectModelManager().GetArchive(7), nullptr);
}

TEST_F(EditorModelManager, InitializingAgainFreesTheRecordsAndTheirModels)
{
    ASSERT_TRUE(m_Manager.Initialize());
    const uint32_t records = m_Manager.GetNumModelInfos();
    // A model a record holds goes with the records (the leak check would report it otherwise).
    m_Manager.GetModelInfo(0)->m_pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(m_Manager.Initialize());
    EXPECT_EQ(m_Manager.GetNumModelInfos(), records);
    // A null model shows that the record was rebuilt, not kept.
    EXPECT_EQ(m_Manager.GetModelInfo(0)->m_pModel, nullptr);
    m_Manager.GetModelInfo(1)->m_pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    m_Manager.FreeModelInfo();
    EXPECT_EQ(m_Manager.GetNumModelInfos(), 0u);
    EXPECT_EQ(m_Manager.GetModelInfo(0), nullptr);
    EXPECT_EQ(m_Manager.GetArchive(V_MODEL_ARCHIVE_MODELS), nullptr);
}

TEST(Editor_ModelData, ResourceIDsOfKindsOneToTen)
{
    Editor_ModelData data;
    data.SetResourceID(3, 41);
    data.SetResourceID(10, 7);
    EXPECT_EQ(data.GetResourceID(3), 41u);
    EXPECT_EQ(data.GetResourceID(10), 7u);
    // 0 and 11 lie outside the range; 1 is inside it but was never set. Each asserts and yields
    // V_MAX_ULONG.
    for (uint32_t kind : {0u, 11u, 1u})
    {
        VorneTest::ExpectAssertion(u"resourceID != V_MAX_ULONG");
        EXPECT_EQ(data.GetResourceID(kind), V_MAX_ULONG) << kind;
    }
}
