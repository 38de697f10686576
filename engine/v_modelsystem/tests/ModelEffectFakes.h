/*
 * Lets tests see which effect calls the model system makes. FakeEffectData turns both kinds of
 * request into a string key and gives one counted node per key, and FakeEffects gives a new node
 * per added effect and finds the effect's record by that handle in later calls. Handles are
 * addresses of deque elements, which stay put while the deque grows at its end.
 * InstalledEffectData hands a source to V_ModelData for the length of a scope, so the source must
 * be declared before it and outlive it.
 */
#pragma once
// Recording stand-ins for the effects library: a store of effect data by key and an effect manager whose effects
// are records of what the model system told them.

#include "ScriptedMessageBoxes.h"
#include "v_modelsystem/V_ModelEffectServices.h"
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/files/V_PathName.h"

#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ModelTest
{
// Effect data by key ("id 5", "file Effects\fire.eff"), each node counting the references held on it. Keys in
// missing are never given.
class FakeEffectData : public V_ModelEffectDataSource
{
public:
    V_ModelEffectDataHandle AcquireEffectData(uint32_t resourceID) override
    {
        return Acquire("id " + std::to_string(resourceID));
    }
    V_ModelEffectDataHandle AcquireEffectData(const V_PathName& fileName) override
    {
        return Acquire("file " + VorneTest::ToUtf8(fileName.GetBuffer()));
    }
    void ReleaseEffectData(V_ModelEffectDataHandle hEffectData) override
    {
        // The lookup creates a zero count for a handle not seen before, so a null or foreign
        // handle fails here as well. ASSERT leaves the function, so the count does not go below
        // zero.
        ASSERT_GT(references[hEffectData], 0) << "released once too often";
        --references[hEffectData];
    }

    V_ModelEffectDataHandle Acquire(const std::string& key)
    {
        // Counted before the check for missing keys, so a refused request counts too.
        ++acquires;
        if (missing.count(key))
            return nullptr;
        auto found = nodes.find(key);
        // The first request for a key makes its node and later ones find it again, so equal keys
        // give equal handles.
        if (found == nodes.end())
            found = nodes.emplace(key, &storage.emplace_back()).first;
        ++references[found->second];
        return found->second;
    }
    // The node of a key without taking a reference; null for a missing key.
    V_ModelEffectDataHandle Node(const std::string& key) const
    {
        auto found = nodes.find(key);
        return found == nodes.end() ? nullptr : found->second;
    }
    // Sum of the references still out; 0 means that each one was given back. Two requests for "id
    // 5" and one for "id 6", with one release, give 2, while acquires stays at 3.
    int Held() const
    {
        int held = 0;
        for (const auto& entry : references)
            held += entry.second;
        return held;
    }

    std::set<std::string> missing;
    std::map<std::string, V_ModelEffectDataHandle> nodes;
    std::map<V_ModelEffectDataHandle, int> references;
    std::deque<V_ListNode<V_EffectData*>> storage;
    int acquires = 0;
};

// Installs a source of effect data for one test.
struct InstalledEffectData
{
    explicit InstalledEffectData(V_ModelEffectDataSource* pSource) { V_ModelData::SetEffectDataSource(pSource); }
    // Leaves no source installed, whatever was set before, so two of these must not overlap.
    ~InstalledEffectData() { V_ModelData::SetEffectDataSource(nullptr); }
};

// What the model system did to one effect.
struct FakeEffect
{
    V_ModelEffectDataHandle hData = nullptr;
    bool isAttached = false;
    bool running = false;
    bool removed = false;
    // Times of the starts that took effect; starting a running effect adds nothing.
    std::vector<uint32_t> starts;
    std::vector<uint32_t> stopsAt;
    int stops = 0;
    V_Vector position = V_Vector(0.0f, 0.0f, 0.0f);
    V_Quat orientation;
    V_Vector target = V_Vector(0.0f, 0.0f, 0.0f);
    std::vector<std::pair<float, float>> scales;
    V_Color colors[V_MODEL_EFFECT_COLOR_TOTAL] = {V_COLOR_WHITE, V_Color(0xFF000000u)};
    float intensity = 1.0f;
};

// Effects as nodes of the fake's own; an effect object is only an address here. Effects in dead have died.
class FakeEffects : public V_ModelEffectManager
{
public:
    V_ModelEffectHandle AddEffect(V_ModelEffectDataHandle hEffectData, bool isAttached) override
    {
        V_ListNode<V_Effect*>& node = storage.emplace_back();
        // The address of an int serves as a unique, non-null effect pointer. It may be compared
        // but not dereferenced.
        node.element = reinterpret_cast<V_Effect*>(&objects.emplace_back());
        FakeEffect& effect = effects[&node];
        effect.hData = hEffectData;
        effect.isAttached = isAttached;
        added.push_back(&node);
        return &node;
    }
    void RemoveEffect(V_ModelEffectHandle hEffect) override
    {
        removed.push_back(hEffect);
        // Without this check a null handle would create a record of its own. The record of a
        // removed effect is kept, so that Get can notice a later use.
        if (hEffect)
            effects[hEffect].removed = true;
    }
    // Only counted: the records are not marked as removed.
    void RemoveAll() override { ++removeAlls; }
    bool IsEffectDead(V_ModelEffectHandle hEffect) const override { return dead.count(hEffect) != 0; }

    void StartEffect(V_ModelEffectHandle hEffect, uint32_t time) override
    {
        FakeEffect& effect = Get(hEffect);
        if (effect.running)
            return;
        effect.running = true;
        effect.starts.push_back(time);
    }
    void StopEffect(V_ModelEffectHandle hEffect) override
    {
        FakeEffect& effect = Get(hEffect);
        // Only a stop that ends a running effect counts; stopping twice gives 1.
        effect.stops += effect.running ? 1 : 0;
        effect.running = false;
    }
    void StopEffectAt(V_ModelEffectHandle hEffect, uint32_t time) override
    {
        FakeEffect& effect = Get(hEffect);
        if (effect.running)
            effect.stopsAt.push_back(time);
        // The effect counts as stopped at once, even when the given time lies ahead; the time is
        // only recorded.
        effect.running = false;
    }
    // Unlike Get, this throws for an unknown handle and accepts a removed effect.
    bool IsEffectRunning(V_ModelEffectHandle hEffect) const override { return effects.at(hEffect).running; }
    void SetEffectPosition(V_ModelEffectHandle hEffect, const V_Vector& position) override
    {
        Get(hEffect).position = position;
    }
    void SetEffectOrientation(V_ModelEffectHandle hEffect, const V_Quat& orientation) override
    {
        Get(hEffect).orientation = orientation;
    }
    void SetEffectTargetPosition(V_ModelEffectHandle hEffect, const V_Vector& position) override
    {
        Get(hEffect).target = position;
    }
    void SetEffectScales(V_ModelEffectHandle hEffect, float lifeScale, float sizeScale) override
    {
        Get(hEffect).scales.push_back({lifeScale, sizeScale});
    }
    V_Color GetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel) const override
    {
        return effects.at(hEffect).colors[channel];
    }
    void SetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel, V_Color color) override
    {
        Get(hEffect).colors[channel] = color;
    }
    void SetEffectIntensity(V_ModelEffectHandle hEffect, float intensity) override
    {
        Get(hEffect).intensity = intensity;
    }

    // An effect this fake gave; a test failure for any other handle.
    FakeEffect& Get(V_ModelEffectHandle hEffect)
    {
        // EXPECT reports and goes on, so a record must be returned in any case: a removed effect
        // still gives its own, an unknown handle gives stray.
        auto found = effects.find(hEffect);
        EXPECT_NE(found, effects.end()) << "an effect this manager never gave";
        EXPECT_FALSE(found != effects.end() && found->second.removed) << "an effect used after its removal";
        return found != effects.end() ? found->second : stray;
    }

    std::vector<V_ModelEffectHandle> added;
    std::vector<V_ModelEffectHandle> removed;
    // Filled by the test; no method here adds to it.
    std::set<V_ModelEffectHandle> dead;
    std::map<V_ModelEffectHandle, FakeEffect> effects;
    int removeAlls = 0;
    std::deque<V_ListNode<V_Effect*>> storage;
    std::deque<int> objects;
    FakeEffect stray;
};
} // namespace ModelTest
