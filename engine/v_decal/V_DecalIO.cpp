// The decal record: the state of a decal without its material, stages, callbacks and terrain pointers, version 3.
// One walk over the fields serves both directions, so the order of the record is written down once.

#include "v_decal/V_Decal.h"

#include "V_Standard/files/V_FileFields.h"

namespace
{
// Takes const members, since Write is const and VisitRecord then sees a const decal. Each call
// reports whether its write succeeded, which is what lets the walk stop early.
struct V_DecalRecordWriter
{
    V_File& file;

    bool operator()(uint32_t value) { return V_WriteU32(file, value); }
    bool operator()(int32_t value) { return V_WriteI32(file, value); }
    bool operator()(float value) { return V_WriteF32(file, value); }
    bool operator()(bool value) { return V_WriteU8(file, value ? 1 : 0); }
    bool operator()(const V_Vector& value) { return V_WriteVector(file, value); }
    bool operator()(const V_Color& value) { return value.WriteToFile(file); }
    bool operator()(const V_AABBox& value) { return value.WriteToFile(file); }
    // Nothing to write here: the rotation itself has just gone out as a field, and true keeps the
    // chain of && going.
    bool RotationRead(const V_Decal&) { return true; }
};

// Mirrors the writer's overloads type for type, since both must move the same bytes for a field.
// Its parameters are non-const references, so a new field whose type has no overload here does not
// compile.
struct V_DecalRecordReader
{
    V_File& file;

    bool operator()(uint32_t& value) { return V_ReadU32(file, value); }
    bool operator()(int32_t& value) { return V_ReadI32(file, value); }
    bool operator()(float& value) { return V_ReadF32(file, value); }
    bool operator()(bool& value)
    {
        // A bool travels as one byte; any value but 0 reads as true, and a failed read leaves the
        // field as it was.
        uint8_t byte = 0;
        if (!V_ReadU8(file, byte))
            return false;
        value = byte != 0;
        return true;
    }
    bool operator()(V_Vector& value) { return V_ReadVector(file, value); }
    bool operator()(V_Color& value) { return value.ReadFromFile(file); }
    bool operator()(V_AABBox& value) { return value.ReadFromFile(file); }
    bool RotationRead(V_Decal& decal)
    {
        // The matrix is not in the record, so it is made again from the rotation just read.
        decal.RebuildRotationMatrix();
        return true;
    }
};
} // namespace

// Decal is deduced as const V_Decal for writing and as V_Decal for reading, so a single body suits
// both visitors.
template <typename Io, typename Decal> bool V_Decal::VisitRecord(Io& io, Decal& d, uint32_t version)
{
    // The && chain runs strictly left to right and ends at the first failure. The order is the
    // file format: a new field needs a higher version and a guard like the two below. A version 1
    // record has neither m_HasNoHeightLimit nor m_BlendsWithTerrainSpecular, version 2 has the
    // first only, version 3 both.
    return io(d.m_Scale) && io(d.m_LastScale) && io(d.m_Position) && io(d.m_LastPosition) && io(d.m_Rotation) &&
           io(d.m_LastRotation) && io.RotationRead(d) && io(d.m_CurrentAlpha) && io(d.m_Alpha) && io(d.m_Size[0]) &&
           io(d.m_Size[1]) && io(d.m_LastSize[0]) && io(d.m_LastSize[1]) && io(d.m_StartSize[0]) &&
           io(d.m_StartSize[1]) && io(d.m_EndSize[0]) && io(d.m_EndSize[1]) && io(d.m_StartTime) &&
           io(d.m_FadeInDelay) && io(d.m_FadeInDuration) && io(d.m_FadeOutStart) && io(d.m_FadeOutDuration) &&
           io(d.m_SizeChangeDelay) && io(d.m_SizeChangeDuration) && io(d.m_IsExpired) && io(d.m_FadeOutNow) &&
           io(d.m_DiffuseColor) && io(d.m_SpecularColor) && io(d.m_DrawOrder) && io(d.m_Priority) &&
           io(d.m_IsAlwaysDrawn) && io(d.m_SpareFlag) && io(d.m_BlendsWithTerrainDiffuse) && io(d.m_MayLieOverWater) &&
           io(d.m_IsOnWaterSurface) && io(d.m_IsMature) && (version < 2 || io(d.m_HasNoHeightLimit)) &&
           (version < 3 || io(d.m_BlendsWithTerrainSpecular)) && io(d.m_IsChanged) && io(d.m_IsValid) &&
           io(d.m_TileStartX) && io(d.m_TileStartY) && io(d.m_ClipOffsetX) && io(d.m_ClipOffsetY) &&
           io(d.m_TileCountAcross) && io(d.m_TileCountUp) && io(d.m_DrawStartX) && io(d.m_DrawStartY) &&
           io(d.m_DrawOffsetX) && io(d.m_DrawOffsetY) && io(d.m_DrawCountAcross) && io(d.m_DrawCountUp) &&
           io(d.m_UScale) && io(d.m_VScale) && io(d.m_UOffset) && io(d.m_VOffset) && io(d.m_UPerTile) &&
           io(d.m_VPerTile) && io(d.m_BoundingBox) && io(d.m_HalfHeight) && io(d.m_IsUpdating) && io(d.m_IsVisible) &&
           io(d.m_IsDrawnThisFrame) && io(d.m_IsAdditive);
}

bool V_Decal::Write(V_File& file) const
{
    V_DecalRecordWriter writer{file};
    return V_WriteU32(file, V_DECAL_RECORD_VERSION) && VisitRecord(writer, *this, V_DECAL_RECORD_VERSION);
}

bool V_Decal::Read(V_File& file)
{
    // Fields that an older record lacks keep what Reset gives them. A read that fails midway
    // leaves the fields before the failure loaded and the others reset.
    Reset();
    uint32_t version = 0;
    // Version 0 and versions newer than this code are refused before a field is touched, as their
    // layout is unknown here.
    if (!V_ReadU32(file, version) || version < 1 || version > V_DECAL_RECORD_VERSION)
        return false;
    V_DecalRecordReader reader{file};
    return VisitRecord(reader, *this, version);
}
