/*
 * Exercises a pool of reference-counted resources that are looked up by identifier, using a
 * resource type that counts what is done to it. Each test starts with a manager for 8 identifiers
 * and 3 objects, so identifiers outnumber objects and the pool can run dry. Acquire either shares
 * an object already loaded or takes a free one and loads it; the last Release unloads it and
 * returns it to the pool. The counters are static because the manager creates the objects itself,
 * and SetUp clears the counts before it initialises the manager.
 */
#include "V_Standard/containers/V_ResourceManager.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/text/V_String.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// A resource that counts its loads, unloads and destructions and fails the identifiers it is told to.
class TestResource : public V_Resource
{
public:
    static inline int loads = 0;
    static inline int unloads = 0;
    static inline int destroyed = 0;
    // Identifiers listed here make LoadFromArchive return false.
    static inline std::set<uint32_t> failing;
    static inline bool fileFails = false;
    static inline V_Ark* lastArchive = nullptr;

    ~TestResource() override { ++destroyed; }
    void Reset() override
    {
        V_Resource::Reset();
        payload = 0;
    }
    // Counts unloads, which happen when an object goes back to the pool. Destruction is counted
    // separately, since a pooled object outlives its unloads.
    void ReleaseBuffer() override { ++unloads; }
    bool LoadFromFile(const V_String&) override
    {
        ++loads;
        return !fileFails;
    }
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override
    {
        // Counted before the outcome is known, so failed attempts show up in the total too.
        ++loads;
        lastArchive = pArchive;
        if (failing.count(resourceID))
            return false;
        m_ResourceID = resourceID;
        // The payload is derived from the identifier, so a test can tell whose data an object
        // holds: identifier 5 gives 50.
        payload = static_cast<int>(resourceID) * 10;
        return true;
    }
    bool SaveToFile(const V_String&) override { return true; }
    void CopyFrom(const TestResource& source) { payload = source.payload; }

    int payload = 0;
};

using Manager = V_ResourceManager<TestResource>;

constexpr uint32_t kIDs = 8;
constexpr uint32_t kObjects = 3;

// Initialises the manager before each test and kills it afterwards. A test may kill the manager
// itself, so a second Kill has to be harmless.
class V_ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestResource::loads = TestResource::unloads = TestResource::destroyed = 0;
        TestResource::failing.clear();
        TestResource::fileFails = false;
        Manager::Initialize(kIDs, kObjects, Archive());
    }
    void TearDown() override { Manager::Kill(); }
    // TestResource stores this pointer and never reads through it, so the address of an int is
    // enough to show that the right archive was passed on.
    static V_Ark* Archive() { return reinterpret_cast<V_Ark*>(&s_ArchiveStandIn); }
    static inline int s_ArchiveStandIn = 0;
};

V_String Name(const char16_t* text)
{
    V_String s;
    s = text;
    return s;
}
} // namespace

TEST_F(V_ResourceManagerTest, LoadsAnIdentifierOnceSharesItAndUnloadsAtItsLastRelease)
{
    Manager::Handle first = Manager::Acquire(5);
    ASSERT_NE(first, V_INVALID_HANDLE);
    Manager::Handle second = Manager::Acquire(5);
    EXPECT_EQ(second, first);
    EXPECT_EQ(TestResource::loads, 1);
    EXPECT_EQ(TestResource::lastArchive, Archive());
    EXPECT_EQ(Manager::GetElement(first)->payload, 50);
    EXPECT_EQ(Manager::GetElement(first)->GetRefCount(), 2u);
    // Looking a resource up adds no reference: the two releases below are still enough to unload
    // it.
    EXPECT_EQ(Manager::GetResource(5), first);

    Manager::Release(second);
    EXPECT_EQ(TestResource::unloads, 0);
    EXPECT_EQ(Manager::GetResource(5), first);
    Manager::Release(first);
    EXPECT_EQ(TestResource::unloads, 1);
    EXPECT_EQ(Manager::GetResource(5), V_INVALID_HANDLE);
    EXPECT_EQ(Manager::GetNumUsed(), 0u);

    // The object released last is the next one taken, and the identifier loads again.
    EXPECT_EQ(Manager::Acquire(6), first);
    EXPECT_EQ(TestResource::loads, 2);
}

TEST_F(V_ResourceManagerTest, IdentifiersOutOfRangeAndFailedLoadsGiveTheEmptyHandle)
{
    TestResource::failing = {2};
    struct Case
    {
        uint32_t id;
        int loads;
    };
    // Identifier 8 is the first one past the end, and out-of-range values must be refused before a
    // load is attempted. Identifier 2 appears twice because a failure must not be remembered, and
    // the object taken for the attempt must go back to the pool.
    for (const Case& c : {Case{kIDs, 0}, Case{kIDs + 100, 0}, Case{0xFFFFFFFFu, 0}, Case{2, 1}, Case{2, 1}})
    {
        SCOPED_TRACE(c.id);
        const int before = TestResource::loads;
        EXPECT_EQ(Manager::Acquire(c.id), V_INVALID_HANDLE);
        EXPECT_EQ(TestResource::loads - before, c.loads) << "a failed load is tried again next time";
        EXPECT_EQ(Manager::GetNumUsed(), 0u);
    }
    EXPECT_EQ(Manager::GetResource(2), V_INVALID_HANDLE);
    // Acquire turns an out-of-range identifier into the empty handle without an assertion, while
    // GetResource asserts before it returns the same handle.
    VorneTest::ExpectAssertion(u"resourceID < m_MaxResourceIDs");
    EXPECT_EQ(Manager::GetResource(kIDs), V_INVALID_HANDLE);
}

TEST_F(V_ResourceManagerTest, WithEveryObjectInUseOnlyLoadedIdentifiersSucceed)
{
    Manager::Handle handles[kObjects];
    for (uint32_t i = 0; i < kObjects; ++i)
        ASSERT_NE(handles[i] = Manager::Acquire(i), V_INVALID_HANDLE);
    // Identifier 7 is valid, but loading it would need a fourth object. Creating and loading from
    // a file need a free object as well, so they fail in the same way.
    EXPECT_EQ(Manager::Acquire(7), V_INVALID_HANDLE);
    EXPECT_EQ(Manager::Create(), V_INVALID_HANDLE);
    EXPECT_EQ(Manager::AcquireFromFile(Name(u"a.tga")), V_INVALID_HANDLE);
    // Identifier 1 is already loaded, so this only adds a reference and needs no free object.
    EXPECT_EQ(Manager::Acquire(1), handles[1]);
}

TEST_F(V_ResourceManagerTest, FileLoadsAndCreatedResourcesAreNeverShared)
{
    Manager::Handle a = Manager::AcquireFromFile(Name(u"sky.tga"));
    Manager::Handle b = Manager::AcquireFromFile(Name(u"sky.tga"));
    ASSERT_NE(a, V_INVALID_HANDLE);
    ASSERT_NE(b, V_INVALID_HANDLE);
    // The file name is not used as a key: loading it twice gives two objects, each with its own
    // lifetime. Neither has an archive identifier, which V_MAX_ULONG marks.
    EXPECT_NE(a, b);
    EXPECT_EQ(Manager::GetElement(a)->GetResourceID(), V_MAX_ULONG);
    Manager::Release(a);
    EXPECT_EQ(Manager::GetNumUsed(), 1u);

    TestResource::fileFails = true;
    EXPECT_EQ(Manager::AcquireFromFile(Name(u"missing.tga")), V_INVALID_HANDLE);
    // The count is still 1, held by b, so the failed load gave its object back.
    EXPECT_EQ(Manager::GetNumUsed(), 1u);

    Manager::GetElement(b)->payload = 7;
    // The copy takes the payload through CopyFrom but not the source's references; it starts with
    // one of its own.
    Manager::Handle copy = Manager::CreateCopy(*Manager::GetElement(b));
    ASSERT_NE(copy, V_INVALID_HANDLE);
    EXPECT_EQ(Manager::GetElement(copy)->payload, 7);
    EXPECT_EQ(Manager::GetElement(copy)->GetRefCount(), 1u);
    // AddRef returns the handle it was given, so it can be used inside an assignment. The empty
    // handle passes through unchanged.
    EXPECT_EQ(Manager::AddRef(copy), copy);
    EXPECT_EQ(Manager::GetElement(copy)->GetRefCount(), 2u);
    EXPECT_EQ(Manager::AddRef(V_INVALID_HANDLE), V_INVALID_HANDLE);
}

TEST_F(V_ResourceManagerTest, ReleaseAllUnloadsEverythingAndIdentifiersLoadAgain)
{
    Manager::Acquire(1);
    Manager::Acquire(1);
    Manager::Acquire(3);
    // Ignores the reference counts: identifier 1 has two references and identifier 3 has one, yet
    // there are two unloads, one per object. Handles taken earlier no longer own anything.
    Manager::ReleaseAll();
    EXPECT_EQ(TestResource::unloads, 2);
    EXPECT_EQ(Manager::GetNumUsed(), 0u);
    EXPECT_EQ(Manager::GetResource(1), V_INVALID_HANDLE);
    Manager::Handle again = Manager::Acquire(1);
    EXPECT_EQ(TestResource::loads, 3);
    EXPECT_EQ(Manager::GetElement(again)->GetRefCount(), 1u);
}

TEST_F(V_ResourceManagerTest, AHandleReleasedOnceTooOftenIsReportedAndTheFreeObjectsStayIntact)
{
    Manager::Handle h = Manager::Acquire(4);
    Manager::Release(h);
    // The second release finds a count of 0. Putting the object on the free list again would let
    // two later callers receive the same object, so it must be refused after the report.
    VorneTest::ExpectAssertion(u"m_RefCount > 0");
    Manager::Release(h);
    EXPECT_EQ(TestResource::unloads, 1);
    // Every object can still be handed out exactly once.
    for (uint32_t i = 0; i < kObjects; ++i)
        EXPECT_NE(Manager::Acquire(i), V_INVALID_HANDLE);
    // Identifier 3 is in range, so this fails only because the three objects are in use. A
    // duplicate entry in the free list would have let it succeed.
    EXPECT_EQ(Manager::Acquire(kObjects), V_INVALID_HANDLE);
}

TEST_F(V_ResourceManagerTest, MemoryUsageCountsTheObjectsTableAndNodes)
{
    // With 8 identifiers and 3 objects this is 20 + 40 + 32 + 36 = 128 bytes plus the three
    // objects themselves.
    EXPECT_EQ(Manager::GetMemoryUsage(), 20u + 40u + kObjects * sizeof(TestResource) + kIDs * 4 + kObjects * 12);
}

// Objects are built when first lent out: Kill destroys each built one, in use or back in the pool, and only those.
TEST_F(V_ResourceManagerTest, KillDestroysEveryObjectLentOutAndZeroObjectsLeaveTheManagerAlone)
{
    // Asking for zero objects changes nothing, so the pool of 3 made by SetUp is still there.
    Manager::Initialize(kIDs, 0, nullptr);
    EXPECT_EQ(Manager::GetNumResources(), kObjects);
    for (uint32_t id = 0; id < kObjects; ++id)
        ASSERT_NE(Manager::Acquire(id), V_INVALID_HANDLE);
    Manager::Release(Manager::GetResource(1));
    // Releasing only returns the object to the pool; its destructor waits for Kill.
    EXPECT_EQ(TestResource::destroyed, 0);
    Manager::Kill();
    EXPECT_EQ(TestResource::destroyed, static_cast<int>(kObjects));
    EXPECT_EQ(Manager::GetNumResources(), 0u);
    EXPECT_EQ(Manager::Acquire(0), V_INVALID_HANDLE);

    Manager::Initialize(kIDs, kObjects, Archive());
    ASSERT_NE(Manager::Acquire(4), V_INVALID_HANDLE);
    TestResource::destroyed = 0;
    Manager::Kill();
    // Only one of the three objects was ever lent out, so only one had been constructed and needs
    // destroying.
    EXPECT_EQ(TestResource::destroyed, 1);
}
