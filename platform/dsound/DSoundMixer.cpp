/*
 * Turns the playing voices into blocks of 16-bit stereo. Mix holds the lock for the whole block,
 * clears a float sum, has MixVoice add each playing voice at its own speed and clamps at the end.
 * GetGains runs once per voice and block, so a change of volume or placement is heard from the
 * next block on. Adding, removing and committing take no lock themselves; the caller must hold it.
 */
#include "dsound/DSoundMixer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Hundredths of a decibel to a linear factor; the floor of the range is silence.
float DecibelsToGain(LONG hundredths)
{
    if (hundredths <= DSBVOLUME_MIN)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    // Divides by 2000 because 20 decibels are a factor of ten and the unit is a hundredth: -600
    // gives about 0.5, -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

D3DVECTOR Subtract(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const D3DVECTOR& v)
{
    return std::sqrt(Dot(v, v));
}

float ReadSample(const DSoundVoice& voice, uint32_t frame, uint32_t channel)
{
    const uint32_t offset = frame * voice.format.nBlockAlign + channel * (voice.format.wBitsPerSample / 8);
    // 8-bit PCM is unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512, on the
    // scale of 16-bit samples.
    if (voice.format.wBitsPerSample == 8)
        return static_cast<float>((static_cast<int32_t>(voice.ring[offset]) - 128) * 256);
    // Little-endian; the cast restores the sign, so bytes FF FF read as -1.
    return static_cast<float>(static_cast<int16_t>(voice.ring[offset] | (voice.ring[offset + 1] << 8)));
}
} // namespace

void DSoundMixer::AddVoice(DSoundVoice* voice)
{
    m_Voices.push_back(voice);
}

void DSoundMixer::RemoveVoice(DSoundVoice* voice)
{
    m_Voices.erase(std::remove(m_Voices.begin(), m_Voices.end(), voice), m_Voices.end());
}

DSoundListenerParameters& DSoundMixer::DeferredListener()
{
    // Copies the live values only on the first deferral, so later ones add to the same set and
    // untouched fields keep their values when the whole set is committed.
    if (!m_HasDeferredListener)
        m_DeferredListener = m_Listener;
    m_HasDeferredListener = true;
    return m_DeferredListener;
}

void DSoundMixer::CommitDeferred()
{
    if (m_HasDeferredListener)
        m_Listener = m_DeferredListener;
    m_HasDeferredListener = false;
    for (DSoundVoice* voice : m_Voices)
    {
        if (voice->hasDeferred)
            voice->parameters = voice->deferred;
        voice->hasDeferred = false;
    }
}

void DSoundMixer::Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Sum.assign(static_cast<size_t>(frames) * kOutputChannels, 0.0f);
    for (DSoundVoice* voice : m_Voices)
        if (voice->playing)
            MixVoice(*voice, frames);
    // Clamps after summing, so voices of opposite sign can cancel first; 30000 plus 10000 ends at
    // 32767.
    for (size_t i = 0; i < m_Sum.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(m_Sum[i], -32768.0f, 32767.0f));
}

DSoundMixer::Gains DSoundMixer::GetGains(const DSoundVoice& voice) const
{
    const float volume = DecibelsToGain(voice.volume);
    if ((voice.flags & DSBCAPS_CTRL3D) == 0)
    {
        // Pan attenuates the far side only, as the interface defines it.
        const float left = voice.pan > 0 ? DecibelsToGain(-voice.pan) : 1.0f;
        // A pan of 1000 lowers the left by 10 decibels, to about 0.32, and leaves the right at 1.
        const float right = voice.pan < 0 ? DecibelsToGain(voice.pan) : 1.0f;
        return {volume * left, volume * right};
    }
    const DSound3DParameters& p = voice.parameters;
    if (p.mode == DS3DMODE_DISABLE)
        return {volume, volume};

    // A head-relative position is already an offset from the listener.
    const D3DVECTOR offset = p.mode == DS3DMODE_HEADRELATIVE ? p.position : Subtract(p.position, m_Listener.position);
    float distance = Length(offset);
    float gain = volume;
    if (distance > p.maxDistance)
    {
        if ((voice.flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0)
            return {0.0f, 0.0f};
        distance = p.maxDistance;
    }
    // With a minimum of 1, a rolloff of 1 and a distance of 4 the factor is 1 / (1 + 3) = 0.25. A
    // minimum of 0 would silence every distance, so it skips this step.
    if (distance > p.minDistance && p.minDistance > 0.0f)
        gain *= p.minDistance / (p.minDistance + m_Listener.rolloffFactor * (distance - p.minDistance));

    // The cone: full level inside the inner angle, the outside volume beyond the outer one, decibels between.
    const float coneLength = Length(p.coneOrientation);
    if (distance > 0.0f && coneLength > 0.0f && p.insideConeAngle < 360)
    {
        const float cosine = -Dot(offset, p.coneOrientation) / (distance * coneLength);
        // Cone angles span the full width, so the angle off the axis is doubled: 45 degrees off
        // counts as 90.
        const float angle = 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.29578f;
        const float inside = static_cast<float>(p.insideConeAngle);
        const float outside = static_cast<float>(p.outsideConeAngle);
        float coneDecibels = 0.0f;
        // Testing the outer angle first keeps equal angles from dividing by zero. Between 60 and
        // 120 degrees with an outside volume of -1000, an angle of 90 gives -500, a factor of
        // about 0.56.
        if (angle >= outside)
            coneDecibels = static_cast<float>(p.coneOutsideVolume);
        else if (angle > inside)
            coneDecibels = p.coneOutsideVolume * (angle - inside) / (outside - inside);
        gain *= DecibelsToGain(static_cast<LONG>(coneDecibels));
    }

    // Left and right from where the sound lies across the listener's ears.
    float across = 0.0f;
    if (distance > 0.0f)
    {
        if (p.mode == DS3DMODE_HEADRELATIVE)
            across = offset.x / Length(offset);
        else
        {
            // With the default top (0,1,0) and front (0,0,1) this is (1,0,0), so positive x is to
            // the right. Parallel vectors give length zero and leave the sound centred.
            const D3DVECTOR right = Cross(m_Listener.top, m_Listener.front);
            const float rightLength = Length(right);
            if (rightLength > 0.0f)
                across = Dot(offset, right) / (Length(offset) * rightLength);
        }
    }
    across = std::clamp(across, -1.0f, 1.0f);
    // Only the far ear loses level: across at 0.5 gives half on the left and full on the right.
    return {gain * std::min(1.0f, 1.0f - across), gain * std::min(1.0f, 1.0f + across)};
}

void DSoundMixer::MixVoice(DSoundVoice& voice, uint32_t frames)
{
    const uint32_t count = voice.GetFrameCount();
    if (count == 0)
        return;
    const Gains gains = GetGains(voice);
    const uint32_t rate = voice.frequency != 0 ? voice.frequency : voice.format.nSamplesPerSec;
    // Frames per output frame in 32.32 fixed point; a 22050 Hz voice moves on by half a frame.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / kOutputRate;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    const bool stereo = voice.format.nChannels == 2;
    for (uint32_t f = 0; f < frames; ++f)
    {
        // ReadSample checks no bounds, so the position must be below end here.
        const uint32_t frame = static_cast<uint32_t>(voice.position >> 32);
        const float fraction = static_cast<float>(voice.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The last frame blends into the first when looping; otherwise count marks the missing
        // neighbour, read as silence.
        const uint32_t next = frame + 1 < count ? frame + 1 : (voice.looping ? 0 : count);
        float left = ReadSample(voice, frame, 0);
        float right = stereo ? ReadSample(voice, frame, 1) : left;
        if (fraction > 0.0f)
        {
            const float nextLeft = next < count ? ReadSample(voice, next, 0) : 0.0f;
            const float nextRight = next < count ? (stereo ? ReadSample(voice, next, 1) : nextLeft) : 0.0f;
            left += (nextLeft - left) * fraction;
            right += (nextRight - right) * fraction;
        }
        m_Sum[2 * f] += left * gains.left;
        m_Sum[2 * f + 1] += right * gains.right;

        voice.position += step;
        if (voice.position >= end)
        {
            if (!voice.looping)
            {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // A remainder, not one subtraction, because a step can span a short ring more than
            // once: 5 frames into a ring of 2 lands on frame 1.
            voice.position %= end;
        }
    }
}
