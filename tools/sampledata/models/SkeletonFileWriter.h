#pragma once
// Writes skeleton files ("0VSK") in every layout the engine reads, the older ones included (the engine itself
// writes only the newest), from joints and key frames in plain containers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SkeletonFileJoint
{
    std::u16string name;
    uint64_t flags = 0;
    int32_t parent = -1;
    uint32_t userValue1 = 0;
    uint32_t userValue2 = 0;
    std::array<float, 4> normalizedTranslation = {};
    std::array<float, 4> originalTranslation = {};
    // w, x, y, z
    std::array<float, 4> rotation = {1.0f, 0.0f, 0.0f, 0.0f};
};

struct SkeletonFileJointKeys
{
    std::vector<float> alphas;
    // Written when not empty; as many as alphas.
    std::vector<std::array<float, 4>> translations;
    std::vector<std::array<float, 4>> rotations;
};

struct SkeletonFileAnimation
{
    std::u16string name;
    float length = 1.0f;
    // One per joint; joints beyond the list have no key frames.
    std::vector<SkeletonFileJointKeys> joints;
    // From 4.0: the tool block's size and as many zero bytes.
    int64_t toolBlockSize = 0;
};

struct SkeletonFileWriter
{
    float version = 4.0f;
    // Before 1.1 only.
    std::vector<uint32_t> legacyValues;
    uint32_t legacyWord = 0;
    std::vector<SkeletonFileJoint> joints;
    std::vector<SkeletonFileAnimation> animations;

    std::vector<uint8_t> Build() const;
};
