/*
 * Extends the base attachment record with one rigid-body group index. Each operation runs the base
 * class's version by explicit scope first and then handles the index, so the file holds the base
 * record followed by this class's own version and value.
 */
#include "v_modelsystem/data/V_ClothAttachment.h"

#include "V_Standard/files/V_FileFields.h"

namespace
{
constexpr uint32_t kClothAttachmentVersion = 101;
constexpr uint32_t kClothVersionOldest = 100;
} // namespace

void V_ClothAttachment::Reset(bool usesIdentifier)
{
    V_ModelAssetAttachment::Reset(usesIdentifier);
    m_RigidBodyGroupIndex = -1;
}

// Ends in this class's Reset because the group index is unknown to the base, whose Clear would
// leave it standing.
void V_ClothAttachment::Clear(bool usesIdentifier)
{
    V_ModelAssetAttachment::Clear(usesIdentifier);
    Reset(usesIdentifier);
}

bool V_ClothAttachment::Write(V_File& file) const
{
    return V_ModelAssetAttachment::Write(file) && V_WriteU32(file, kClothAttachmentVersion) && V_WriteI32(file, m_RigidBodyGroupIndex);
}

bool V_ClothAttachment::Read(V_File& file)
{
    Clear(m_IsUsingIDs);
    uint32_t version = 0;
    // The base record must read whole: what follows a broken one is not this record's version.
    if (!V_ModelAssetAttachment::Read(file) || !V_ReadU32(file, version) || version < kClothVersionOldest ||
        version > kClothAttachmentVersion)
        return false;
    // A version 100 record ends here, and the index keeps the -1 that Clear gave it.
    return version < kClothAttachmentVersion || V_ReadI32(file, m_RigidBodyGroupIndex);
}
