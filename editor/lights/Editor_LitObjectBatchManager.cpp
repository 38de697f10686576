#include "editor/lights/Editor_LitObjectBatchManager.h"

#include "editor/lights/Editor_LitObjectBatch.h"

void Editor_LitObjectBatchManager::DrawBatches(V_PointerList<Editor_Object>& objects, CMedDoc* pDoc)
{
    for (auto* hBatch = m_Batches.GetHeadNode(); hBatch != nullptr; hBatch = hBatch->next)
        Editor_LitObjectBatch(hBatch->element).DrawObjects(objects, pDoc);
}
