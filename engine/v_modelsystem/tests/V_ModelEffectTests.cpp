/*
 * Checks who holds effect data and effects, and for how long. V_ModelData is read from bytes or
 * built in code against a fake source that counts references: once its handles exist, edits must
 * keep one slot per attachment in step, and releasing them must bring the count back to zero.
 * V_ModelManager passes effects on to an effect manager that others may share, and keeps a bounded
 * list of detached effects that it removes itself. The source is installed before a definition is
 * read, because reading is when the data is taken.
 */
#include "ModelEffectFakes.h"
#include "ModelTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_PathName.h"

#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using ModelTest::FakeEffectData;
using ModelTest::FakeEffects;

using InstalledSource = ModelTest::InstalledEffectData;

V_EffectAttachment ByID(uint32_t id)
{
    V_EffectAttachment attachment;
    attachment.SetResourceID(id);
    return attachment;
}

V_EffectAttachment ByName(const char16_t* name)
{
    V_EffectAttachment attachment;
    attachment.SetFileName(V_PathName(name));
    return attachment;
}

// Names an attachment the way the fake source names its data, for example "id 5" or "file
// Effects\fire.eff". The missing lists and the calls to Node use the same form, so the spelling
// must stay the same in each place.
std::string Key(const V_EffectAttachment& attachment)
{
    if (attachment.IsUsingIDs())
        return "id " + std::to_string(attachment.GetResourceID());
    V_PathName name;
    attachment.GetFileName(name);
    return "file " + VorneTest::ToUtf8(name.GetBuffer());
}

// A definition with effects 5 (by identifier), "Effects\fire.eff" and 99 (which the source cannot give).
std::vector<uint8_t> ThreeEffects()
{
    ModelDataFileWriter w;
    w.effects = {ByID(5), ByName(u"Effects\\fire.eff"), ByID(99)};
    return w.Build();
}

// Returns what Read returns, so a test can also feed it bytes that must be refused.
bool ReadModel(V_ModelData& data, const std::vector<uint8_t>& bytes)
{
    return ModelTest::ReadSome(bytes, [&](V_File& f) { return data.Read(f); });
}

// Every attachment's slot holds the data of its own key, and the definition holds exactly one reference per slot.
void ExpectInStep(const V_ModelData& data, const FakeEffectData& source, const char* what)
{
    // Counts slots, not different data: two slots with the same effect need two references. A slot
    // whose data is missing is null and adds none.
    int filled = 0;
    for (uint32_t i = 0; i < data.GetEffectAttachmentCount(); ++i)
    {
        const V_ModelEffectDataHandle hData = data.GetEffectDataHandle(i);
        EXPECT_EQ(hData, source.Node(Key(data.GetEffectAttachment(i)))) << what << ", slot " << i;
        filled += hData ? 1 : 0;
    }
    EXPECT_EQ(source.Held(), filled) << what;
}
} // namespace

// Loading takes the data, reading again replaces it, Reset gives it back, and a refused file never
// asks for it.
TEST(V_ModelDataEffects, ALoadedDefinitionHoldsTheDataOfItsEffectsUntilItIsReset)
{
    FakeEffectData source;
    source.missing = {"id 99"};
    InstalledSource installed(&source);
    V_ModelData data;
    ASSERT_TRUE(ReadModel(data, ThreeEffects()));
    // Tells whether the table of handles exists, not whether its slots are filled; it is true
    // although slot 2 is null.
    EXPECT_TRUE(data.AreEffectDataHandlesHeld());
    ASSERT_NE(data.GetEffectDataHandle(0), nullptr);
    EXPECT_EQ(data.GetEffectDataHandle(0), source.Node("id 5"));
    EXPECT_EQ(data.GetEffectDataHandle(1), source.Node("file Effects\\fire.eff"));
    EXPECT_EQ(data.GetEffectDataHandle(2), nullptr);
    EXPECT_EQ(source.Held(), 2);

    // Reading again gives the first data back before the second file takes its own.
    ASSERT_TRUE(ReadModel(data, ThreeEffects()));
    // Would be 4 if the references of the first read were kept.
    EXPECT_EQ(source.Held(), 2);
    data.Reset();
    EXPECT_FALSE(data.AreEffectDataHandlesHeld());
    EXPECT_EQ(source.Held(), 0);

    // A refused file loads no effect data at all.
    source.acquires = 0;
    const std::vector<uint8_t> bytes = ThreeEffects();
    // One byte short, so the failure comes at the very end of the file. No acquire by then means
    // the data is taken only after the whole file has been accepted.
    EXPECT_FALSE(ReadModel(data, ModelTest::Prefix(bytes, bytes.size() - 1)));
    EXPECT_EQ(source.acquires, 0);
    EXPECT_FALSE(data.AreEffectDataHandlesHeld());

    // The refused read leaves neither attachments nor a table, so index 0 trips both assertions
    // before null is returned. They are announced before the call that raises them.
    VorneTest::ExpectAssertion(u"index < m_EffectAttachmentCount");
    VorneTest::ExpectAssertion(u"m_pEffectDataHandles");
    EXPECT_EQ(data.GetEffectDataHandle(0), nullptr);
}

// Each case starts from slots 5, fire.eff and a null one for 99, makes one edit, and compares
// slots and reference count with the attachments that result. Removing the first, for example,
// leaves fire.eff and the null slot, with one reference held.
TEST(V_ModelDataEffects, AttachmentEditsKeepTheHeldDataInStep)
{
    struct Case
    {
        const char* what;
        std::function<void(V_ModelData&)> edit;
    };
    // Several cases pass in an attachment got from the definition being edited. Setting one to
    // itself must end with the same single reference, and setting slot 2 to effect 5 must add a
    // second one to data already held.
    const Case cases[] = {
        {"set to another", [](V_ModelData& d) { d.SetEffectAttachment(0, ByID(7)); }},
        {"set to the same", [](V_ModelData& d) { d.SetEffectAttachment(1, d.GetEffectAttachment(1)); }},
        {"set to one shared", [](V_ModelData& d) { d.SetEffectAttachment(2, d.GetEffectAttachment(0)); }},
        {"set a missing one", [](V_ModelData& d) { d.SetEffectAttachment(0, ByID(99)); }},
        {"swap", [](V_ModelData& d) { d.SwapEffectAttachments(0, 2); }},
        {"remove first", [](V_ModelData& d) { d.RemoveEffectAttachment(0); }},
        {"remove last", [](V_ModelData& d) { d.RemoveEffectAttachment(2); }},
        {"add by name", [](V_ModelData& d) { d.AddEffectAttachment(ByName(u"Effects\\smoke.eff")); }},
        {"add a copy", [](V_ModelData& d) { d.AddEffectAttachment(d.GetEffectAttachment(1)); }},
        {"remove all, then add",
         [](V_ModelData& d)
         {
             // Emptying the list must not end the held state: the attachment added afterwards has
             // to get its data without another call to CreateEffectDataHandles.
             while (d.GetEffectAttachmentCount() > 0)
                 d.RemoveEffectAttachment(0);
             d.AddEffectAttachment(ByID(8));
         }},
    };
    for (const Case& c : cases)
    {
        // A fresh source for each case, so no count carries over. It is declared outside the inner
        // block because the definition gives its data back on destruction and needs the source
        // until then.
        FakeEffectData source;
        source.missing = {"id 99"};
        InstalledSource installed(&source);
        {
            V_ModelData data;
            ASSERT_TRUE(ReadModel(data, ThreeEffects()));
            c.edit(data);
            ExpectInStep(data, source, c.what);
        }
        // The definition went out of scope just above, so this checks that its destructor released
        // what the edit left behind.
        EXPECT_EQ(source.Held(), 0) << c.what;
    }
}

// Until CreateEffectDataHandles is called, attachments can be added and swapped without touching
// the source.
TEST(V_ModelDataEffects, ADefinitionBuiltInCodeTakesItsDataOnlyWhenAsked)
{
    FakeEffectData source;
    InstalledSource installed(&source);
    V_ModelData data;
    // With no attachments there are no slots to fill, yet the handles count as held from here on,
    // so they have to be released before the next part.
    data.CreateEffectDataHandles();
    EXPECT_TRUE(data.AreEffectDataHandlesHeld());
    data.ReleaseEffectDataHandles();

    data.AddEffectAttachment(ByID(1));
    data.AddEffectAttachment(ByID(2));
    data.SwapEffectAttachments(0, 1);
    EXPECT_EQ(source.acquires, 0);
    // Asking for a handle while none are held is an error of the caller: it asserts and gives
    // null.
    VorneTest::ExpectAssertion(u"m_pEffectDataHandles");
    EXPECT_EQ(data.GetEffectDataHandle(0), nullptr);

    data.CreateEffectDataHandles();
    ExpectInStep(data, source, "created");
    // A second create asserts and takes nothing more: the count stays at 2 for the two attachments
    // instead of rising to 4.
    VorneTest::ExpectAssertion(u"m_pEffectDataHandles == NULL");
    data.CreateEffectDataHandles();
    ExpectInStep(data, source, "created twice");
    data.ReleaseEffectDataHandles();
    EXPECT_EQ(source.Held(), 0);
    // Releasing with nothing held is allowed, and no assertion is announced for it.
    data.ReleaseEffectDataHandles();
}

// With no source installed the table is still made, only with null slots. Asking for a handle
// therefore raises no assertion, unlike in a definition that holds no table, and the table still
// grows with an added attachment.
TEST(V_ModelDataEffects, WithoutASourceTheSlotsStayEmpty)
{
    V_ModelData data;
    ASSERT_TRUE(ReadModel(data, ThreeEffects()));
    EXPECT_TRUE(data.AreEffectDataHandlesHeld());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(data.GetEffectDataHandle(i), nullptr);
    data.SetEffectAttachment(0, ByID(3));
    data.AddEffectAttachment(ByID(4));
    EXPECT_EQ(data.GetEffectDataHandle(3), nullptr);
}

namespace
{
// A handle that is not null and is the same on each call, since the node is static; tests can
// compare it with what an effect was given.
V_ModelEffectDataHandle SomeData()
{
    static V_ListNode<V_EffectData*> node;
    return &node;
}
} // namespace

// Each call must be harmless without an effect manager, even with a handle that belongs to another
// one.
TEST(V_ModelManagerEffects, WithoutAnEffectManagerEffectsAreSkipped)
{
    V_ModelManager manager;
    EXPECT_EQ(manager.GetEffectManager(), nullptr);
    EXPECT_EQ(manager.AddEffect(SomeData()), nullptr);
    FakeEffects elsewhere;
    const V_ModelEffectHandle hForeign = elsewhere.AddEffect(SomeData(), true);
    EXPECT_EQ(manager.GetEffect(hForeign), nullptr);
    manager.RemoveEffect(hForeign);
    manager.RemoveAllEffects();
    // The list takes the handle without looking it up. With no manager to ask, the next
    // UpdateDetachedEffects just drops the entry and leaves the foreign effect alone.
    manager.AddDetachedEffect(hForeign);
    EXPECT_EQ(manager.GetDetachedEffectCount(), 1u);
    manager.UpdateDetachedEffects();
    EXPECT_EQ(manager.GetDetachedEffectCount(), 0u);
    EXPECT_TRUE(elsewhere.removed.empty());
}

TEST(V_ModelManagerEffects, EffectsGoThroughTheEffectManagerAsAttachedEffects)
{
    V_ModelManager manager;
    FakeEffects effects;
    manager.SetEffectManager(&effects);
    const V_ModelEffectHandle hEffect = manager.AddEffect(SomeData());
    ASSERT_NE(hEffect, nullptr);
    ASSERT_EQ(effects.added.size(), 1u);
    EXPECT_EQ(effects.effects[hEffect].hData, SomeData());
    EXPECT_TRUE(effects.effects[hEffect].isAttached);
    // GetEffect gives the element of the handle's list node, and null for a null handle.
    EXPECT_EQ(manager.GetEffect(hEffect), hEffect->element);
    EXPECT_EQ(manager.GetEffect(nullptr), nullptr);
    manager.RemoveEffect(hEffect);
    EXPECT_EQ(effects.removed, std::vector<V_ModelEffectHandle>{hEffect});
}

// The effect manager is shared, so clearing a model manager may remove only the effects in its own
// detached list.
TEST(V_ModelManagerEffects, ResetAndDestroyAllRemoveOnlyTheEffectsTheManagerKeeps)
{
    V_ModelManager manager;
    FakeEffects effects;
    manager.SetEffectManager(&effects);
    // An effect placed in the shared effect manager by someone else (a placed effect) runs on through every reset.
    const V_ModelEffectHandle hPlaced = effects.AddEffect(SomeData(), false);
    struct Case
    {
        const char* name;
        void (*clear)(V_ModelManager&);
    };
    // Reset has to stay last: the check after the loop expects the effect manager to be gone, and
    // only Reset is expected to forget it.
    const Case cases[] = {{"RemoveAllEffects", [](V_ModelManager& m) { m.RemoveAllEffects(); }},
                          {"DestroyAll", [](V_ModelManager& m) { m.DestroyAll(); }},
                          {"Reset", [](V_ModelManager& m) { m.Reset(); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again in each round, so that a case does not depend on what the one before did to
        // the manager.
        manager.SetEffectManager(&effects);
        effects.removed.clear();
        const V_ModelEffectHandle hDetached = manager.AddEffect(SomeData());
        manager.AddDetachedEffect(hDetached);
        c.clear(manager);
        EXPECT_EQ(effects.removed, std::vector<V_ModelEffectHandle>{hDetached});
        // A remove-all on the shared manager would also end hPlaced, so it must not be used even
        // by RemoveAllEffects.
        EXPECT_EQ(effects.removeAlls, 0);
        EXPECT_EQ(manager.GetDetachedEffectCount(), 0u);
        EXPECT_FALSE(effects.effects[hPlaced].removed);
    }
    // Reset also forgets the effect manager; a second one removes nothing more.
    EXPECT_EQ(manager.GetEffectManager(), nullptr);
    effects.removed.clear();
    manager.Reset();
    EXPECT_TRUE(effects.removed.empty());
}

// A full list gives up its oldest entry for a new one, and an update removes entries that have
// died without disturbing the rest.
TEST(V_ModelManagerEffects, DetachedEffectsAreBoundedAndRemovedOnceTheyDie)
{
    V_ModelManager manager;
    FakeEffects effects;
    manager.SetEffectManager(&effects);
    std::vector<V_ModelEffectHandle> handed;
    // Runs one time more than the limit on purpose, so the last pass hands an effect to a full
    // list.
    for (uint32_t i = 0; i <= V_MODEL_DETACHED_EFFECT_TOTAL; ++i)
    {
        handed.push_back(manager.AddEffect(SomeData()));
        manager.AddDetachedEffect(handed.back());
    }
    // The 513th takes the place of the first, which is removed.
    EXPECT_EQ(manager.GetDetachedEffectCount(), V_MODEL_DETACHED_EFFECT_TOTAL);
    EXPECT_EQ(effects.removed, std::vector<V_ModelEffectHandle>{handed[0]});

    effects.removed.clear();
    effects.dead = {handed[1], handed[300], handed.back()};
    manager.UpdateDetachedEffects();
    // The newest entry took the place of the first but is still visited last: the removals come in
    // the order in which the effects were handed over.
    EXPECT_EQ(effects.removed, (std::vector<V_ModelEffectHandle>{handed[1], handed[300], handed.back()}));
    EXPECT_EQ(manager.GetDetachedEffectCount(), V_MODEL_DETACHED_EFFECT_TOTAL - 3);

    // An entry without an effect is reported and kept; the others are still looked at.
    effects.removed.clear();
    // Without an element the manager cannot ask whether the effect lives, so handed[2] stays
    // although it is listed as dead. Only handed[3] goes, which makes four entries removed since
    // the list was full.
    handed[2]->element = nullptr;
    effects.dead = {handed[2], handed[3]};
    VorneTest::ExpectAssertion(u"pEffect");
    manager.UpdateDetachedEffects();
    EXPECT_EQ(effects.removed, std::vector<V_ModelEffectHandle>{handed[3]});
    EXPECT_EQ(manager.GetDetachedEffectCount(), V_MODEL_DETACHED_EFFECT_TOTAL - 4);
}
