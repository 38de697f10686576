/*
 * Builds three effects, two UV animations and a texture animation in code and returns each as the
 * bytes of a file. The Build functions fill definitions, add them to the caller's V_EffectData and
 * connect them by index, so the order of the Add calls is part of the data. FileBytes then turns
 * the finished object into bytes through an in-memory V_File. FlipBook, Rise and Emit set up what
 * several definitions have in common.
 */
#include "sampledata/effects/SampleEffects.h"

#include "V_Effects/data/V_EffectData.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Standard/files/V_File.h"

namespace
{
// Runs write on a V_File opened in memory and returns what it wrote. If opening or writing fails
// the result is an empty vector, the only sign of failure a caller gets. The bytes are copied out
// before AbandonWriting ends the write.
template <typename Write> std::vector<uint8_t> FileBytes(Write write)
{
    V_File file;
    if (!file.OpenMemoryForWrite(u"sample") || !write(file))
        return {};
    uint32_t size = 0;
    file.GetSize(size);
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.AbandonWriting();
    return bytes;
}

void FlipBook(V_UVAnimationData& uva, uint32_t frames, uint32_t across, uint32_t frameTime)
{
    uva.SetTotalFrames(frames);
    uva.SetNumFramesAcross(across);
    // Rows are rounded up so that a partly filled last row still counts: 8 frames, 4 across, give
    // (8 + 3) / 4 = 2 rows and a frame of 0.25 by 0.5. across must not be 0.
    uva.SetFrameSize(1.0f / static_cast<float>(across), 1.0f / static_cast<float>((frames + across - 1) / across));
    uva.SetFrameTime(frameTime);
    uva.SetWrap(V_UVA_WRAP_LOOP);
}

// A flight path of two key frames: rising and slowing, with gravity at the end.
void Rise(V_EffectFlightPathData& flightPath, float gravity)
{
    // Old key frames go first, so the path ends with just the two added here; whatever a caller
    // sets on a key frame has to come after Rise.
    flightPath.GetKeyFrames().Clear();
    flightPath.AddKeyFrame(0.0f);
    flightPath.AddKeyFrame(1.0f);
    V_EffectFlightPathKeyFrame* end = flightPath.FindKeyFrame(1.0f);
    end->m_GravityScale = gravity;
    end->m_Damping = 0.5f;
    flightPath.FindKeyFrame(0.0f)->m_LaunchAcceleration.Set(0.0f, 0.0f, 2.0f);
}

// Adds key frames at 0.0 and 1.0, in that order, and callers rely on it when they refine frame 0
// or 1 through GetAt. The indices pick objects of the kind objectType names, counted in the order
// they were added to the effect. They are filled in before the second frame is added, so the
// pointer first is not used across that call.
void Emit(V_EffectEmitterData& emitter, const char16_t* name, int32_t objectType, int32_t mode,
          std::initializer_list<int32_t> indices)
{
    emitter.m_Name = name;
    emitter.m_ObjectType = objectType;
    emitter.SetEmissionMode(mode);
    emitter.AddKeyFrame(0.0f);
    V_EffectEmitterKeyFrame* first = emitter.GetKeyFrames().GetAt(0);
    first->m_Indices.Clear();
    for (int32_t index : indices)
        first->m_Indices.Add(index);
    emitter.AddKeyFrame(1.0f);
}
} // namespace

// Flame, smoke and ember become particles 0, 1 and 2, and glow becomes light 0. The two emitters
// at the end name them by those numbers, so adding another particle before them would change what
// the fire emits.
void SampleEffects::BuildCampfire(V_EffectData& effect)
{
    effect.SetLife(2000);
    effect.SetLifeSpread(250);

    V_ParticleData flame;
    flame.m_Name = u"Flame";
    Rise(flame.GetFlightPathData(), -0.1f);
    flame.SetLife(900);
    flame.SetLifeSpread(200);
    flame.m_FadeOutTest = true;
    flame.AddKeyFrame(0.0f);
    flame.AddKeyFrame(1.0f);
    V_ParticleDataKeyFrame* start = flame.FindKeyFrame(0.0f);
    FlipBook(start->m_UVAnimationData, 8, 4, 60);
    start->m_Color = V_Color(V_Color::MakeColor(255, 200, 80));
    V_ParticleDataKeyFrame* end = flame.FindKeyFrame(1.0f);
    end->m_Size.Set(0.05f, 0.05f, 1.0f);
    end->m_Color = V_Color(V_Color::MakeColor(120, 20, 0, 0));
    // start and end are finished with before this third key frame goes in between them, so neither
    // pointer has to stay valid across the insertion.
    flame.AddKeyFrame(0.4f);
    effect.AddParticleData(flame);

    V_ParticleData smoke;
    smoke.m_Name = u"Smoke";
    smoke.SetLife(3000);
    smoke.m_UniformSpread = true;
    smoke.AddKeyFrame(0.0f);
    V_UVAnimationData& scroll = smoke.FindKeyFrame(0.0f)->m_UVAnimationData;
    scroll.SetWrap(V_UVA_WRAP_SCROLL);
    scroll.SetScrollSpeed(0.0f, -0.2f);
    scroll.SetMirror(V_UVA_MIRROR_V);
    smoke.FindKeyFrame(0.0f)->m_SizeSpread.Set(0.1f, 0.1f, 0.0f);
    effect.AddParticleData(smoke);

    V_ParticleData ember;
    ember.m_Name = u"Ember";
    ember.m_LightGlint = true;
    ember.m_GlintStrength = 0.5f;
    ember.AddKeyFrame(0.0f);
    V_ParticleDataKeyFrame* emberFrame = ember.FindKeyFrame(0.0f);
    // The ember is drawn as a model, so unlike flame and smoke it sets up no UV animation.
    emberFrame->m_RenderKind = V_PARTICLE_RENDER_MODEL;
    // The Models row of the embers' bare model (SampleModelArchives::kEmberModelID).
    emberFrame->m_EffectModelID = 8;
    emberFrame->m_ModelAnimationState = 0;
    ember.m_GroundCollision = true;
    ember.m_DefaultComposition.m_CollisionMode = 2;
    ember.m_DefaultComposition.m_BounceValue = 0.5f;
    effect.AddParticleData(ember);

    V_EffectLightData glow;
    glow.m_Name = u"Glow";
    glow.m_Loop = true;
    glow.AddKeyFrame(0.0f);
    glow.AddKeyFrame(0.5f);
    glow.FindKeyFrame(0.0f)->m_Diffuse.Set(1.0f, 0.6f, 0.2f, 0.0f);
    glow.FindKeyFrame(0.5f)->m_Intensity = 0.7f;
    glow.FindKeyFrame(0.5f)->m_LightValue = 3;
    effect.AddLightData(glow);

    V_EffectKeyFramedEmitterData fire;
    Emit(fire, u"Fire", V_EFFECT_OBJECT_PARTICLE, V_EMISSION_CONTINUOUS, {0, 1, 2});
    fire.GetKeyFrames().GetAt(0)->SetDirection(V_EMITTER_DIRECTION_OUTWARD);
    fire.GetKeyFrames().GetAt(0)->m_Interval = 40;
    // place is used twice: it goes in at 0.0 with its initial values, then at 0.5 with the new
    // position and rotation.
    V_EffectKeyFramedMovementKeyFrame place;
    fire.GetMovement().AddKeyFrame(place, 0.0f);
    place.m_Position.Set(0.0f, 0.0f, 0.25f);
    place.m_Rotation = V_Quat(0.0f, 0.0f, 1.0f, 1.0f);
    fire.GetMovement().AddKeyFrame(place, 0.5f);
    fire.SetSpinMode(2);
    fire.m_SecondObjectType = V_EFFECT_OBJECT_LIGHT;
    effect.AddKeyFramedEmitterData(fire);

    V_EffectKeyFramedEmitterData light;
    Emit(light, u"Light", V_EFFECT_OBJECT_LIGHT, V_EMISSION_SINGLE_BURST, {0});
    effect.AddKeyFramedEmitterData(light);
    effect.SetLooping(true);
}

// Each kind of definition is counted on its own: index 0 means the bolt for strike, which emits
// beams, and the spark for sparks, which emits particles.
void SampleEffects::BuildLightning(V_EffectData& effect)
{
    effect.SetLife(600);

    V_BeamNodeData node;
    node.m_Name = u"Node";
    node.SetLife(400);
    node.AddKeyFrame(0.0f);
    node.AddKeyFrame(1.0f);
    node.FindKeyFrame(1.0f)->m_Width = 0.1f;
    node.FindKeyFrame(1.0f)->m_Color = V_Color(V_Color::MakeColor(160, 160, 255, 0));
    effect.AddBeamNodeData(node);

    V_BeamData bolt;
    bolt.m_Name = u"Bolt";
    bolt.m_BeamMode = 4;
    bolt.SetFaceViewer(true);
    bolt.m_NoiseAmplitude = 0.6f;
    bolt.AddKeyFrame(0.0f);
    V_BeamDataKeyFrame* boltFrame = bolt.FindKeyFrame(0.0f);
    boltFrame->m_NodeInterval = 20;
    boltFrame->SetNodeSpeed(30.0f);
    boltFrame->m_BranchEmitterIndices.Add(0);
    boltFrame->m_BranchProbability = 0.2f;
    // Four frames, one across, stack in a single column: each is 1.0 wide and 1 / 4 = 0.25 high.
    FlipBook(boltFrame->m_UVAnimationData, 4, 1, 30);
    effect.AddBeamData(bolt);

    V_ParticleData spark;
    spark.m_Name = u"Spark";
    spark.SetLife(300);
    spark.AddKeyFrame(0.0f);
    effect.AddParticleData(spark);

    V_EffectKeyFramedEmitterData strike;
    Emit(strike, u"Strike", V_EFFECT_OBJECT_BEAM, V_EMISSION_SINGLE_BURST, {0});
    effect.AddKeyFramedEmitterData(strike);

    V_EffectLaunchedEmitterData sparks;
    Emit(sparks, u"Sparks", V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE, {0});
    sparks.SetLife(200);
    sparks.GetKeyFrames().GetAt(0)->m_EmitterIndex = 0;
    Rise(sparks.GetFlightPathData(), 1.0f);
    sparks.GetFlightPathData().m_OwnCollisionSettings = true;
    sparks.GetFlightPathData().m_CollisionMode = 1;
    effect.AddLaunchedEmitterData(sparks);
}

// The chain runs by index: the mortar emits launched emitter 0, the shell; the shell emits
// launched emitter 1, the burst; the burst emits particle 0, the star. The shell names index 1
// before the burst has been added, so the burst must stay the second launched emitter.
void SampleEffects::BuildFireworks(V_EffectData& effect)
{
    effect.SetLife(4000);

    V_ParticleData star;
    star.m_Name = u"Star";
    star.SetLife(1500);
    star.m_EventAction = V_EVENT_LAUNCH_AT_DEATH;
    star.SetEventIndex(1);
    star.m_DefaultComposition.m_EventAction = V_EVENT_LAUNCH_AT_DEATH;
    star.m_DefaultComposition.m_TargetIndex = 1;
    // The water pointer is done with before the next AddComposition call. Water turns the launch
    // at death off for itself, while stone sets only collision and bounce values.
    V_CompositionData* water = star.AddComposition(3);
    water->m_EventAction = V_EVENT_NONE;
    water->m_CollisionMode = 1;
    water->m_EventSound = 0;
    V_CompositionData* stone = star.AddComposition(0);
    stone->m_CollisionMode = 2;
    stone->m_BounceValue = 0.25f;
    stone->m_MaxBounces = 2;
    star.m_LifeDetailFactor = 0.5f;
    star.AddKeyFrame(0.0f);
    star.AddKeyFrame(0.75f);
    star.FindKeyFrame(0.75f)->m_Color = V_Color(V_Color::MakeColor(255, 80, 200, 0));
    FlipBook(star.FindKeyFrame(0.0f)->m_UVAnimationData, 2, 2, 50);
    Rise(star.GetFlightPathData(), 1.0f);
    star.GetFlightPathData().m_RotationMode = 1;
    star.GetFlightPathData().SetStartPitchSpread(0.5f);
    effect.AddParticleData(star);

    V_EffectLightData flash;
    flash.m_Name = u"Flash";
    flash.m_LightType = 2;
    flash.AddKeyFrame(0.0f);
    flash.FindKeyFrame(0.0f)->SetOuterAngle(1.0f);
    effect.AddLightData(flash);

    V_EffectLaunchedEmitterData shell;
    Emit(shell, u"Shell", V_EFFECT_OBJECT_LAUNCHED_EMITTER, V_EMISSION_SINGLE_BURST, {1});
    shell.GetChildren().Add(1);
    Rise(shell.GetFlightPathData(), 0.2f);
    // Set after Rise, which clears the key frames: an index stored on an earlier frame would be
    // lost.
    shell.GetFlightPathData().GetKeyFrames().GetAt(0)->m_HomingEmitterIndex = 0;
    effect.AddLaunchedEmitterData(shell);

    V_EffectLaunchedEmitterData burst;
    Emit(burst, u"Burst", V_EFFECT_OBJECT_PARTICLE, V_EMISSION_SINGLE_BURST, {0});
    burst.m_MaxObjects = 60;
    burst.m_SecondObjectType = V_EFFECT_OBJECT_LIGHT;
    // A burst stays where its shell ended: a path of one key frame (every flight path needs one to start from).
    burst.GetFlightPathData().GetKeyFrames().Clear();
    burst.GetFlightPathData().AddKeyFrame(0.0f);
    effect.AddLaunchedEmitterData(burst);

    V_EffectKeyFramedEmitterData mortar;
    Emit(mortar, u"Mortar", V_EFFECT_OBJECT_LAUNCHED_EMITTER, V_EMISSION_OVER_LIFE, {0});
    // Emit made this frame second, at 1.0; the interval of the frame at 0.0 is not set here.
    mortar.GetKeyFrames().GetAt(1)->m_Interval = 800;
    effect.AddKeyFramedEmitterData(mortar);
}

std::vector<uint8_t> SampleEffects::EffectFile(const V_EffectData& effect)
{
    return FileBytes([&](V_File& file) { return effect.WriteToFile(file); });
}

std::vector<uint8_t> SampleEffects::CampfireFile()
{
    V_EffectData effect;
    BuildCampfire(effect);
    return EffectFile(effect);
}

std::vector<uint8_t> SampleEffects::LightningFile()
{
    V_EffectData effect;
    BuildLightning(effect);
    return EffectFile(effect);
}

std::vector<uint8_t> SampleEffects::FireworksFile()
{
    V_EffectData effect;
    BuildFireworks(effect);
    return EffectFile(effect);
}

std::vector<uint8_t> SampleEffects::WaterBumpUVAFile()
{
    V_UVAnimationData uva;
    FlipBook(uva, 16, 4, 80);
    // FlipBook sets the looping wrap, so the ping-pong wrap has to follow it. 16 frames, 4 across,
    // give 4 rows and frames of 0.25 by 0.25.
    uva.SetWrap(V_UVA_WRAP_PING_PONG);
    uva.SetFrameTimeSpread(20);
    return FileBytes([&](V_File& file) { return uva.WriteImage(file); });
}

std::vector<uint8_t> SampleEffects::GrassSwayUVAFile()
{
    V_UVAnimationData uva;
    uva.SetWrap(V_UVA_WRAP_SCROLL);
    uva.SetScrollSpeed(0.05f, 0.0f);
    uva.SetScrollSpeedSpread(0.02f, 0.0f);
    uva.SetRandomTurn(V_UVA_RANDOM_TURN_ALTERNATE_LEFT_RIGHT);
    return FileBytes([&](V_File& file) { return uva.WriteImage(file); });
}

std::vector<uint8_t> SampleEffects::StillWaterTextureAnimationFile()
{
    V_TextureAnimationData animation;
    // The three slots are allocated before texture IDs are put in them by position. Texture 2
    // stands at both ends and texture 3 in the middle.
    animation.AllocateFrames(3);
    animation.SetTextureID(0, 2);
    animation.SetTextureID(1, 3);
    animation.SetTextureID(2, 2);
    animation.SetFrameTime(120);
    animation.SetPlayMode(V_TEXTURE_ANIMATION_PING_PONG);
    return FileBytes([&](V_File& file) { return animation.WriteToFile(file); });
}
