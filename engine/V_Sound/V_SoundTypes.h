#pragma once
// The sound system's shared vocabulary: the sound type bits that describe a buffer, a node or a sound (channels,
// rate, sample width, 3D), the file formats, and the ranges of priority, volume and pan.

#include <cstdint>

constexpr uint32_t V_SOUND_TYPE_CHANNELS_MONO = 0x1;
constexpr uint32_t V_SOUND_TYPE_CHANNELS_STEREO = 0x2;
constexpr uint32_t V_SOUND_TYPE_CHANNELS_MASK = 0xF;
constexpr uint32_t V_SOUND_TYPE_11025 = 0x10;
constexpr uint32_t V_SOUND_TYPE_22050 = 0x20;
constexpr uint32_t V_SOUND_TYPE_44100 = 0x40;
constexpr uint32_t V_SOUND_TYPE_SAMPLE_RATE_MASK = 0xF0;
constexpr uint32_t V_SOUND_TYPE_8_BIT = 0x100;
constexpr uint32_t V_SOUND_TYPE_16_BIT = 0x200;
constexpr uint32_t V_SOUND_TYPE_BITS_PER_SAMPLE_MASK = 0xF00;
constexpr uint32_t V_SOUND_TYPE_3D = 0x1000;

// Complete: each of the three groups has a bit set.
constexpr bool V_IsSoundTypeComplete(uint32_t type)
{
    return (type & V_SOUND_TYPE_CHANNELS_MASK) != 0 && (type & V_SOUND_TYPE_SAMPLE_RATE_MASK) != 0 &&
           (type & V_SOUND_TYPE_BITS_PER_SAMPLE_MASK) != 0;
}

// A 3D type must be mono.
constexpr bool V_IsSoundType3DMono(uint32_t type)
{
    return (type & V_SOUND_TYPE_3D) == 0 || (type & V_SOUND_TYPE_CHANNELS_MASK) == V_SOUND_TYPE_CHANNELS_MONO;
}

constexpr int32_t V_SOUND_FORMAT_INVALID = -1;
constexpr int32_t V_SOUND_FORMAT_WAVE = 0;
constexpr int32_t V_SOUND_FORMAT_OGG_VORBIS = 1;

constexpr uint32_t V_SOUND_PRIORITY_DEFAULT = 50;
constexpr uint32_t V_SOUND_PRIORITY_HIGHEST = 100;
constexpr float V_SOUND_MIN_VOLUME = 0.0f;
constexpr float V_SOUND_MAX_VOLUME = 1.0f;
constexpr float V_SOUND_PAN_LEFT = -1.0f;
constexpr float V_SOUND_PAN_RIGHT = 1.0f;

constexpr uint32_t V_SOUND_SECONDARY_BUFFER_SIZE = 32768;

// Sound, effect and event handles count up from 1; 0 is none.
constexpr uint32_t V_SOUND_INVALID_HANDLE = 0;
