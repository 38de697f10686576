/*
 * Edits the skeleton list, joint groups and joint properties of a model definition. Skeletons are
 * kept either as IDs or as names, chosen by m_IsUsingIDs, and both lists share m_SkeletonCount.
 * Cloth attachments refer to joint groups by index through m_ParentLinkIndex, so an edit that
 * moves groups also renumbers those links. Joint properties have their own array and count, and no
 * cloth link is touched when they change. The array work itself is left to the Arrays helpers.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "v_modelsystem/data/V_ModelDataArrays.h"

#include "V_Standard/system/V_Assert.h"

namespace Arrays = V_ModelDataArrays;

// An index out of range or a missing ID list asserts and changes nothing. The list must already
// have its size, since setting never grows it.
void V_ModelData::SetSkeletonID(uint32_t skeletonIndex, uint32_t id)
{
    V_ASSERT(skeletonIndex < m_SkeletonCount);
    V_ASSERT(m_pSkeletonIDs);
    if (skeletonIndex < m_SkeletonCount && m_pSkeletonIDs)
        m_pSkeletonIDs[skeletonIndex] = id;
}

void V_ModelData::SetSkeletonName(uint32_t skeletonIndex, const V_PathName& name)
{
    V_ASSERT(skeletonIndex < m_SkeletonCount);
    V_ASSERT(m_pSkeletonNames);
    if (skeletonIndex < m_SkeletonCount && m_pSkeletonNames)
        m_pSkeletonNames[skeletonIndex] = name;
}

// Only the list in use is swapped; the other one holds nothing that m_SkeletonCount describes.
void V_ModelData::SwapSkeletons(uint32_t skeletonIndex1, uint32_t skeletonIndex2)
{
    V_ASSERT(skeletonIndex1 < m_SkeletonCount);
    V_ASSERT(skeletonIndex2 < m_SkeletonCount);
    if (m_IsUsingIDs)
        Arrays::Swap(m_pSkeletonIDs, m_SkeletonCount, skeletonIndex1, skeletonIndex2);
    else
        Arrays::Swap(m_pSkeletonNames, m_SkeletonCount, skeletonIndex1, skeletonIndex2);
}

// An index equal to the count is allowed and appends. A model that uses names refuses the call,
// because the count is shared: growing the ID list would raise it without adding a name.
void V_ModelData::InsertSkeletonID(uint32_t skeletonIndex, uint32_t id)
{
    V_ASSERT(m_IsUsingIDs);
    V_ASSERT(skeletonIndex <= m_SkeletonCount);
    if (!m_IsUsingIDs)
        return;
    Arrays::Insert(m_pSkeletonIDs, m_SkeletonCount, skeletonIndex, id);
}

void V_ModelData::InsertSkeletonName(uint32_t skeletonIndex, const V_PathName& name)
{
    V_ASSERT(!m_IsUsingIDs);
    V_ASSERT(skeletonIndex <= m_SkeletonCount);
    if (m_IsUsingIDs)
        return;
    Arrays::Insert(m_pSkeletonNames, m_SkeletonCount, skeletonIndex, name);
}

void V_ModelData::RemoveSkeleton(uint32_t skeletonIndex)
{
    if (m_SkeletonCount == 0)
        return;
    V_ASSERT(skeletonIndex < m_SkeletonCount);
    if (m_IsUsingIDs)
        Arrays::Remove(m_pSkeletonIDs, m_SkeletonCount, skeletonIndex);
    else
        Arrays::Remove(m_pSkeletonNames, m_SkeletonCount, skeletonIndex);
}

// Frees both lists whichever one is in use, then drops the joint groups too, which also unlinks
// the cloth attachments. Joint properties are kept.
void V_ModelData::ClearSkeletons()
{
    V_FreeArray(m_pSkeletonIDs);
    V_FreeArray(m_pSkeletonNames);
    m_SkeletonCount = 0;
    ClearJointGroups();
}

// Passes the parent link of each cloth attachment through Arrays::Renumbered, so that it keeps
// naming the same group after the groups move. The last argument is the second index of a swap;
// inserting and removing pass 0 for it.
void V_ModelData::RenumberClothJointGroups(Arrays::Renumbering how, uint32_t index, uint32_t other)
{
    V_ASSERT(m_pClothAttachments || m_ClothAttachmentCount == 0);
    for (uint32_t cloth = 0; cloth < m_ClothAttachmentCount; ++cloth)
    {
        // A reference, so the new number is written back into the attachment.
        uint32_t& link = m_pClothAttachments[cloth].m_ParentLinkIndex;
        link = Arrays::Renumbered(link, how, index, other);
    }
}

void V_ModelData::SetJointGroup(uint32_t groupIndex, const V_JointGroup& group)
{
    V_ASSERT(groupIndex < m_JointGroupCount);
    V_ASSERT(m_pJointGroups);
    if (groupIndex < m_JointGroupCount && m_pJointGroups)
        m_pJointGroups[groupIndex] = group;
}

void V_ModelData::SwapJointGroups(uint32_t groupIndex1, uint32_t groupIndex2)
{
    V_ASSERT(groupIndex1 < m_JointGroupCount);
    V_ASSERT(groupIndex2 < m_JointGroupCount);
    // Checked before anything changes, since renumbering the links without swapping the groups
    // would leave cloth attached to the wrong ones.
    if (groupIndex1 >= m_JointGroupCount || groupIndex2 >= m_JointGroupCount)
        return;
    RenumberClothJointGroups(Arrays::Renumbering::Swap, groupIndex1, groupIndex2);
    Arrays::Swap(m_pJointGroups, m_JointGroupCount, groupIndex1, groupIndex2);
}

void V_ModelData::RemoveJointGroup(uint32_t groupIndex)
{
    if (m_JointGroupCount == 0)
        return;
    V_ASSERT(groupIndex < m_JointGroupCount);
    V_ASSERT(m_pJointGroups);
    if (groupIndex >= m_JointGroupCount)
        return;
    // The links are given the same index that is removed from the array below; both steps have to
    // happen together.
    RenumberClothJointGroups(Arrays::Renumbering::Remove, groupIndex, 0);
    Arrays::Remove(m_pJointGroups, m_JointGroupCount, groupIndex);
}

void V_ModelData::InsertJointGroup(uint32_t groupIndex, const V_JointGroup& group)
{
    V_ASSERT(m_pJointGroups || m_JointGroupCount == 0);
    // An index past the end becomes an append: with 3 groups, index 9 turns into 3. This is done
    // before renumbering so that the links and the array work from the same index.
    groupIndex = groupIndex > m_JointGroupCount ? m_JointGroupCount : groupIndex;
    RenumberClothJointGroups(Arrays::Renumbering::Insert, groupIndex, 0);
    Arrays::Insert(m_pJointGroups, m_JointGroupCount, groupIndex, group);
}

// A group added at the end moves no other group, so the cloth links need no renumbering.
void V_ModelData::AddJointGroup(const V_JointGroup& group)
{
    V_ASSERT(m_pJointGroups || m_JointGroupCount == 0);
    Arrays::Append(m_pJointGroups, m_JointGroupCount, group);
}

// The links are reset to V_MAX_ULONG, the value for no parent group, because an old index could
// otherwise name an unrelated group added later.
void V_ModelData::ClearJointGroups()
{
    // No group is left for a cloth to hang on.
    for (uint32_t cloth = 0; cloth < m_ClothAttachmentCount; ++cloth)
        m_pClothAttachments[cloth].m_ParentLinkIndex = V_MAX_ULONG;
    Arrays::Clear(m_pJointGroups, m_JointGroupCount);
}

void V_ModelData::SetJointProperties(uint32_t jointIndex, const V_JointProperties& properties)
{
    V_ASSERT(jointIndex < m_JointPropertiesCount);
    V_ASSERT(m_pJointProperties);
    if (jointIndex < m_JointPropertiesCount && m_pJointProperties)
        m_pJointProperties[jointIndex] = properties;
}

void V_ModelData::SwapJointProperties(uint32_t jointIndex1, uint32_t jointIndex2)
{
    V_ASSERT(jointIndex1 < m_JointPropertiesCount);
    V_ASSERT(jointIndex2 < m_JointPropertiesCount);
    Arrays::Swap(m_pJointProperties, m_JointPropertiesCount, jointIndex1, jointIndex2);
}

void V_ModelData::RemoveJointProperties(uint32_t jointIndex)
{
    if (m_JointPropertiesCount == 0)
        return;
    V_ASSERT(jointIndex < m_JointPropertiesCount);
    V_ASSERT(m_pJointProperties);
    Arrays::Remove(m_pJointProperties, m_JointPropertiesCount, jointIndex);
}

// Nothing is renumbered here, so a caller that keeps joint indices of its own has to adjust them.
void V_ModelData::InsertJointProperties(uint32_t jointIndex, const V_JointProperties& properties)
{
    V_ASSERT(m_pJointProperties || m_JointPropertiesCount == 0);
    Arrays::Insert(m_pJointProperties, m_JointPropertiesCount, jointIndex, properties);
}

void V_ModelData::AddJointProperties(const V_JointProperties& properties)
{
    V_ASSERT(m_pJointProperties || m_JointPropertiesCount == 0);
    Arrays::Append(m_pJointProperties, m_JointPropertiesCount, properties);
}

void V_ModelData::ClearJointProperties()
{
    Arrays::Clear(m_pJointProperties, m_JointPropertiesCount);
}

// Replaces the array instead of resizing it, so earlier properties are lost even when the count
// stays the same. A count of 0 leaves the array empty.
void V_ModelData::SetJointPropertiesCount(uint32_t count)
{
    ClearJointProperties();
    if (count == 0)
        return;
    m_pJointProperties = V_NewArray<V_JointProperties>(count, V_THIS_FILE, __LINE__);
    // Set only once the array exists, so the count never describes memory that has not been
    // allocated.
    m_JointPropertiesCount = count;
}
