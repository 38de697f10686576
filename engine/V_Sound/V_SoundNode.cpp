/*
 * Streams a sound file into the ring buffer of one channel and carries that sound from start to
 * finish. Open applies the properties and opens the file, Play fills the ring and starts the
 * channel, and repeated Update calls then top up what has been played. Byte counters for sound
 * written, silence written and bytes played tell how much room the ring has and when the sound has
 * ended. UpdateFade moves the volume over time and completes a delayed stop or pause. A stopped
 * node keeps its handle and finish callback until TakeFinish or Reset frees it.
 */
#include "V_Sound/V_SoundNode.h"

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundChannel.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Timer.h"
#include "win32/Win32Time.h"

namespace
{
// One buffer for every node's refill: refills run only under the sound manager's lock.
uint8_t g_FillBuffer[V_SOUND_SECONDARY_BUFFER_SIZE];
} // namespace

bool V_SoundNode::HasChannel() const
{
    V_ASSERT(m_pSoundChannel);
    return m_pSoundChannel != nullptr;
}

// m_Volume keeps the sound's own volume and the group factor is multiplied in only on the way to
// the channel, so fades never compound it: volume 0.5 with factor 0.5 sends 0.25, as decibels.
// m_TargetVolume is left alone, since fades pass through here too.
void V_SoundNode::ApplyVolume(float volume)
{
    m_Volume = volume;
    if (HasChannel())
        m_pSoundChannel->SetVolume(V_Sound::VolumeToDecibels(volume * m_GroupFactor));
}

// Replaces whatever fade was running. The volume itself does not change here; UpdateFade moves it
// from the next call on, measuring from this tick count in milliseconds.
void V_SoundNode::StartFade(int32_t mode, float from, float to, float seconds)
{
    m_FadeMode = mode;
    m_FadeFrom = from;
    m_FadeTo = to;
    m_FadeDuration = seconds;
    m_FadeStart = GetTickCount();
}

void V_SoundNode::ApplyProperties(const V_SoundProperties& properties)
{
    if (!HasChannel())
        return;
    // The node is reused from sound to sound, so a fade left from the last one must not act on
    // this one.
    m_FadeMode = V_SOUND_FADE_NONE;
    m_SoundType = properties.m_Type;
    m_Format = properties.m_Format;
    m_Priority = properties.m_Priority;
    m_Loop = properties.m_Loop;
    // The group factor must be in place before ApplyVolume below multiplies by it.
    SetVolumeGroups(properties.m_VolumeGroups);
    m_TargetVolume = properties.m_Volume;
    ApplyVolume(properties.m_Volume);
    SetPitch(properties.m_Pitch);
    if ((m_SoundType & V_SOUND_TYPE_3D) != 0)
        Set3DProperties(properties);
    else
        SetPan(properties.m_Pan);
}

bool V_SoundNode::Open(const uint8_t* pBuffer, uint32_t bufferSize, const V_SoundProperties& properties)
{
    V_ASSERT(pBuffer);
    V_ASSERT(bufferSize > 0);
    if (!pBuffer || bufferSize == 0 || !HasChannel())
        return false;
    // Comes before the file is opened because it sets m_Format, which the open reads. If the open
    // fails, the properties stay applied and m_State is unchanged.
    ApplyProperties(properties);
    if (!m_SoundFile.Open(pBuffer, bufferSize, m_Format, &m_pSoundChannel->GetFormat(), false))
        return false;
    m_Duration = m_SoundFile.GetDuration();
    return true;
}

bool V_SoundNode::Open(uint32_t entry, V_ArkHandle hArchive, const V_SoundProperties& properties)
{
    if (!HasChannel())
        return false;
    ApplyProperties(properties);
    if (!m_SoundFile.Open(entry, hArchive, m_Format, &m_pSoundChannel->GetFormat(), false))
        return false;
    m_Duration = m_SoundFile.GetDuration();
    return true;
}

bool V_SoundNode::Play(float fadeIn, V_SoundFinishCallback callback, void* pData)
{
    if (!HasChannel())
        return false;
    SetFinishCallback(callback, pData);
    // Fills the ring before the channel starts, so that playback begins on this sound's data.
    Update();
    if (fadeIn > 0.0f)
    {
        // ApplyVolume(0.0f) overwrites m_Volume, so the fade's end value is saved first. Silencing
        // before the channel starts keeps the opening from being heard at full volume.
        const float volume = m_Volume;
        ApplyVolume(0.0f);
        StartFade(V_SOUND_FADE_IN_AFTER_PLAY, 0.0f, volume, fadeIn);
    }
    if (!m_pSoundChannel->Play())
    {
        // Clears the finish callback without running it; the caller learns of the failure from the
        // return value alone.
        Reset();
        return false;
    }
    m_State = V_SOUND_NODE_STATE_PLAYING;
    return true;
}

// Silence is counted apart from m_BytesWritten: it takes up room in the ring but must not put off
// the end of the sound, which Update judges by file bytes only.
bool V_SoundNode::WriteSilence(uint32_t bytes)
{
    if (!m_pSoundChannel->FillSilence(bytes))
        return false;
    m_SilenceWritten += bytes;
    return true;
}

// Returns false when the sound has played out or the channel refuses data, true while it should go
// on. It does not change m_State itself.
bool V_SoundNode::Update()
{
    if (!HasChannel())
        return false;
    const uint32_t ringSize = V_SOUND_SECONDARY_BUFFER_SIZE;
    const uint32_t cursor = m_pSoundChannel->GetPlayPosition();
    // The cursor is an offset in the ring, so a smaller value means it wrapped: in a ring of 1000,
    // going from 900 to 50 adds 150 bytes. Only one wrap can be told, so calls must come more
    // often than the ring takes to play once.
    if (cursor > m_LastPlayCursor)
        m_BytesPlayed += cursor - m_LastPlayCursor;
    else if (cursor < m_LastPlayCursor)
        m_BytesPlayed += ringSize - m_LastPlayCursor + cursor;
    m_Time = m_SoundFile.GetTime(m_BytesPlayed, m_Loop);

    // Only a file read to its end has ended: a seek sets bytes played = bytes written before anything past the new
    // position is written, and the sound must then be refilled, not stopped.
    if (!m_Loop && m_IsEnd && m_BytesPlayed > 0 && m_BytesPlayed >= m_BytesWritten)
        return false;

    // Signed, because after a seek the cursor's advance can push bytes played past bytes written;
    // that counts as nothing queued. With a ring of 1000, 1500 written and 800 played, 700 are
    // queued and 300 are free.
    const int64_t queued = static_cast<int64_t>(m_BytesWritten) + m_SilenceWritten - m_BytesPlayed;
    const uint32_t writeAhead = queued > 0 ? static_cast<uint32_t>(queued) : 0;
    V_ASSERT(writeAhead <= ringSize);
    uint32_t space = writeAhead < ringSize ? ringSize - writeAhead : 0;

    // The file is used up but its last bytes may still be playing; silence overwrites the old data
    // behind them so that it is not heard again.
    if (m_IsEnd)
    {
        V_ASSERT(!m_Loop);
        if (space > 0 && !WriteSilence(space))
            return false;
    }
    else
    {
        V_ASSERT(space <= V_SOUND_SECONDARY_BUFFER_SIZE);
        while (space > 0)
        {
            uint32_t bytes = space;
            // bytes goes in as the room wanted and comes back as the amount read, which may be
            // less.
            m_IsEnd = m_SoundFile.Read(bytes, g_FillBuffer);
            if (m_IsEnd && m_Loop)
            {
                // Clearing the end flag keeps the loop filling, so a short file is laid down
                // several times: 300 bytes into 1000 free go in as 300, 300, 300 and 100.
                m_SoundFile.Rewind();
                m_IsEnd = false;
            }
            if (bytes == 0)
            {
                // A looping file that gives nothing after its rewind holds no sound: it must not spin here.
                if (!m_IsEnd)
                    break;
            }
            else
            {
                if (!m_pSoundChannel->Write(g_FillBuffer, bytes))
                    return false;
                m_BytesWritten += bytes;
                space -= bytes;
            }
            if (m_IsEnd)
            {
                if (space > 0 && !WriteSilence(space))
                    return false;
                break;
            }
        }
    }
    m_LastPlayCursor = cursor;
    return true;
}

void V_SoundNode::UpdateFade()
{
    if (m_FadeMode == V_SOUND_FADE_NONE)
        return;
    // Linear in time: a fade from 1.0 to 0.0 over 2 seconds stands at 0.75 after half a second.
    const float elapsed = static_cast<float>(V_Timer::GetElapsedTicks(m_FadeStart, GetTickCount())) * 0.001f;
    if (elapsed < m_FadeDuration)
    {
        ApplyVolume(m_FadeFrom + (elapsed / m_FadeDuration) * (m_FadeTo - m_FadeFrom));
        return;
    }
    const int32_t mode = m_FadeMode;
    // Cleared before acting, because Pause(0.0f) does not clear it and the finished fade would
    // otherwise fire again on every call.
    m_FadeMode = V_SOUND_FADE_NONE;
    if (mode == V_SOUND_FADE_OUT_THEN_STOP)
        Stop(0.0f);
    else if (mode == V_SOUND_FADE_OUT_THEN_PAUSE)
        Pause(0.0f);
    else
        ApplyVolume(m_FadeTo);
}

// With a fade the node turns STOPPING, a state in which Pause, Resume and SetVolume are ignored,
// and UpdateFade later calls back with 0. A paused sound is silent already and stops at once. The
// handle and callback stay for TakeFinish.
void V_SoundNode::Stop(float fade)
{
    if (!HasChannel())
        return;
    if (fade > 0.0f && m_State != V_SOUND_NODE_STATE_PAUSED)
    {
        m_State = V_SOUND_NODE_STATE_STOPPING;
        StartFade(V_SOUND_FADE_OUT_THEN_STOP, m_Volume, 0.0f, fade);
        return;
    }
    m_pSoundChannel->Stop();
    m_FadeMode = V_SOUND_FADE_NONE;
    m_Time = 0.0f;
    m_SoundFile.Close();
    m_State = V_SOUND_NODE_STATE_STOPPED;
}

// While fading out, m_State is left as it was, so a Resume in that time only turns the fade round
// and does not start the channel again. The file and byte counters are kept, which lets playback
// carry on from the same place.
void V_SoundNode::Pause(float fade)
{
    if (!HasChannel() || m_State == V_SOUND_NODE_STATE_STOPPING)
        return;
    if (fade > 0.0f)
    {
        StartFade(V_SOUND_FADE_OUT_THEN_PAUSE, m_Volume, 0.0f, fade);
        return;
    }
    m_pSoundChannel->Stop();
    m_State = V_SOUND_NODE_STATE_PAUSED;
}

void V_SoundNode::Resume(float fade)
{
    if (!HasChannel() || m_State == V_SOUND_NODE_STATE_STOPPING)
        return;
    if (fade > 0.0f)
        StartFade(V_SOUND_FADE_IN_AFTER_RESUME, m_Volume, m_TargetVolume, fade);
    else
    {
        // A pause that faded out left the volume at 0; resuming without a fade brings it back at once.
        m_FadeMode = V_SOUND_FADE_NONE;
        ApplyVolume(m_TargetVolume);
    }
    if (m_State == V_SOUND_NODE_STATE_PAUSED)
    {
        if (!m_pSoundChannel->Play())
        {
            Reset();
            return;
        }
    }
    m_State = V_SOUND_NODE_STATE_PLAYING;
}

void V_SoundNode::SetVolume(float volume, float fade)
{
    if (m_State == V_SOUND_NODE_STATE_STOPPING)
        return;
    // Recorded even while paused or fading out, since this is the level Resume returns to.
    m_TargetVolume = volume;
    if (fade > 0.0f && m_State != V_SOUND_NODE_STATE_PAUSED)
    {
        StartFade(V_SOUND_FADE_TO_VOLUME, m_Volume, volume, fade);
        return;
    }
    switch (m_FadeMode)
    {
    case V_SOUND_FADE_NONE:
        ApplyVolume(volume);
        break;
    case V_SOUND_FADE_IN_AFTER_PLAY:
    case V_SOUND_FADE_IN_AFTER_RESUME:
    case V_SOUND_FADE_TO_VOLUME:
        // The fade keeps its timing and heads for the new volume.
        m_FadeTo = volume;
        break;
    default:
        // Fading out to a pause: the end stays 0 and only the start moves. Halfway through, a new
        // volume of 0.4 gives 0.2.
        m_FadeFrom = volume;
        break;
    }
}

void V_SoundNode::SeekToTime(float seconds)
{
    const uint32_t position = m_SoundFile.SeekToTime(seconds);
    // Equal counters mean nothing is queued, so the next Update refills the whole ring from the
    // new position. The end flag is cleared as well, or a sound whose file was already read out
    // would get only silence.
    m_BytesWritten = position;
    m_BytesPlayed = position;
    m_SilenceWritten = 0;
    m_IsEnd = false;
    m_Time = seconds;
}

void V_SoundNode::SetPriority(uint32_t priority)
{
    V_ASSERT(priority <= V_SOUND_PRIORITY_HIGHEST);
    m_Priority = priority;
}

void V_SoundNode::SetPan(float pan)
{
    V_ASSERT((m_SoundType & V_SOUND_TYPE_3D) == 0);
    V_ASSERT(pan >= V_SOUND_PAN_LEFT && pan <= V_SOUND_PAN_RIGHT);
    m_Pan = pan;
    if (HasChannel())
        m_pSoundChannel->SetPan(V_Sound::PanToDirectSound(pan));
}

void V_SoundNode::SetPitch(float pitch)
{
    V_ASSERT(pitch >= 0.0f);
    m_Pitch = pitch;
    if (HasChannel())
        m_pSoundChannel->SetFrequency(V_Sound::PitchToFrequency(pitch, m_pSoundChannel->GetSampleRate()));
}

// The factor is cached here and reaches the channel with the next ApplyVolume.
void V_SoundNode::SetVolumeGroups(uint32_t groups)
{
    m_VolumeGroups = groups;
    m_GroupFactor = V_SoundManager::GetGroupFactor(groups);
}

void V_SoundNode::Set3DProperties(const V_SoundProperties& properties)
{
    m_Position = properties.m_Position;
    m_Velocity = properties.m_Velocity;
    m_ConeOrientation = properties.m_ConeOrientation;
    m_MinDistance = properties.m_MinDistance;
    m_MaxDistance = properties.m_MaxDistance;
    m_InsideConeAngle = properties.m_InsideConeAngle;
    m_OutsideConeAngle = properties.m_OutsideConeAngle;
    m_ConeOutsideVolume = properties.m_ConeOutsideVolume;
    if (HasChannel())
        m_pSoundChannel->Set3DProperties(properties, false);
}

void V_SoundNode::Set3DPosition(const V_Vector& position)
{
    m_Position = position;
    if (HasChannel())
        m_pSoundChannel->Set3DPosition(position, false);
}

void V_SoundNode::Set3DVelocity(const V_Vector& velocity)
{
    m_Velocity = velocity;
    if (HasChannel())
        m_pSoundChannel->Set3DVelocity(velocity, false);
}

void V_SoundNode::Set3DConeOrientation(const V_Vector& orientation)
{
    m_ConeOrientation = orientation;
    if (HasChannel())
        m_pSoundChannel->Set3DConeOrientation(orientation, false);
}

void V_SoundNode::Set3DMinDistance(float minDistance)
{
    V_ASSERT(minDistance > 0.0f);
    m_MinDistance = minDistance;
    if (HasChannel())
        m_pSoundChannel->Set3DMinDistance(minDistance, false);
}

void V_SoundNode::Set3DMaxDistance(float maxDistance)
{
    V_ASSERT(maxDistance > 0.0f);
    m_MaxDistance = maxDistance;
    if (HasChannel())
        m_pSoundChannel->Set3DMaxDistance(maxDistance, false);
}

// Both angles are set together, so a change from 30 and 60 to 90 and 120 never passes through an
// inside angle wider than the outside one.
void V_SoundNode::Set3DConeAngles(uint32_t inside, uint32_t outside)
{
    V_ASSERT(inside <= outside);
    V_ASSERT(inside <= 360 && outside <= 360);
    m_InsideConeAngle = inside;
    m_OutsideConeAngle = outside;
    if (HasChannel())
        m_pSoundChannel->Set3DConeAngles(inside, outside, false);
}

// Kept as a linear 0 to 1 value; only the channel gets decibels.
void V_SoundNode::Set3DConeOutsideVolume(float volume)
{
    V_ASSERT(volume >= 0.0f && volume <= 1.0f);
    m_ConeOutsideVolume = volume;
    if (HasChannel())
        m_pSoundChannel->Set3DConeOutsideVolume(V_Sound::VolumeToDecibels(volume), false);
}

// Frees the node for another sound but keeps its channel. Volume, pitch, type and the other
// properties are left as they are, because the next Open sets them again.
void V_SoundNode::Reset()
{
    m_Time = 0.0f;
    m_BytesWritten = 0;
    m_SilenceWritten = 0;
    m_BytesPlayed = 0;
    m_LastPlayCursor = 0;
    m_pFinishCallback = nullptr;
    m_pFinishData = nullptr;
    m_Handle = 0;
    m_State = V_SOUND_NODE_STATE_FREE;
    m_IsEnd = false;
    m_FadeMode = V_SOUND_FADE_NONE;
    m_SoundFile.Close();
    if (HasChannel())
        m_pSoundChannel->Reset();
}

void V_SoundNode::Finish()
{
    TakeFinish().Run();
}

V_SoundFinish V_SoundNode::TakeFinish()
{
    // Copied before Reset, which clears all three. The node is therefore already free when the
    // callback runs.
    const V_SoundFinish finish{m_pFinishCallback, m_Handle, m_pFinishData};
    Reset();
    return finish;
}
