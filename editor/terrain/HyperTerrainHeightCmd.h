#pragma once
// The hyper-terrain height brushes (flatten, raise or lower, roughen, smooth). Each tick of a stroke is one command
// over the footprint the document laid on the hyper-terrain grid (eight columns and rows per world unit): every
// entry's patch vertex gets a change the tool works out, added to each patch that holds the vertex. Each command
// keeps the height every vertex had and its undo sets it back, so undo is exact also where the patch held a
// vertex down at the ground.

#include "editor/terrain/TerrainBrushCmd.h"

#include "V_Standard/math/V_Random.h"

#include <cstdint>
#include <vector>

class V_HyperTerrain2Layer;
class V_Terrain;

// The hyper-terrain grid spacing of footprint columns and rows.
inline constexpr float HYPERTERRAIN_FOOTPRINT_SPACING = 0.125f;

class HyperTerrainHeightCmd : public TerrainBrushCmd
{
public:
    // The document's footprint, layer and the tool's own settings.
    void Init(CMedDoc* pDoc);
    // False, changing nothing, without the document, its view, a terrain or a footprint.
    bool Execute() override;
    bool UnExecute() override;
    // The fixed size and a word per entry held and per child.
    uint32_t GetMemorySize() const override;

protected:
    HyperTerrainHeightCmd(const char16_t* name, int32_t iconIndex, uint32_t fixedSize);

    // Where one footprint entry lies in the world.
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };
    // The layers one run works on.
    struct Layers
    {
        V_Terrain* pTerrain = nullptr;
        V_HyperTerrain2Layer* pHyperTerrain = nullptr;
    };

    // What the tool takes from the document when it is made.
    virtual void TakeSettings(CMedDoc&) {}
    // Before the first entry of a run; false refuses the run, which then changes nothing.
    virtual bool BeginEdit(const Layers& layers);
    // Whether the entry takes part; a tool may make patches for it here.
    virtual bool PrepareEntry(const Layers& layers, const Point& point, const BrushFootprintEntry& entry);
    // The change of the vertex at the point, whose height is given.
    virtual float EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry& entry,
                             float height) = 0;
    // After the heights went back.
    virtual void EndUndo() {}

    Point PointOf(const V_Terrain& terrain, const BrushFootprintEntry& entry) const;
    // The first height of the patch vertex at the point, else the terrain's height there. Asked of the patch of the
    // point's grid cell first: the layer's own query searches its sort, which a brush tick would ask thousands of
    // times.
    static float VertexHeight(const Layers& layers, float x, float y);
    bool FindLayers(Layers& layers) const;

    // Each changed vertex with its height before, in the order of the change.
    struct OldHeight
    {
        Point point;
        float height = 0.0f;
    };
    std::vector<OldHeight> m_OldHeights;

private:
    uint32_t m_FixedSize = 0;
};

// Every vertex under the brush to one height: the constraint's elevation, the terrain under it plus the constraint
// value, or else the highest vertex under the brush (never below 0).
class FlattenHyperTerrainHeightCmd : public HyperTerrainHeightCmd
{
public:
    FlattenHyperTerrainHeightCmd();

protected:
    void TakeSettings(CMedDoc& doc) override;
    bool BeginEdit(const Layers& layers) override;
    float EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry& entry, float height) override;

private:
    float m_TargetHeight = 0.0f;
    bool m_ConstrainToHeight = false;
    bool m_ConstrainToElevation = false;
    float m_ConstrainValue = 0.0f;
};

// Small random changes. The seed is drawn from the document's generator when the command is made and kept; the
// generator starts over from it whenever the heights go back, so a redo repeats the command's own changes.
class RoughenHyperTerrainHeightCmd : public HyperTerrainHeightCmd
{
public:
    RoughenHyperTerrainHeightCmd();

protected:
    void TakeSettings(CMedDoc& doc) override;
    float EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry& entry, float height) override;
    void EndUndo() override;

private:
    uint32_t m_Seed = 0;
    V_Random m_Random;
};

// Each vertex toward the average of a disc of radius 9 grid steps round it, the vertex itself weighing the centre
// weight.
class SmoothHyperTerrainHeightCmd : public HyperTerrainHeightCmd
{
public:
    SmoothHyperTerrainHeightCmd();
    void Init(CMedDoc* pDoc, int32_t centreWeight);

protected:
    float EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry& entry, float height) override;

private:
    int32_t m_CentreWeight = 0;
};
