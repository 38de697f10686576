#include "SampleModelArchives.h"

#include "sampledata/ark/ArkWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"

#include <vector>

namespace
{
void Add(ArkWriter& writer, const char16_t* name, const std::vector<uint8_t>& bytes, bool compress)
{
    writer.AddFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), compress);
}

// The static box of the Meshes archive as a model's one mesh.
V_MeshResource BoxMeshResource()
{
    V_MeshResource boxMesh;
    boxMesh.AddResourceID(SampleModelArchives::kBoxMeshID, 0xFFFFFFFFu);
    boxMesh.SetLODCount(1);
    boxMesh.SetLODEntry(0, 0);
    return boxMesh;
}
} // namespace

void SampleModelArchives::AddModels(ArkWriter& writer)
{
    ModelDataFileWriter model;
    model.modelClass = 0;
    V_LayerBox box;
    box.m_Box.m_HalfDims = V_Vector(0.5f, 0.5f, 0.5f);
    box.m_Box.m_Centre = V_Vector(0.0f, 0.0f, 1.0f);
    model.boxes.Init(1);
    model.boxes.AddBox(0, box);
    // The banner shows the static box: a model with a mesh to colour. The oak and the rock, the models of the
    // forest's model event, show it too, so that a type whose model comes from the event is seen.
    ModelDataFileWriter banner = model;
    banner.usesIDs = true;
    banner.meshes = {BoxMeshResource()};
    banner.meshVisible = {1};
    const std::vector<uint8_t> bannerBytes = banner.Build();
    Add(writer, u"TreeOak.vmd", bannerBytes, false);
    Add(writer, u"Rock.vmd", bannerBytes, false);
    Add(writer, u"Banner.vmd", bannerBytes, false);
    // The deck: a model whose mesh units walk on.
    ModelDataFileWriter deck = banner;
    V_MeshResource deckMesh;
    deckMesh.AddResourceID(kDeckMeshID, 0xFFFFFFFFu);
    deckMesh.SetLODCount(1);
    deckMesh.SetLODEntry(0, 0);
    deck.meshes = {deckMesh};
    Add(writer, u"Deck.vmd", deck.Build(), false);
    // A dungeon room: the deck as its floor, a box round it, doorway joints on its skeleton.
    ModelDataFileWriter room = deck;
    room.skeletonIDs = {kDungeonRoomSkeletonID};
    room.boxes = V_BBoxLayerSet();
    V_LayerBox roomBox;
    roomBox.m_Box.m_HalfDims = V_Vector(2.0f, 2.0f, 0.5f);
    roomBox.m_Box.m_Centre = V_Vector(0.0f, 0.0f, 0.5f);
    room.boxes.Init(1);
    room.boxes.AddBox(0, roomBox);
    Add(writer, u"CryptRoom.vmd", room.Build(), false);
    // The cap pieces: the box on its attach joint.
    ModelDataFileWriter cap = banner;
    cap.skeletonIDs = {kDungeonCapSkeletonID};
    cap.boxes = V_BBoxLayerSet();
    V_LayerBox capBox;
    capBox.m_Box.m_HalfDims = V_Vector(0.5f, 0.5f, 0.5f);
    cap.boxes.Init(1);
    cap.boxes.AddBox(0, capBox);
    const std::vector<uint8_t> capBytes = cap.Build();
    Add(writer, u"CryptWall.vmd", capBytes, false);
    Add(writer, u"CryptArch.vmd", capBytes, false);
    // The stone: the banner's box in the material that shows the clouds of the ground on its second stage.
    ModelDataFileWriter stone = banner;
    V_MaterialResource material;
    material.AddResourceID(kObjectCloudsMaterialID);
    material.SetLODCount(1);
    material.SetLODEntry(0, 0);
    stone.materials = {material};
    stone.materialIndex = 0;
    Add(writer, u"CloudStone.vmd", stone.Build(), false);
    // The embers the camp fire throws: the model of the particles, with nothing to draw.
    Add(writer, u"Ember.vmd", model.Build(), false);
    AddMarkerModels(writer);
}

void SampleModelArchives::AddMeshes(ArkWriter& writer)
{
    Add(writer, u"Box.msh", SampleModels::StaticBoxMesh(), false);
    Add(writer, u"Column.msh", SampleModels::SkinnedColumnMesh(), true);
    Add(writer, u"Deck.msh", SampleModels::WalkableDeckMesh(), false);
}

void SampleModelArchives::AddSkeletons(ArkWriter& writer)
{
    Add(writer, u"Column.skl", SampleModels::ColumnSkeleton(), false);
    Add(writer, u"CryptRoom.skl", SampleModels::DungeonRoomSkeleton(), false);
    Add(writer, u"CryptCap.skl", SampleModels::DungeonCapSkeleton(), false);
}

void SampleModelArchives::AddWeights(ArkWriter& writer)
{
    Add(writer, u"Column.wgt", SampleModels::SkinnedColumnWeights(), false);
}

void SampleModelArchives::AddMarkerModels(ArkWriter& writer)
{
    // A model without meshes or skeleton: enough for the editor's markers to load and start their class's state.
    ModelDataFileWriter marker;
    marker.modelClass = 0;
    V_AnimationData variant;
    variant.SetModelCount(0);
    variant.SetMeshCount(0);
    // A state needs a variant that animates something; the model has no skeleton to play it on.
    variant.SetSkeletonAnimation(0, 0xFFFFFFFFu, 0xFFFFFFFFu);
    V_AnimationState state;
    state.SetAnimationStateID(0);
    state.SetFlags(V_ANIMATION_STATE_FLAG_LOOPING);
    state.AddAnimationData(variant);
    marker.states = {state};
    marker.lookupTable = {0};
    const std::vector<uint8_t> bytes = marker.Build();
    // Archive entries are found by their index, the model's resource ID.
    const struct
    {
        unsigned id;
        const char16_t* name;
    } kMarkers[] = {{kSlopeNodeModelID, u"SlopeNode.vmd"},
                    {kLightMarkerModelID, u"LightMarker.vmd"},
                    {kGameplayMarkerModelID, u"GameplayMarker.vmd"},
                    {kSoundMarkerModelID, u"SoundMarker.vmd"}};
    for (const auto& model : kMarkers)
    {
        while (writer.GetNumFiles() < model.id)
            writer.AddEmptySlot();
        Add(writer, model.name, bytes, true);
    }
}
