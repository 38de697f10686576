#include "MarkupFixture.h"

#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundEffect.h"
#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <vector>

using namespace MedTest;

namespace
{
class SoundManager : public MarkupFixture
{
protected:
    Editor_Sound* NewSound(uint32_t eventIndex, uint32_t guid)
    {
        auto* pSound = static_cast<Editor_Sound*>(Doc().m_SoundManager.CreateItem(eventIndex, guid));
        EXPECT_NE(pSound, nullptr);
        if (pSound != nullptr)
            pSound->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        return pSound;
    }
};

std::vector<uint32_t> NodeGUIDsOf(const Editor_Sound& sound)
{
    std::vector<uint32_t> guids;
    for (auto* node = sound.GetNodeList().GetHeadNode(); node; node = node->next)
        guids.push_back(node->element.m_GUID);
    return guids;
}
} // namespace

TEST_F(SoundManager, NodesKeepGUIDOrderAndThePathFollowsThem)
{
    Editor_Sound* pSound = NewSound(1, 1);
    ASSERT_NE(pSound, nullptr);
    pSound->AddNode(V_Vector(5, 0, 0), 5);
    // A single node plays as a point: no path yet.
    EXPECT_TRUE(pSound->GetNodePositions().empty());
    pSound->AddNode(V_Vector(2, 0, 0), 2);
    pSound->AddNode(V_Vector(9, 0, 0), 9);
    EXPECT_EQ(NodeGUIDsOf(*pSound), (std::vector<uint32_t>{2, 5, 9}));
    ASSERT_EQ(pSound->GetNodePositions().size(), 3u);
    EXPECT_EQ(pSound->GetNodePositions()[0].x, 2.0f);
    EXPECT_EQ(pSound->GetNodePositions()[2].x, 9.0f);

    // A position no node has only rebuilds the path.
    pSound->RemoveNode(V_Vector(5, 0, 0.001f));
    EXPECT_EQ(pSound->GetNumNodes(), 3u);
    EXPECT_FALSE(pSound->IsPlaying());
    pSound->RemoveNode(V_Vector(5, 0, 0));
    EXPECT_EQ(NodeGUIDsOf(*pSound), (std::vector<uint32_t>{2, 9}));
    EXPECT_EQ(pSound->GetNodePositions().size(), 2u);
    // Undoing the delete puts the node back in its place.
    pSound->AddNode(V_Vector(5, 0, 0), 5);
    EXPECT_EQ(NodeGUIDsOf(*pSound), (std::vector<uint32_t>{2, 5, 9}));
    // A node of a path moves the path, not the sound.
    pSound->MoveNode(5, V_Vector(5, 3, 0));
    EXPECT_EQ(pSound->GetNodePositions()[1].y, 3.0f);
}

TEST_F(SoundManager, SelectionCountsTheSelectedNodes)
{
    Editor_Sound* pSound = NewSound(1, 1);
    ASSERT_NE(pSound, nullptr);
    for (uint32_t guid : {7u, 3u, 5u})
        pSound->AddNode(V_Vector(static_cast<float>(guid), 0, 0), guid);
    pSound->SelectNode(V_Vector(7, 0, 0));
    pSound->SelectNode(V_Vector(3, 0, 0));
    pSound->SelectNode(V_Vector(3, 0, 0));
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 2u);
    EXPECT_TRUE(pSound->IsSelected());
    V_PointerList<Editor_SoundNode> selected;
    selected.Init(4, 4);
    pSound->GetSelectedNodes(&selected);
    ASSERT_EQ(selected.GetSize(), 2u);
    EXPECT_EQ(selected.GetHeadNode()->element->m_GUID, 3u);
    EXPECT_EQ(selected.GetTailNode()->element->m_GUID, 7u);
    pSound->DeselectNode(V_Vector(3, 0, 0));
    pSound->DeselectNode(V_Vector(7, 0, 0));
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 0u);
    EXPECT_FALSE(pSound->IsSelected());
    pSound->SelectAllNodes();
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 3u);
    pSound->DeselectAllNodes();
    EXPECT_EQ(pSound->GetNumSelectedNodes(), 0u);
    selected.FreeAll();

    // The pick highlights the nodes it passes within a unit of.
    EXPECT_TRUE(pSound->IntersectsSegment(V_Vector(5.5f, -10, 0), V_Vector(5.5f, 10, 0)));
    ASSERT_NE(pSound->GetFirstHighlightedNode(), nullptr);
    EXPECT_EQ(pSound->GetFirstHighlightedNode()->m_GUID, 5u);
    EXPECT_FALSE(pSound->IntersectsSegment(V_Vector(20, -10, 0), V_Vector(20, 10, 0)));
    EXPECT_EQ(pSound->GetFirstHighlightedNode(), nullptr);
}

TEST_F(SoundManager, ASingleNodeCarriesTheSoundAndMovesStayOnTheMap)
{
    GiveFlatGround();
    Editor_Sound* pSound = NewSound(1, 1);
    ASSERT_NE(pSound, nullptr);
    pSound->AddNode(V_Vector(4, 4, kMarkupGround), 2);
    pSound->FindNode(2)->m_HeightOffset = 1.5f;
    pSound->MoveNode(2, V_Vector(6, 7, 3));
    EXPECT_EQ(pSound->GetPosition().x, 6.0f);
    EXPECT_EQ(pSound->GetPosition().y, 7.0f);
    EXPECT_EQ(pSound->GetHeightOffset(), 1.5f);

    // The top layer is 16 wide: x 16 lies off the map, 15 on it.
    EXPECT_FALSE(pSound->MoveBy(V_Vector(10, 0, 0)));
    EXPECT_EQ(pSound->GetPosition().x, 6.0f);
    EXPECT_FALSE(pSound->MoveBy(V_Vector(0, -8, 0)));
    EXPECT_TRUE(pSound->MoveBy(V_Vector(9, 0, -1)));
    EXPECT_EQ(pSound->GetPosition().x, 15.0f);
    EXPECT_EQ(pSound->FindNode(2)->m_Position.x, 15.0f);
    EXPECT_EQ(pSound->FindNode(2)->m_Position.z, 2.0f);
}

TEST_F(SoundManager, SoundsTakeTheirEventsNameAndDefaults)
{
    Editor_SoundManager& sounds = Doc().m_SoundManager;
    ASSERT_EQ(Editor_SoundManager::GetNumSoundEventDatas(), 3u);
    EXPECT_FALSE(sounds.GetSoundEventData(0)->m_Flag);
    EXPECT_TRUE(sounds.GetSoundEventData(2)->m_Flag);
    EXPECT_EQ(Text(sounds.GetSoundEventData(2)->m_FileName), u"SOUND_EVENT_CLICKS.snev");
    ASSERT_EQ(Editor_SoundManager::GetNumSoundEffectDatas(), 3u);
    EXPECT_TRUE(Editor_SoundManager::GetSoundEffectData(1)->m_Flag);

    Editor_Sound* pFirst = NewSound(1, 4);
    Editor_Sound* pSecond = NewSound(1, 3);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(NameOf(*pFirst), u"SOUND_EVENT_TONE 0");
    EXPECT_EQ(NameOf(*pSecond), u"SOUND_EVENT_TONE 1");
    EXPECT_EQ(pFirst->GetVolume(), 1.0f);
    EXPECT_EQ(pFirst->GetMinimumRange(), 20.0f);
    EXPECT_EQ(pFirst->GetMaximumRange(), 40.0f);
    EXPECT_EQ(pFirst->GetModelID(), SOUND_MARKER_MODEL_ID);
    EXPECT_EQ(sounds.GetCurrentItem(), pSecond);
    // Sorted by GUID.
    EXPECT_EQ(sounds.GetItems().GetHeadNode()->element, pSecond);
    sounds.DeleteItem(pSecond);
    EXPECT_EQ(sounds.GetCurrentItem(), nullptr);
    EXPECT_EQ(NameOf(*NewSound(1, 5)), u"SOUND_EVENT_TONE 1");

    VorneTest::ExpectAssertion(u"soundEventIndex < m_NumEditorSoundEventDatas");
    VorneTest::ExpectAssertion(u"pSoundEventData");
    EXPECT_EQ(sounds.CreateItem(3, 6), nullptr);
    // Without the engine's sound events nothing plays, and a sound without an event never does.
    pFirst->AddNode(V_Vector(1, 1, 1), 8);
    EXPECT_EQ(pFirst->Play(), 0u);
    pFirst->SetSoundEventIndex(V_MAX_ULONG);
    EXPECT_EQ(pFirst->Play(), 0u);
    EXPECT_FALSE(pFirst->IsPlaying());
}

TEST(Editor_SoundManager, AttenuationFollowsTheHorizontalDistanceAndTheLineOfView)
{
    // The listener at the origin looks along +y.
    V_Sound::Set3DListenerPosition(V_Vector(0, 0, 50), false);
    V_Sound::SetListenerOrientation(V_Vector(0, 1, 0), V_Vector(0, 0, 1), false);
    const struct
    {
        V_Vector source;
        uint32_t type;
        uint32_t state;
        float volume, pan, fade;
    } cases[] = {
        // Within the minimum distance (10) the volume stands; the height does not count.
        {{0, 5, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 1.0f, 0.0f, 0.0f},
        // Beside the line of view the pan leans to the side, by the distance from the line over the minimum.
        {{5, 0, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 1.0f, 0.5f, 0.0f},
        {{-5, 0, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 1.0f, -0.5f, 0.0f},
        {{0, 20, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 0.5f, 0.0f, 0.0f},
        {{15, 0, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 0.75f, 1.0f, 0.0f},
        // Out of reach: silent, faded out when it was playing.
        {{0, 40, 0}, 0, V_SOUND_EFFECT_STATE_PLAYING, 0.0f, 0.0f, 0.75f},
        // Heard again after being out of reach: faded in.
        {{0, 20, 0}, 0, V_SOUND_EFFECT_STATE_INAUDIBLE, 0.5f, 0.0f, 0.75f},
        // A 3D sound keeps the pan it was given.
        {{5, 0, 0}, V_SOUND_TYPE_3D, V_SOUND_EFFECT_STATE_PLAYING, 1.0f, 0.3f, 0.0f},
    };
    for (const auto& c : cases)
    {
        V_SoundEffect effect;
        effect.m_Properties.m_MinDistance = 10.0f;
        effect.m_Properties.m_MaxDistance = 30.0f;
        effect.m_Properties.m_Type = c.type;
        effect.m_State = c.state;
        V_Vector position = c.source;
        float volume = 1.0f, pan = 0.3f, fade = 9.0f;
        Editor_SoundManager::AttenuationCallback(&effect, nullptr, position, volume, pan, fade);
        EXPECT_FLOAT_EQ(volume, c.volume) << c.source.x << " " << c.source.y;
        EXPECT_NEAR(pan, c.pan, 1e-4f) << c.source.x << " " << c.source.y;
        EXPECT_EQ(fade, c.fade) << c.source.x << " " << c.source.y;
    }
}
