/*
 * Lays out joints and key-framed animations as the bytes of a skeleton file. Build writes the
 * counts, then the joint transforms, the joint records and the animations, with the version
 * choosing field widths and optional parts. Key lists carry no joint index: they belong to joints
 * purely by order, so joints and each animation's list must be in the same order.
 */
#include "sampledata/models/SkeletonFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

namespace
{
void AppendFour(LittleEndianBuffer& out, const std::array<float, 4>& values)
{
    for (float value : values)
        out.AppendF32(value);
}
} // namespace

std::vector<uint8_t> SkeletonFileWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendBytes("VORN0VSK", 8);
    out.AppendF32(version);
    out.AppendU32(static_cast<uint32_t>(joints.size()));
    // The legacy count sits between the joint and animation counts, but its values follow only
    // after all the counts.
    if (version < 1.1f)
        out.AppendU32(static_cast<uint32_t>(legacyValues.size()));
    out.AppendU32(static_cast<uint32_t>(animations.size()));
    if (version < 1.1f)
    {
        out.AppendU32(legacyWord);
        for (uint32_t value : legacyValues)
            out.AppendU32(value);
    }
    // The transforms are three whole arrays, one after the other, not one group per joint; merging
    // these loops would change the layout.
    for (const SkeletonFileJoint& joint : joints)
        AppendFour(out, joint.normalizedTranslation);
    for (const SkeletonFileJoint& joint : joints)
        AppendFour(out, joint.originalTranslation);
    for (const SkeletonFileJoint& joint : joints)
        AppendFour(out, joint.rotation);
    for (const SkeletonFileJoint& joint : joints)
    {
        out.AppendString(joint.name);
        // Before 3.0 the field has 32 bits, so higher flags are lost; a flag such as 0x8000000
        // survives.
        if (version >= 3.0f)
            out.AppendU64(joint.flags);
        else
            out.AppendU32(static_cast<uint32_t>(joint.flags));
        out.AppendI32(joint.parent);
        out.AppendU32(joint.userValue1);
        out.AppendU32(joint.userValue2);
    }
    for (const SkeletonFileAnimation& animation : animations)
    {
        if (version < 4.0f)
            out.AppendString(animation.name);
        out.AppendF32(animation.length);
        for (size_t j = 0; j < joints.size(); ++j)
        {
            // A joint without keys still writes a zero count and two zero flags, six bytes, which
            // keeps the following joints in step.
            const SkeletonFileJointKeys keys = j < animation.joints.size() ? animation.joints[j] : SkeletonFileJointKeys();
            out.AppendU32(static_cast<uint32_t>(keys.alphas.size()));
            // The two flags announce which arrays follow the alphas. Neither array has a count of
            // its own, so each must be as long as alphas.
            out.AppendU8(keys.translations.empty() ? 0 : 1);
            out.AppendU8(keys.rotations.empty() ? 0 : 1);
            for (float alpha : keys.alphas)
                out.AppendF32(alpha);
            for (const std::array<float, 4>& t : keys.translations)
                AppendFour(out, t);
            for (const std::array<float, 4>& r : keys.rotations)
                AppendFour(out, r);
        }
        if (version >= 4.0f)
        {
            // The size is written even when it is 0; zero bytes follow only for a positive size.
            out.AppendU64(static_cast<uint64_t>(animation.toolBlockSize));
            if (animation.toolBlockSize > 0)
                out.AppendZeros(static_cast<uint32_t>(animation.toolBlockSize));
        }
    }
    return out.TakeBytes();
}
