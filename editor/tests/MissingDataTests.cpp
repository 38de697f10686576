// A level that names what the game data lacks opens with one message listing it, and is drawn without it: no box
// per item, and none per frame.

#include "SampleLevelView.h"

#include "editor/document/MedMissingData.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/GrassManager.h"
#include "game/Level.h"

#include "ScriptedMessageBoxes.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class MissingData : public SampleLevelView
{
};

// Rows past every table of the sample data.
constexpr uint32_t kMissingUVAnimation = 999;
constexpr uint32_t kMissingEffectData = 99;
// The banner's row of the Models table: the sample tower, knight and keep show it.
constexpr uint32_t kBannerModelRow = 2;
} // namespace

TEST_F(MissingData, ALevelNamingWhatTheDataLacksOpensWithOneMessageAndDrawsWithoutIt)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    // The sample level saved again naming a grass animation and effect data the data set lacks.
    doc.m_LevelSystem.m_GrassSettings[V_TERRAIN_LAYER_TOP].m_UVAnimationID = kMissingUVAnimation;
    doc.m_LevelSystem.m_GrassSettings[V_TERRAIN_LAYER_TOP].m_UseGrass = 1;
    V_PointerList<Editor_Placeable>* pEffects = doc.m_EditorObjectManager.GetItemList(PLACEABLE_OBJECT_TYPE_EFFECT);
    ASSERT_NE(pEffects, nullptr);
    ASSERT_FALSE(pEffects->IsEmpty());
    static_cast<Editor_Effect*>(pEffects->GetHeadNode()->element)->m_EffectIndex = kMissingEffectData;
    const std::u16string copy = DataFolder().Path(u"Levels\\Lacking.hvm");
    ASSERT_TRUE(doc.OnSaveDocument(copy.c_str()));

    // And a data set whose Models table ends before the banner.
    const uint32_t models = doc.m_NumEditorModelDatas;
    doc.m_NumEditorModelDatas = kBannerModelRow;
    const size_t boxesBefore = VorneTest::Boxes().size();
    VorneTest::ExpectBox(u"ZYNEditor", u"This map names what the game data lacks", IDOK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(doc.OnOpenDocument(copy.c_str()));
    doc.m_NumEditorModelDatas = models;
    const std::vector<VorneTest::RecordedBox> boxes = VorneTest::Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1) << "one message";
    const std::u16string& text = boxes.back().text;
    const struct
    {
        const char* what;
        const char16_t* line;
        MedMissingData::Kind kind;
        uint32_t id;
    } cases[] = {
        {"grass", u"\ngrass UV animation 999", MedMissingData::kGrassUVAnimation, kMissingUVAnimation},
        {"effect", u"\neffect data 99 (1 item)", MedMissingData::kEffectData, kMissingEffectData},
        {"model", u"\nmodel 2 (", MedMissingData::kModel, kBannerModelRow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NE(text.find(c.line), std::u16string::npos) << VorneTest::ToUtf8(text);
        EXPECT_GT(doc.m_MissingData.GetUses(c.kind, c.id), 0u);
    }
    EXPECT_EQ(GrassManager::GetMissingUVAnimation(), kMissingUVAnimation);

    // Frames draw without the grass and the effect, and without a box.
    Draw("editor-view-lacking");
    Draw("editor-view-lacking-again");
    EXPECT_EQ(VorneTest::Boxes().size(), boxesBefore + 1);
    doc.SetModifiedFlag(FALSE);
}
