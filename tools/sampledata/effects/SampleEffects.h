#pragma once
// The effects of the sample data set, built from the engine's own definitions and written by its own save: the
// Effects archive holds a campfire (entry 0), a lightning bolt (entry 1) and fireworks (entry 2), between them
// every kind of definition; the UVAs archive two UV animations (entries 0 and 1) and the TextureAnimations archive
// one texture animation (entry 0).

#include <cstdint>
#include <vector>

class V_EffectData;
class V_UVAnimationData;

class SampleEffects
{
public:
    static constexpr uint32_t kCampfireID = 0;
    static constexpr uint32_t kLightningID = 1;
    static constexpr uint32_t kFireworksID = 2;

    // Particles (sprites and a model), a light, and key-framed emitters on a looping movement.
    static void BuildCampfire(V_EffectData& effect);
    // A jittered beam through beam nodes, emitted once, with sparks from a launched emitter.
    static void BuildLightning(V_EffectData& effect);
    // Launched emitters that launch one another, and stars with compositions that launch at death.
    static void BuildFireworks(V_EffectData& effect);

    // The "EFTD" file of an effect, as the engine's writer gives it.
    static std::vector<uint8_t> EffectFile(const V_EffectData& effect);
    static std::vector<uint8_t> CampfireFile();
    static std::vector<uint8_t> LightningFile();
    static std::vector<uint8_t> FireworksFile();
    // "UVAD" files: a rippling flip-book and a swaying scroll.
    static std::vector<uint8_t> WaterBumpUVAFile();
    static std::vector<uint8_t> GrassSwayUVAFile();
    // A "TANM" file of three frames of the sample textures, ping-pong.
    static std::vector<uint8_t> StillWaterTextureAnimationFile();
};
