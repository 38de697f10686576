/*
 * Serialises a model definition into a memory-backed V_File and hands back its bytes. Build writes
 * the head and the table counts first, then the tables in a fixed order that is not the order of
 * the counts, then the render settings; the version decides which optional counts, tables and
 * settings appear. Each step is joined to ok with &&, so after the first failed write none of the
 * later ones run. The caller therefore gets either a whole file or an empty vector.
 */
#include "ModelDataFileWriter.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_PathName.h"

namespace
{
// Stops at the first record that fails. An empty list succeeds without writing, so callers need no
// test for empty tables. No count is written here; that is left to the caller.
template <typename Record, typename Write> bool WriteAll(const std::vector<Record>& records, Write write)
{
    for (const Record& record : records)
        if (!write(record))
            return false;
    return true;
}

// Writes the bare values. The count of the skeleton IDs stands among the counts near the head,
// while the other lists written this way have theirs directly in front.
bool WriteU32s(V_File& file, const std::vector<uint32_t>& values)
{
    return WriteAll(values, [&](uint32_t value) { return V_WriteU32(file, value); });
}
} // namespace

std::vector<uint8_t> ModelDataFileWriter::Build() const
{
    V_File file;
    if (!file.OpenMemoryForWrite(u"model.mdl"))
        return {};
    V_FileHeader header;
    header.Set(V_MakeFileTag('0', 'V', 'M', 'D'), version);
    // Only one of the two skeleton lists reaches the file, so the count has to come from the same
    // list that usesIDs selects further down.
    const uint32_t skeletonCount = static_cast<uint32_t>(usesIDs ? skeletonIDs.size() : skeletonNames.size());
    // A reader tells these counts apart only by position, so their order is part of the format.
    // compiledScripts is counted in bytes, the others in records.
    bool ok = header.WriteToFile(file) && V_WriteU32(file, modelClass) && V_WriteU8(file, usesIDs) &&
              V_WriteU8(file, headerFlag) && V_WriteU32(file, static_cast<uint32_t>(states.size())) &&
              V_WriteU32(file, skeletonCount) && V_WriteU32(file, static_cast<uint32_t>(meshes.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(materials.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(textures.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(decals.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(models.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(effects.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(cloths.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(compiledScripts.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(markers.size())) &&
              V_WriteU32(file, static_cast<uint32_t>(scripts.size()));
    // Layouts before 1.7 hold one more word between the fixed counts and the optional ones;
    // without it everything after would sit four bytes too early.
    if (version < 1.7f)
        ok = ok && V_WriteU32(file, 0xDEADu);
    // The limits are float literals and version is a float, so a version set to 1.3f passes this
    // test. Against the double 1.3 it would fail, as 1.3f is slightly smaller.
    if (version >= 1.3f)
        ok = ok && V_WriteU32(file, static_cast<uint32_t>(jointGroups.size()));
    if (version >= 1.4f)
        ok = ok && V_WriteU32(file, static_cast<uint32_t>(rigidBodies.size())) &&
             V_WriteU32(file, static_cast<uint32_t>(rigidBodyGroups.size()));
    if (version >= 1.5f)
        ok = ok && V_WriteU32(file, static_cast<uint32_t>(jointProperties.size()));
    // Skeletons are referred to either by ID or by path name, never by a mix of both.
    ok = ok && (usesIDs ? WriteU32s(file, skeletonIDs)
                        : WriteAll(skeletonNames, [&](const std::u16string& name)
                                   { return V_PathName(name.c_str()).WriteToFile(file); }));
    // Tables a version has no count for are not written.
    if (version >= 1.3f)
        ok = ok && WriteAll(jointGroups, [&](const V_JointGroup& r) { return r.Write(file); });
    if (version >= 1.5f)
        ok = ok && WriteAll(jointProperties, [&](const V_JointProperties& r) { return r.Write(file); });
    ok = ok && WriteAll(meshes, [&](const V_MeshResource& r) { return r.Write(file); });
    // The material count is written for every version, but the records only from 1.1 on.
    if (version >= 1.1f)
        ok = ok && WriteAll(materials, [&](const V_MaterialResource& r) { return r.Write(file); });
    ok = ok && WriteAll(textures, [&](const V_TextureResource& r) { return r.Write(file); }) &&
         WriteAll(decals, [&](const V_DecalResource& r) { return r.Write(file); });
    // The lookup table and its count exist only beside at least one state. With no states, not
    // even a zero count is written and the contents of lookupTable are dropped.
    if (!states.empty())
        ok = ok && WriteAll(states, [&](const V_AnimationState& r) { return r.WriteToFile(file); }) &&
             V_WriteU32(file, static_cast<uint32_t>(lookupTable.size())) && WriteU32s(file, lookupTable);
    // Below 1.4 the version test makes its term true, so the chain skips both rigid body tables
    // and still goes on to the markers.
    ok = ok && WriteAll(models, [&](const V_ModelAttachment& r) { return r.Write(file); }) &&
         WriteAll(effects, [&](const V_EffectAttachment& r) { return r.Write(file); }) &&
         WriteAll(cloths, [&](const V_ClothAttachment& r) { return r.Write(file); }) && boxes.WriteToFile(file) &&
         (version < 1.4f || (WriteAll(rigidBodies, [&](const V_ModelRigidBodyData& r) { return r.Write(file); }) &&
                             WriteAll(rigidBodyGroups, [&](const V_ModelRigidBodyGroup& r) { return r.Write(file); }))) &&
         WriteAll(markers, [&](const V_EventMarker& r) { return r.Write(file); });
    if (!scripts.empty())
        ok = ok && WriteAll(scripts, [&](const V_ToolScriptEvent& r) { return r.Write(file); }) &&
             (compiledScripts.empty() || file.Write(compiledScripts.data(), 1, static_cast<uint32_t>(compiledScripts.size())));
    // Unlike the other limits this one is exclusive: a 1.1 file has material records but no render
    // settings.
    if (version > 1.1f)
    {
        // One byte per mesh without a count, as the mesh count is already known. A short list is
        // filled up with 0 and extra entries are dropped: three meshes with the list {1} give 1,
        // 0, 0.
        for (size_t mesh = 0; mesh < meshes.size(); ++mesh)
            ok = ok && V_WriteU8(file, mesh < meshVisible.size() ? meshVisible[mesh] : 0);
        ok = ok && V_WriteU32(file, materialIndex) && V_WriteU32(file, static_cast<uint32_t>(samplerTextures.size())) &&
             WriteU32s(file, samplerTextures) && V_WriteU32(file, reservedIndex);
    }
    if (version >= 1.6f)
        ok = ok && V_WriteU32(file, static_cast<uint32_t>(coordinateSets.size())) && WriteU32s(file, coordinateSets);
    if (version >= 4.0f)
        ok = ok && V_WriteU8(file, lodOnDemand[0]) && V_WriteU8(file, lodOnDemand[1]) && V_WriteU8(file, lodOnDemand[2]);
    // The flag byte tells a reader whether a four-byte ID or a path name follows.
    if (version >= 6.0f)
        ok = ok && V_WriteU8(file, shaderUsesID) &&
             (shaderUsesID ? V_WriteU32(file, shaderID) : V_PathName(shaderName.c_str()).WriteToFile(file));
    uint32_t size = 0;
    if (!ok || !file.GetSize(size))
        return {};
    // The bytes are copied while the file is still open, so the result does not depend on the
    // file's own memory.
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.AbandonWriting();
    file.Close();
    return bytes;
}
