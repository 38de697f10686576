#pragma once
// Direct3D's fixed-function texture stages over GL: the colour and alpha operations of the stages, up to the first
// disabled one, become a fragment program generated from the stage states and kept per distinct set of states;
// each stage's texture coordinates (which vertex set, camera-space generation, the texture transform with its
// coordinate count and projection) become GL's texture-coordinate state of the unit of the same number. Vertex
// processing (transforms, lighting, the fog distance) stays GL's fixed function; the program adds the specular
// colour and the fog as Direct3D does after the stages. Stage states come from material files, so there is no end to
// the sets a level can ask for: the cache keeps the programs of the most recently used sets only.

#include "d3d9/D3D9Types.h"

#include <array>
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

class D3D9BaseTexture;

class D3D9TextureStages
{
public:
    using StageStates = std::array<std::array<DWORD, D3D9_TEXTURESTAGESTATE_LIMIT>, D3D9_MAX_TEXTURE_STAGES>;

    // What decides the program: per stage its operations, arguments, destination, texture kind and projection,
    // then the specular sum and the fog mode.
    using Key = std::vector<uint32_t>;

    D3D9TextureStages() = default;
    // The device's context must be current.
    ~D3D9TextureStages();
    D3D9TextureStages(const D3D9TextureStages&) = delete;
    D3D9TextureStages& operator=(const D3D9TextureStages&) = delete;

    // Makes the program of these states current and gives it the texture factor and the stage constants. Stages
    // whose texture is missing read opaque white as their texture, so an untextured stage that modulates passes
    // the colour through. False when the program did not build; GL's own fixed function then draws. States that
    // give the program of the call before reach no further than its glUseProgram, and values it was sent already
    // are not sent again.
    bool Apply(const StageStates& stages, const D3D9BaseTexture* const* textures, const DWORD* renderStates);

    static void MakeKey(const StageStates& stages, const D3D9BaseTexture* const* textures, const DWORD* renderStates,
                        Key& key);
    static constexpr size_t kMostPrograms = 128;
    // Programs kept, and whether the program of a key is among them (one that failed to build counts too).
    size_t GetNumPrograms() const { return m_Programs.size(); }
    bool HasProgram(const Key& key) const { return m_Programs.count(key) != 0; }
    static std::string Source(const Key& key);

    // Texture-coordinate generation and the texture matrices of units 0 to units - 1, with the float count of each
    // unit's coordinates. Direct3D fills a missing coordinate of a short set with 1 where GL fills the fourth; the
    // matrix is adapted to the set's size so that the transform of a two-float set still translates by its third
    // row. A unit whose generation and matrix are those it was last given is left alone: each change makes GL
    // derive its vertex processing again.
    void ApplyCoordinates(const StageStates& stages, const D3DMATRIX* transforms, const UINT* coordinateSizes,
                          UINT units);
    // GL's texture-coordinate state was changed behind the stages' back (a reset): every unit is given its state
    // again at the next draw.
    void ForgetAppliedCoordinates();

private:
    struct Program;
    using Programs = std::map<Key, Program>;
    struct Program
    {
        uint32_t name = 0;
        int32_t textureFactor = -1;
        int32_t constants = -1;
        // Its place in m_UseOrder.
        std::list<Programs::iterator>::iterator use;
        // What the uniforms were last sent.
        std::array<float, 4> sentFactor = {};
        std::array<std::array<float, 4>, D3D9_MAX_TEXTURE_STAGES> sentConstants = {};
        bool hasSent = false;
    };
    // What GL's texture-coordinate state of a unit holds.
    struct UnitCoordinates
    {
        bool known = false;
        DWORD generation = 0;
        D3DMATRIX matrix = {};
    };

    Program* Find(const Key& key);
    // Makes room for one more program by deleting the least recently used.
    void EvictLeastRecentlyUsed();

    Programs m_Programs;
    // Most recently used first.
    std::list<Programs::iterator> m_UseOrder;
    // The key of the last Apply and its program; the scratch key is built anew for each draw without allocating.
    Key m_LastKey;
    Key m_Key;
    Program* m_pLastProgram = nullptr;
    bool m_HasLastKey = false;
    std::array<UnitCoordinates, D3D9_MAX_TEXTURE_STAGES> m_Units = {};
};
