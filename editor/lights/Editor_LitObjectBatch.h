#pragma once
// One batch of the lit-object drawer seen from the lit objects: the engine's lit batch (its ascending light set and
// the ascending set of the combinations it serves, which the lit ground's batches share), told which objects it
// draws and drawing them with its lights on.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <vector>

class CMedDoc;
class Editor_LitPlaceable;
class Editor_Object;

class Editor_LitObjectBatch
{
public:
    explicit Editor_LitObjectBatch(V_LitLeafNodeBatch& batch) : m_Batch(batch) {}

    // False for an object without a combination; otherwise whether the batch serves its combination.
    bool Contains(const Editor_LitPlaceable* pLitObject) const;
    // Every light off, then the batch's lights on; the objects of the list that the batch contains are drawn and
    // taken off the list, the others keep their order. The document's mesh drawer is flushed afterwards (see
    // FlushDrawn), also when nothing was drawn.
    void DrawObjects(V_PointerList<Editor_Object>& objects, CMedDoc* pDoc) const;
    // The same for nodes of the list already known to hold the batch's objects, in the list's order.
    void DrawObjects(V_PointerList<Editor_Object>& objects, const std::vector<V_PointerList<Editor_Object>::Node*>& nodes,
                     CMedDoc* pDoc) const;
    // What was queued is drawn now, under the lights now on: the document's mesh drawer, and its cloths when shown,
    // while object models are shown; nothing otherwise.
    static void FlushDrawn(CMedDoc* pDoc);

private:
    V_LitLeafNodeBatch& m_Batch;
};
