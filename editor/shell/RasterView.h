#pragma once
// The 3D view's pane. Until the engine's view is in the tree it is an empty view of the desktop's dark grey, so the
// frame around it can be laid out, shown and closed.

#include "mfc/Mfc.h"

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class CMedDoc;
struct TextureCellRecord;

class CRasterView : public CView
{
    DECLARE_DYNCREATE(CRasterView)
public:
    CRasterView();
    void OnDraw(CDC* pDC) override;

    // The terrain mode's texture recomposition (editor/terrain/RV_Textures.cpp): the texture layers of every tile
    // that has one of the listed vertices at a corner, built again from the slots of its four corners. False (after
    // the assertion "success") when a tile could not be.
    static bool RecomposeTextureCells(CMedDoc* pDoc, uint32_t terrainLayer,
                                      const V_CopyList<TextureCellRecord>& records);
    // The lower-left vertex of each tile round the listed vertices, each once, in the order first met.
    static bool CollectTextureCells(CMedDoc* pDoc, uint32_t terrainLayer, const V_CopyList<TextureCellRecord>& records,
                                    V_CopyList<uint32_t>& cells);
    // The tile whose lower-left corner is vertex (x, y): one layer per distinct corner slot, lower order values
    // first, the first covering the whole tile and each later one its own corners, with a random alpha variant.
    static bool RecomposeTextureCell(CMedDoc* pDoc, uint32_t terrainLayer, uint32_t x, uint32_t y);

    // The IDs of the lakes the lake tools act on, the first being the one painted into; the height tools keep a copy
    // for the lake re-fit of each step.
    V_CopyList<uint32_t> m_TouchedLakeIDs;
};
