/*
 * Exercises pointer validation, the liveness tracking behind CValidatedObject, tagged raw
 * allocation, start and shutdown reporting, and the pointer list. The fixture's observer joins the
 * two strings of a KVReport call into one entry of reports, so the tests can check the wording,
 * number and order of messages. Stale addresses are kept as integers in volatile variables and
 * turned back into pointers after the object is destroyed. The reporting and memory services are
 * process-wide, so the fixture resets them around each test, and reports is cleared between the
 * phases of a longer test.
 */
#include "app/MemoryManager.h"
#include "app/CPointerList.h"
#include "app/KVReport.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        KVReport::start();
        // Attached after start(), so whatever start() itself reports does not land in reports and
        // spoil the exact counts below.
        KVReport::SetObserver(
            [this](const std::string& c, const std::string& t) { reports.push_back(c + t); });
        MemoryManager::ResetForTests();
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be detached before the fixture and its
        // reports vector go away.
        KVReport::SetObserver(nullptr);
        KVReport::ResetForTests();
        MemoryManager::ResetForTests();
    }
    testsupport::ScopedUserFolders folders;
    std::vector<std::string> reports;
};

// Made from an integer, with no object behind it; the tests expect it to be refused on its value
// alone.
const void* FreedPattern() {
    return reinterpret_cast<const void*>(uintptr_t{0xDDDDDDDD});
}
// Where uintptr_t has 32 bits the cast cuts this down to the value of FreedPattern(); with 64 bits
// the two are different addresses and both must be refused.
const void* FreedPattern64() {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(0xDDDDDDDDDDDDDDDDull));
}

TEST_F(MemoryTest, ValidateRawPointerSaysWhyAPointerFails) {
    int object = 0;
    EXPECT_FALSE(
        MemoryManager::validateRawPointer(nullptr, MemoryManager::VALID_OBJECT_BIT_PATTERN, "gumps.cpp", 12));
    // The code 0 is not the accepted word either, yet the report names the pointer: the address is
    // judged before the validation code.
    EXPECT_FALSE(MemoryManager::validateRawPointer(FreedPattern(), 0, "objects.cpp", 34));
    EXPECT_FALSE(MemoryManager::validateRawPointer(FreedPattern64(), 0, "objects.cpp", 35));
    EXPECT_FALSE(MemoryManager::validateRawPointer(&object, 0xDDDDDDDD, "mouse.cpp", 56));
    EXPECT_TRUE(MemoryManager::validateRawPointer(&object, 0xFEEDBEEF, "mouse.cpp", 78));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(
        reports[0],
        "KVReport::warning: MemoryManager::validateRawPointer: p == 0, from file 'gumps.cpp', line '12'\n");
    EXPECT_EQ(reports[1], "KVReport::warning: MemoryManager::validateRawPointer: p == 0xdddddddd, from file "
                          "'objects.cpp', line '34'\n");
    // The 64-bit pattern is reported with the same short text as the 32-bit one, so only the line
    // number tells the two messages apart.
    EXPECT_EQ(reports[2], "KVReport::warning: MemoryManager::validateRawPointer: p == 0xdddddddd, from file "
                          "'objects.cpp', line '35'\n");
    EXPECT_EQ(reports[3], "KVReport::warning: MemoryManager::validateRawPointer: validation_code != "
                          "MemoryManager::VALID_OBJECT_BIT_PATTERN, from file 'mouse.cpp', line '56'\n");
}

class Stamped : public CValidatedObject {
public:
    int value = 5;
};
class DerivedStamped : public Stamped {
public:
    double more = 1.5;
};

TEST_F(MemoryTest, LiveObjectsPassAndDestroyedOnesFailWithoutBeingRead) {
    // A baseline, because validated objects created elsewhere in the process may already be
    // counted.
    const size_t before = CValidatedObject::LiveCount();
    auto* object = new DerivedStamped;
    EXPECT_EQ(CValidatedObject::LiveCount(), before + 1);
    EXPECT_EQ(object->ValidationWord(), MemoryManager::VALID_OBJECT_BIT_PATTERN);
    EXPECT_TRUE(VALIDATE_POINTER(object));
    EXPECT_TRUE(reports.empty());

    // What a stale member pointer holds after its object went away.
    volatile uintptr_t address = reinterpret_cast<uintptr_t>(object);
    delete object;
    // Reading the volatile integer hides from the optimizer that this pointer belongs to a deleted
    // object, so the check below really receives the old address.
    const auto* dangling = reinterpret_cast<const DerivedStamped*>(address);
    EXPECT_EQ(CValidatedObject::LiveCount(), before);
    // Under AddressSanitizer any read of the freed object here would stop the test.
    EXPECT_FALSE(VALIDATE_POINTER(dangling));
    ASSERT_EQ(reports.size(), 1u);
    // An address that is no longer live is reported with the wrong-code wording, although the word
    // in the freed object is not read.
    EXPECT_NE(reports[0].find("validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN, from file '"),
              std::string::npos);

    reports.clear();
    const Stamped* none = nullptr;
    EXPECT_FALSE(VALIDATE_POINTER(none));
    EXPECT_FALSE(VALIDATE_POINTER(static_cast<const Stamped*>(FreedPattern())));
    ASSERT_EQ(reports.size(), 2u);
    // The comma in the searched text matters: a plain "p == 0" would also match "p == 0xdddddddd".
    EXPECT_NE(reports[0].find("p == 0,"), std::string::npos);
    EXPECT_NE(reports[1].find("p == 0xdddddddd,"), std::string::npos);
}

TEST_F(MemoryTest, CopiesAreObjectsOfTheirOwn) {
    Stamped a;
    {
        // Copy construction has to register b under its own address; copying only the members
        // would leave b unknown.
        Stamped b = a;
        EXPECT_TRUE(CValidatedObject::IsLive(&b));
        b = a;
        EXPECT_TRUE(CValidatedObject::IsLive(&b));
    }
    // The destructor of b has run by now and must have removed b's address, not that of the object
    // it was copied from.
    EXPECT_TRUE(CValidatedObject::IsLive(&a));
    EXPECT_TRUE(VALIDATE_POINTER(&a));
}

TEST_F(MemoryTest, ObjectsLivingInsideOthersAreTrackedAtTheirOwnAddress) {
    struct Holder {
        // Keeps inner away from offset 0, so its address differs from that of its Holder.
        int before = 0;
        Stamped inner;
    };
    std::vector<Holder>* many = new std::vector<Holder>(3);
    volatile uintptr_t second = reinterpret_cast<uintptr_t>(&(*many)[1].inner);
    EXPECT_TRUE(VALIDATE_POINTER(reinterpret_cast<const Stamped*>(second)));
    // Destroys three Holders and with them each inner; the tracked address lies inside the
    // vector's block and is not itself passed to delete.
    delete many;
    EXPECT_FALSE(VALIDATE_POINTER(reinterpret_cast<const Stamped*>(second)));
}

TEST_F(MemoryTest, GetMemAndFreeMemKeepCountsByTag) {
    void* a = MemoryManager::GetMem(16, "pool");
    void* b = MemoryManager::GetMem(1, "pool");
    void* c = MemoryManager::GetMem(100, "packet");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(static_cast<unsigned char*>(a)[15], 0); // handed out zeroed
    EXPECT_EQ(MemoryManager::OutstandingAllocations("pool"), 2u);
    EXPECT_EQ(MemoryManager::OutstandingAllocations(), 3u);
    // FreeMem gets no tag, so the count to lower must follow from the pointer: "pool" drops from 2
    // to 1 and "packet" from 1 to 0.
    MemoryManager::FreeMem(a);
    MemoryManager::FreeMem(c);
    EXPECT_EQ(MemoryManager::OutstandingAllocations("pool"), 1u);
    EXPECT_EQ(MemoryManager::OutstandingAllocations("packet"), 0u);
    MemoryManager::FreeMem(b);
    EXPECT_EQ(MemoryManager::OutstandingAllocations(), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MemoryTest, BadSizesAndBadFreesAreReportedNotActedOn) {
    // Size 0 is reported as an error but still yields a block that has to be freed, while a
    // negative size yields null. Both use the same message.
    void* zero = MemoryManager::GetMem(0);
    EXPECT_NE(zero, nullptr);
    EXPECT_EQ(MemoryManager::GetMem(-4), nullptr);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "KVReport::error: MemoryManager::GetMem: size <= 0\n");
    EXPECT_EQ(reports[1], "KVReport::error: MemoryManager::GetMem: size <= 0\n");
    MemoryManager::FreeMem(zero);

    reports.clear();
    MemoryManager::FreeMem(nullptr);
    MemoryManager::FreeMem(const_cast<void*>(FreedPattern()));
    MemoryManager::FreeMem(const_cast<void*>(FreedPattern64()));
    EXPECT_TRUE(reports.empty()); // both are ignored silently

    MemoryManager::FreeMem(zero); // a second free
    int onTheStack = 0;
    MemoryManager::FreeMem(&onTheStack); // never handed out
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("KVReport::error: MemoryManager::FreeMem: pointer '"), std::string::npos);
    EXPECT_NE(reports[1].find("not freeing it.\n"), std::string::npos);
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator by default stops the program itself on such a huge request, so the
// null result tested here would not be reached.
TEST_F(MemoryTest, RunningOutOfMemoryIsFatal) {
    // The statement runs in a child process whose stderr is matched against the pattern, so the
    // exit and the replaced message box do not affect this process.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const std::string&, const std::string& text) {
                std::fprintf(stderr, "%s", text.c_str());
            });
            MemoryManager::GetMem(PTRDIFF_MAX, "huge");
        },
        ::testing::ExitedWithCode(1), "MemoryManager::GetMem: m == 0");
}
#endif

TEST_F(MemoryTest, StartAndShutdownReport) {
    MemoryManager::start();
    MemoryManager::start();
    MemoryManager::shutdown();
    MemoryManager::shutdown();
    const std::vector<std::string> expected = {
        "MemoryManager::start\n",
        "MemoryManager::started\n",
        "MemoryManager::start\n",
        "MemoryManager::shutdown: stopping...\n",
        "MemoryManager::report:\n",
        " MemoryManager__OVERLOAD_GLOBAL_NEW_AND_DELETE not defined. nothing to report.\n",
        "MemoryManager::stopped.\n",
        "MemoryManager::shutdown: stopping...\n",
    };
    // A repeated start logs "start" without "started", and a repeated shutdown logs "stopping..."
    // without the report or "stopped": the second call announces itself and goes no further.
    EXPECT_EQ(reports, expected);
}

TEST_F(MemoryTest, PointerListTestsPointersAndLiveObjects) {
    EXPECT_EQ(GetPointerList(), nullptr);
    CreatePointerList();
    CPointerList* list = GetPointerList();
    ASSERT_NE(list, nullptr);
    int plain = 0;
    // An int has no validation word, so only the value of its address can be judged.
    EXPECT_TRUE(list->IsValid(&plain));
    EXPECT_FALSE(list->IsValid(static_cast<const void*>(nullptr)));
    EXPECT_FALSE(list->IsValid(FreedPattern()));
    EXPECT_FALSE(list->IsValid(FreedPattern64()));

    auto* object = new Stamped;
    EXPECT_TRUE(list->IsValid(object));
    volatile uintptr_t address = reinterpret_cast<uintptr_t>(object);
    delete object;
    const auto* member = reinterpret_cast<const Stamped*>(address);
    EXPECT_FALSE(list->IsValid(member)); // gone: not to be deleted again

    list->Add(&plain);
    list->Add(member);
    EXPECT_EQ(list->Count(), 2);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    list->Add(&plain); // freed with the list (the leak checker watches)
    DeletePointerList();
    EXPECT_EQ(GetPointerList(), nullptr);
    // IsValid answers silently, whereas VALIDATE_POINTER would have logged a warning for null, the
    // patterns and the destroyed object.
    EXPECT_TRUE(reports.empty());
}

} // namespace
