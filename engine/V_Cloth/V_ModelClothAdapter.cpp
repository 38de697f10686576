/*
 * Turns a model's requests into calls on the cloth manager and the cloth itself. What must last
 * between calls, such as the last update time and the wait for pinning, is kept in the cloth, so
 * one shared adapter serves all of them. Pins are addressed by their place in the cloth's
 * attachment order, which reading and writing share. After a reset, the next non-empty set of pin
 * positions first carries the cloth over to them; stepping and queueing for drawing are separate
 * calls.
 */
#include "V_Cloth/V_ModelClothAdapter.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Standard/files/V_PathName.h"

#include <algorithm>

namespace
{
// Each pinned node of the cloth in the order it was pinned, with its place in that order, until visit says stop.
template <typename Visit> void ClothAdapterForPins(V_ClothClass* pCloth, Visit visit)
{
    // The list position ends the walk, not the node: an entry without a node or physics is passed
    // over, yet still uses up its number, so later pins keep their places.
    V_CopyList<V_ClothAttachmentPair>::Node* hPosition = nullptr;
    uint32_t k = 0;
    for (V_ClothNode* pNode = pCloth->GetFirstAttachment(hPosition); hPosition;
         pNode = pCloth->GetNextAttachment(hPosition), ++k)
        if (pNode && pNode->m_pPhysics && !visit(*pNode->m_pPhysics, k))
            return;
}

// The cloth's setters of one material colour: the colour with its source, its alpha, its source alone.
struct ClothAdapterColorSetters
{
    void (V_ClothClass::*setColor)(const V_ColorFloat&, DWORD);
    void (V_ClothClass::*setAlpha)(float);
    void (V_ClothClass::*setSource)(DWORD);
};

// The rows must stay in the order of the colour enumeration, because its value is used directly as
// the index: 0 diffuse, 1 ambient, 2 specular, 3 emissive. The table is static, so the returned
// reference stays valid.
const ClothAdapterColorSetters& ClothAdapterSetters(V_ModelClothColor which)
{
    static const ClothAdapterColorSetters kSetters[] = {
        {&V_ClothClass::SetColor, &V_ClothClass::SetAlpha, &V_ClothClass::SetDiffuseSource},
        {&V_ClothClass::SetAmbient, &V_ClothClass::SetAmbientAlpha, &V_ClothClass::SetAmbientSource},
        {&V_ClothClass::SetSpecular, &V_ClothClass::SetSpecularAlpha, &V_ClothClass::SetSpecularSource},
        {&V_ClothClass::SetEmissive, &V_ClothClass::SetEmissiveAlpha, &V_ClothClass::SetEmissiveSource},
    };
    return kSetters[static_cast<uint32_t>(which)];
}
} // namespace

// The adapter is built at the first call and lives until the program ends.
V_ModelClothAdapter& V_ModelClothAdapter::Get()
{
    static V_ModelClothAdapter adapter;
    return adapter;
}

namespace
{
// Marks the cloth so that the manager's own update leaves it to the model; otherwise it would be
// stepped twice. Null passes through, so a failed creation reaches the caller as null.
V_ClothClass* ClothAdapterSteppedByModel(V_ClothClass* pCloth)
{
    if (pCloth)
        pCloth->m_IsSteppedByModel = 1;
    return pCloth;
}
} // namespace

V_ClothClass* V_ModelClothAdapter::CreateCloth(uint32_t resourceID)
{
    return ClothAdapterSteppedByModel(V_ClothManager::CreateClothFromArchive(resourceID));
}

V_ClothClass* V_ModelClothAdapter::CreateCloth(const V_PathName& fileName)
{
    return ClothAdapterSteppedByModel(V_ClothManager::CreateClothFromFile(fileName.GetBuffer()));
}

void V_ModelClothAdapter::DestroyCloth(V_ClothClass* pCloth)
{
    V_ClothManager::DestroyCloth(pCloth);
}

// Puts the nodes back to their starting state and restarts the cloth's clock at the given time, so
// that the span before the reset is not simulated later.
void V_ModelClothAdapter::ResetCloth(V_ClothClass* pCloth, uint32_t time)
{
    pCloth->RestoreInitialState();
    pCloth->m_LastModelUpdateTime = time;
    // The restored nodes need not be where the model is now; the next pin update sees this flag
    // and moves the cloth there first.
    pCloth->m_AwaitsPinning = 1;
}

void V_ModelClothAdapter::ClearColliders(V_ClothClass* pCloth)
{
    pCloth->ClearRigidBodies();
}

void V_ModelClothAdapter::AddCollider(V_ClothClass* pCloth, V_RigidBody* pRigidBody)
{
    pCloth->AddRigidBody(pRigidBody);
}

// Counts by walking the attachments at each call, so keep the result rather than asking in a loop.
uint32_t V_ModelClothAdapter::GetPinCount(V_ClothClass* pCloth)
{
    uint32_t count = 0;
    ClothAdapterForPins(pCloth,
                        [&](V_ClothNodePhysics&, uint32_t)
                        {
                            ++count;
                            return true;
                        });
    return count;
}

// Fills at most the given number of positions; with fewer pins the rest of the array is left
// untouched.
void V_ModelClothAdapter::GetPinPositions(V_ClothClass* pCloth, V_Vector* pPositions, uint32_t count)
{
    ClothAdapterForPins(pCloth,
                        [&](V_ClothNodePhysics& pin, uint32_t k)
                        {
                            if (k < count)
                                pPositions[k] = pin.m_Position;
                            // Stops right after the last wanted pin: with a count of 2 the walk
                            // goes on after place 0 and ends after place 1. A count of 0 visits
                            // one pin and writes nothing.
                            return k + 1 < count;
                        });
}

// Moves the pins to where the model wants them; the free nodes follow through the springs when the
// cloth is next stepped.
void V_ModelClothAdapter::SetPinPositions(V_ClothClass* pCloth, const V_Vector* pPositions, uint32_t count)
{
    // An empty call leaves the flag raised, so the carrying over waits for a call that brings
    // positions.
    if (pCloth->m_AwaitsPinning && count > 0)
    {
        // This has to come before the loop below, while the pins still hold their old positions.
        // Once they are overwritten, the offset between the old and new places is lost.
        CarryOntoPins(pCloth, pPositions, count);
        pCloth->m_AwaitsPinning = 0;
    }
    ClothAdapterForPins(pCloth,
                        [&](V_ClothNodePhysics& pin, uint32_t k)
                        {
                            if (k < count)
                            {
                                pin.m_Position = pPositions[k];
                                // A pin is placed, not simulated: leftover velocity or force would
                                // otherwise enter the spring damping or the next integration as
                                // motion it does not have.
                                pin.m_Velocity.Clear();
                                pin.m_Force.Clear();
                            }
                            return k + 1 < count;
                        });
}

void V_ModelClothAdapter::TransformCloth(V_ClothClass* pCloth, const V_Matrix& transform)
{
    pCloth->TransformNodes(transform);
}

// The adapter only stores this time; working out the elapsed span and setting the new time is up
// to the caller.
uint32_t V_ModelClothAdapter::GetLastUpdateTime(V_ClothClass* pCloth)
{
    return pCloth->m_LastModelUpdateTime;
}

void V_ModelClothAdapter::SetLastUpdateTime(V_ClothClass* pCloth, uint32_t time)
{
    pCloth->m_LastModelUpdateTime = time;
}

// Steps with sub-stepping on and drops both the count of unstable sub-steps and the largest
// correction, so the model gets no word of instability.
void V_ModelClothAdapter::StepCloth(V_ClothClass* pCloth, uint32_t step)
{
    float largestCorrection = 0.0f;
    V_ClothManager::StepCloth(pCloth, step, largestCorrection, true);
}

// Queueing holds for one frame, so a visible cloth needs this call in each frame.
void V_ModelClothAdapter::DrawCloth(V_ClothClass* pCloth)
{
    V_ClothManager::QueueCloth(pCloth);
}

// The colour kind picks a row of the setter table, and the member pointer found there is called on
// the cloth. The alpha and source setters below work the same way.
void V_ModelClothAdapter::SetColor(V_ClothClass* pCloth, V_ModelClothColor which, const V_ColorFloat& color,
                                   uint32_t source)
{
    (pCloth->*ClothAdapterSetters(which).setColor)(color, source);
}

void V_ModelClothAdapter::SetAlpha(V_ClothClass* pCloth, V_ModelClothColor which, float alpha)
{
    (pCloth->*ClothAdapterSetters(which).setAlpha)(alpha);
}

void V_ModelClothAdapter::SetSource(V_ClothClass* pCloth, V_ModelClothColor which, uint32_t source)
{
    (pCloth->*ClothAdapterSetters(which).setSource)(source);
}

void V_ModelClothAdapter::SetPower(V_ClothClass* pCloth, float power)
{
    pCloth->SetPower(power);
}

// The cloth's record colour is what the meshes' tint is: the colour its record hands the drawer.
void V_ModelClothAdapter::SetTintColor(V_ClothClass* pCloth, V_Color color)
{
    pCloth->SetRecordColor(color);
}

// Values outside 0 to 1 are pulled to the nearer end, so 1.2 becomes 1 and -0.5 becomes 0. The
// draw factor and scale setters pass their values on unchanged.
void V_ModelClothAdapter::SetOpacity(V_ClothClass* pCloth, float opacity)
{
    pCloth->SetOpacity(std::clamp(opacity, 0.0f, 1.0f));
}

void V_ModelClothAdapter::SetDrawFactor(V_ClothClass* pCloth, float drawFactor)
{
    pCloth->SetDrawFactor(drawFactor);
}

// The key-framed colours are the cloth's tints of its material colours and its further colour; the scalar scales
// its ambient colour.
void V_ModelClothAdapter::GetKeyFrameColors(V_ClothClass* pCloth, V_ModelClothKeyFrameColors& out)
{
    // The first four places follow the order of the setter table and the fifth is the extra
    // colour. The setter below must use the same places, or a saved set would come back with its
    // colours swapped.
    out.m_Colors[0] = pCloth->GetDiffuseTint();
    out.m_Colors[1] = pCloth->GetAmbientTint();
    out.m_Colors[2] = pCloth->GetSpecularTint();
    out.m_Colors[3] = pCloth->GetEmissiveTint();
    out.m_Colors[4] = pCloth->GetExtraColor();
    out.m_Scalar = pCloth->GetAmbientScale();
}

// Overwrites all six values at once; to change a single one, read the set, alter it and write it
// back.
void V_ModelClothAdapter::SetKeyFrameColors(V_ClothClass* pCloth, const V_ModelClothKeyFrameColors& colors)
{
    pCloth->SetDiffuseTint(colors.m_Colors[0]);
    pCloth->SetAmbientTint(colors.m_Colors[1]);
    pCloth->SetSpecularTint(colors.m_Colors[2]);
    pCloth->SetEmissiveTint(colors.m_Colors[3]);
    pCloth->SetExtraColor(colors.m_Colors[4]);
    pCloth->SetAmbientScale(colors.m_Scalar);
}

void V_ModelClothAdapter::SetScale(V_ClothClass* pCloth, float scale)
{
    pCloth->SetScale(scale);
}
