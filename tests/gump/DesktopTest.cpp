/*
 * Checks that the window layout of a character survives being written to a file and read back.
 * Tests based on the fixture open simple test windows on the list of CGumpManager or craft a file
 * from records, then run SaveDesktop or LoadDesktop and inspect the result. Windows the client can
 * make alone return during the load, through factories and hooks. Windows the server opens are
 * asked for by packets, captured in a vector, and get their place when they arrive; containers
 * wait in a queue driven by wall clock steps. Two tests handle only the byte format. Manager,
 * settings and hooks are global, so the fixture resets them around each test.
 */
#include "gump/Desktop.h"

#include "app/CharacterFolder.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CHelpTextGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "render/BackBuffer.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"
#include "world/CPlayerMobile.h"

#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint16_t kBag = 0x2103;
constexpr int kPackLayer = 21;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kPack = 0x40000010;
constexpr uint32_t kPouch = 0x40000011;
constexpr uint32_t kBox = 0x40000012;
constexpr uint32_t kBook = 0x40000013;

// A window standing for each kind the desktop keeps; it tells what it is through the framework's
// own tests, as the real windows do.
enum class Win {
    Paperdoll,
    Status,
    Journal,
    Container,
    Skills,
    Spellbook,
    Options,
    Fighting,
    SpellIcon,
    Chat,
    GMChat,
    Web,
    Messages,
    Radar,
};

class Window : public CGump {
public:
    // The minimized size of 30 by 20 differs from the sizes the tests open windows with.
    Window(Win k, CObj* owner, int px, int py, int w, int h)
        : CGump(px, py, nullptr, owner, 1, w, h), kind(k) {
        miniWidth = 30;
        miniHeight = 20;
        miniX = 5;
        miniY = 5;
    }
    // Takes the size exactly as given, without limits of its own, so a test sees the size the
    // caller asked for.
    void Resize(int w, int h, int) override {
        width = w;
        height = h;
    }
    bool IsPaperdollGump() const override { return kind == Win::Paperdoll; }
    bool IsStatusGump() const override { return kind == Win::Status; }
    bool IsTextGump() const override { return kind == Win::Journal; }
    bool IsContainerGump() const override { return kind == Win::Container; }
    bool IsSkillGump() const override { return kind == Win::Skills; }
    bool IsSpellbookGump() const override { return kind == Win::Spellbook; }
    bool IsOptionsGump() const override { return kind == Win::Options; }
    bool IsFightingGump() const override { return kind == Win::Fighting; }
    bool IsSpellIconGump() const override { return kind == Win::SpellIcon; }
    bool IsChatGump() const override { return kind == Win::Chat; }
    bool IsGMChatGump() const override { return kind == Win::GMChat; }
    // The framework's test is true for both messenger windows; the hooks isMessengerWeb and
    // isMessengerMessages tell them apart by kind.
    bool IsMessengerGump() const override { return kind == Win::Web || kind == Win::Messages; }
    bool IsRadarGump() const override { return kind == Win::Radar; }
    Win kind;
    // Set by the openSpellIcon hook and read back by spellIconIndex, so the number makes the whole
    // trip through the file.
    int spell = 0;
};

// The window is allocated here and put on the manager's list; the returned pointer is only for
// looking at it, since CloseAll deletes what is on the list.
Window* Open(Win k, CObj* owner, int x, int y, int w = 100, int h = 80) {
    auto* g = new Window(k, owner, x, y, w, h);
    CGumpManager::AddGump(g, nullptr);
    return g;
}

// Walks the list from its head and stops at the first entry that is not live. A gumpArt of -1
// matches a window with any art. Null means no such window is open, so callers assert before using
// the result.
Window* Find(Win k, int gumpArt = -1) {
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        auto* w = dynamic_cast<Window*>(g);
        if (w && w->kind == k && (gumpArt == -1 || w->gumpArt == gumpArt)) {
            return w;
        }
    }
    return nullptr;
}

// The comparison adds 1 or 0; a gump that is not a Window gives a null cast and adds nothing.
int Count(Win k) {
    int n = 0;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        auto* w = dynamic_cast<Window*>(g);
        n += w && w->kind == k;
    }
    return n;
}

// Reads the head anew on each turn. This ends only because deleting a gump unlinks it and moves
// pHead on; a saved next pointer is not needed.
void CloseAll() {
    while (CGumpManager::pHead && IsLiveGump(CGumpManager::pHead)) {
        delete CGumpManager::pHead;
    }
}

// Appends the lowest byte first. The cast to unsigned comes before the shift so that negative
// values give their two's complement bytes: -5 becomes FB FF FF FF.
void PutInt(Bytes& b, int32_t v) {
    for (int s = 0; s < 32; s += 8) {
        b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> s) & 0xFF));
    }
}
// Low byte first as well: 0xFEDC is appended as DC FE.
void PutWord(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

class DesktopTest : public worldtest::WalkTest {
protected:
    // The base fixture goes first because the player is placed in the world it prepares. The
    // player must exist before CarryNested or the status hook uses it. One test calls this again
    // in a loop after TearDown, so it has to work repeatedly and leave nothing over from the
    // previous round.
    void SetUp() override {
        WalkTest::SetUp();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetDesktopForTests();
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        CurrentGumpScreen().width = 640;
        CurrentGumpScreen().height = 480;
        sent.clear();
        skillsRequested = 0;
        player = PlayerOnFlat(kX, kY);
        inGameFlag = true;
        // Account, shard and player name become folder names on the path that CharacterFile
        // builds, so these values and that path have to change together.
        settings.AcctID = "acct";
        settings.PlayerName = "Ann";
        settings.RememberAcctPW = true;
        CharacterFolder::setShardName("Shard");
        // The sender gets only a view of the packet, so the bytes are copied into the vector
        // before the call returns.
        SetDesktopSenderForTests(
            [this](std::span<const uint8_t> p) { sent.emplace_back(p.begin(), p.end()); });
        // The options window needs both of its arts.
        gumpArt.Put(5000, {0, 0}, 100 << 16 | 80);
        gumpArt.Put(5001, {0, 0}, 100 << 16 | 80);
        SetGumpArtRecordSource(&gumpArt);
        RegisterWindows();
        InstallHooks();
    }
    // CloseAll finds the windows through the manager's list, so it runs before the manager is
    // reset. Settings, the in-game flag and the help position are globals that outlive the fixture
    // and are put back by hand.
    void TearDown() override {
        CloseAll();
        // The source is a member of this fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        SetGumpArtRecordSource(nullptr);
        ResetDesktopForTests();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        CharacterFolder::ResetForTests();
        settings = KVSettings{};
        inGameFlag = false;
        helpWindowX = 0;
        helpWindowY = 0;
        WalkTest::TearDown();
        ResetRenderForTests();
    }

    // Maps gump numbers to test windows. Each is made at 0,0 with 100 by 80, so any other place or
    // size seen after a load was set by the load itself.
    static void RegisterWindows() {
        const auto factory = [](Win k) {
            // The kind is captured by copy, because the outer parameter is gone by the time the
            // manager calls the factory.
            return [k](CObj* owner, int kind, CGump*, int, int) -> CGump* {
                auto* w = new Window(k, owner, 0, 0, 100, 80);
                // Keeps the number the window was asked for; this is how a test tells radar 5010
                // from radar 5011, which share one kind.
                w->gumpArt = kind;
                return w;
            };
        };
        CGumpManager::RegisterGumpFactory(7, factory(Win::Journal));
        CGumpManager::RegisterGumpFactory(5000, factory(Win::Options));
        CGumpManager::RegisterGumpFactory(5010, factory(Win::Radar));
        CGumpManager::RegisterGumpFactory(5011, factory(Win::Radar));
    }
    // Replaces the openers and queries the desktop code calls for windows it does not build
    // through a factory. Two of the hooks write into this fixture, so they may run only while it
    // lives.
    void InstallHooks() {
        DesktopHooks& h = GetDesktopHooks();
        // The requested position is ignored and the window opens at 0,0. The status cases expect
        // 120,60 and 90,70, so they pass only if the load places the window afterwards.
        h.openOwnStatus = [](int, int, bool small) -> CGump* {
            Window* w = Open(Win::Status, pPlayerObject, 0, 0);
            if (small) {
                w->Minimize();
            }
            return w;
        };
        h.openFightingWindow = [](int x, int y, bool minimized) -> CGump* {
            // A minimized window drops the position it was given, so the minimized case at 20,440
            // also proves that the load sets the place after opening.
            Window* w = Open(Win::Fighting, nullptr, minimized ? 0 : x, minimized ? 0 : y);
            if (minimized) {
                w->Minimize();
            }
            return w;
        };
        h.openSpellIcon = [](int x, int y, int spell) {
            Open(Win::SpellIcon, nullptr, x, y, 44, 44)->spell = spell;
            return true;
        };
        h.spellIconIndex = [](const CGump* g) -> std::optional<int> {
            // The unchecked cast is valid because the gumps in these tests are Window objects,
            // made by Open, by a factory or directly. The two messenger queries below rely on the
            // same rule.
            return static_cast<const Window*>(g)->spell;
        };
        h.isMessengerWeb = [](const CGump* g) { return static_cast<const Window*>(g)->kind == Win::Web; };
        h.isMessengerMessages = [](const CGump* g) {
            return static_cast<const Window*>(g)->kind == Win::Messages;
        };
        h.messengerLinkOpen = [] { return true; };
        // Takes no arguments: size, place and state come from the saved window states, so the load
        // has to fill those before it calls this. The position is assigned after Minimize so that
        // it is the final one.
        h.openMessengerWeb = [] {
            const SavedWindowState& s = GetSavedWindowStates().web;
            Window* g = Open(Win::Web, nullptr, 0, 0, s.width, s.height);
            if (s.minimized == 1) {
                g->Minimize();
            }
            g->x = s.x;
            g->y = s.y;
            return true;
        };
        h.openMessengerMessages = [] {
            const SavedWindowState& s = GetSavedWindowStates().messages;
            Window* g = Open(Win::Messages, nullptr, 0, 0, s.width, s.height);
            if (s.minimized == 1) {
                g->Minimize();
            }
            g->x = s.x;
            g->y = s.y;
            return true;
        };
        // Supplies the two inner sizes of the chat window; 150 and 90 are expected back as
        // sideWidth and bottomHeight.
        h.chatLayout = [](const CGump*, int32_t& a, int32_t& b) {
            a = 150;
            b = 90;
            return true;
        };
        // Seven fixed values, none of them the same as another except in the flag's type, so a
        // mix-up of two fields would show in the geometry test.
        h.currentGeometry = [] {
            DesktopGeometry g;
            g.viewX = 4;
            g.viewY = 8;
            g.left = 30;
            g.top = 40;
            g.width = 640;
            g.height = 480;
            g.maximized = true;
            return g;
        };
        // Records what the load hands over, for comparison with the values of currentGeometry.
        h.applyGeometry = [this](const DesktopGeometry& g) { geometry = g; };
        h.skillsWindowRequested = [this] { ++skillsRequested; };
    }

    // The player's backpack, a pouch in it and a box in the pouch, and a spellbook in the pack.
    void CarryNested() {
        // Needs the player made in SetUp. Depth matters to the tests: the pack is outermost, pouch
        // and book lie one level in, the box two. All four share one graphic, so what makes the
        // book a spellbook here is the kind of Window opened on it.
        pack = new CContainerObj(kPack, kBag, 0);
        pack->Equip(player, kPackLayer);
        pouch = new CContainerObj(kPouch, kBag, 0);
        pouch->AddToContainer(pack, 10, 10, 0);
        box = new CContainerObj(kBox, kBag, 0);
        box->AddToContainer(pouch, 10, 10, 0);
        book = new CContainerObj(kBook, kBag, 0);
        book->AddToContainer(pack, 20, 20, 0);
    }

    fs::path CharacterFile() const {
        return platform::ConfigDir() / "Desktop" / "acct" / "Shard" / "Ann" / "desktop.kvs";
    }
    // A file that does not exist gives an empty vector, not an error, so callers find out through
    // ReadDesktopFile.
    Bytes FileBytes() const {
        std::ifstream in(CharacterFile(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The folders are made first because an output stream does not create them. The stream is a
    // temporary, so the file is flushed and closed when the statement ends.
    void WriteFile(const Bytes& bytes) const {
        fs::create_directories(CharacterFile().parent_path());
        std::ofstream(CharacterFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file of this character holding these records.
    void WriteRecords(const std::vector<DesktopRecord>& records, uint32_t serial = kPlayerSerial) const {
        // Goes through the real writer, so a test can hold records no open window would produce. A
        // serial other than the player's makes the file belong to another character.
        const std::string bytes = WriteDesktopFile({serial, records});
        WriteFile(Bytes(bytes.begin(), bytes.end()));
    }
    // The first byte of a packet is its type. The check for an empty packet comes first, as p[0]
    // may not be read without it.
    int SentOfType(uint8_t type) const {
        int n = 0;
        for (const Bytes& p : sent) {
            n += !p.empty() && p[0] == type;
        }
        return n;
    }
    // The serial of every double click sent, in order.
    std::vector<uint32_t> DoubleClicks() const {
        std::vector<uint32_t> out;
        for (const Bytes& p : sent) {
            if (p.size() >= 5 && p[0] == 0x06) {
                // The serial follows the type byte, highest byte first: 06 40 00 00 10 gives
                // 0x40000010. Each byte is widened to unsigned before the shift, since a first
                // byte of 0x80, as in the paperdoll request, would not fit a signed int after
                // moving 24 bits.
                out.push_back(static_cast<uint32_t>(p[1]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 8 | p[4]);
            }
        }
        return out;
    }

    // Its two records carry 100 << 16 | 80, which puts 100 in the upper half and 80 in the lower,
    // 0x00640050, the default size in Open.
    MemoryRecordSource gumpArt;
    CPlayerMobile* player = nullptr;
    CContainerObj* pack = nullptr;
    CContainerObj* pouch = nullptr;
    CContainerObj* box = nullptr;
    CContainerObj* book = nullptr;
    // Whole packets in the order they were sent; tests clear it to count only what a later step
    // sends.
    std::vector<Bytes> sent;
    DesktopGeometry geometry;
    int skillsRequested = 0;
};

// Each window kind the client writes comes back with its place, size and minimized state.
TEST_F(DesktopTest, EveryWindowKindComesBackWhereItWas) {
    struct Case {
        const char* what;
        Win kind;
        int x, y, w, h;
        bool minimized;
    };
    const Case cases[] = {
        {"own paperdoll", Win::Paperdoll, 300, 20, 100, 80, false},
        {"own paperdoll minimized", Win::Paperdoll, 200, 300, 100, 80, true},
        {"own status window", Win::Status, 120, 60, 100, 80, false},
        {"own status as the small bar", Win::Status, 90, 70, 100, 80, true},
        {"journal", Win::Journal, 40, 300, 250, 120, false},
        {"journal minimized", Win::Journal, 500, 400, 250, 120, true},
        {"skills window", Win::Skills, 350, 150, 200, 260, false},
        {"skills window minimized", Win::Skills, 10, 10, 200, 260, true},
        {"options window", Win::Options, 60, 40, 100, 80, false},
        {"fighting-style window", Win::Fighting, 220, 140, 100, 80, false},
        {"fighting-style window minimized", Win::Fighting, 20, 440, 100, 80, true},
        {"spell icon", Win::SpellIcon, 590, 100, 44, 44, false},
        {"radar", Win::Radar, 480, 0, 100, 80, false},
        {"backpack", Win::Container, 400, 200, 100, 80, false},
        {"backpack minimized", Win::Container, 400, 200, 100, 80, true},
        {"spellbook", Win::Spellbook, 250, 250, 100, 80, false},
        {"chat window", Win::Chat, 30, 50, 500, 300, true},
        {"GM chat window", Win::GMChat, 70, 80, 400, 200, true},
        {"messenger web window", Win::Web, 10, 20, 600, 400, false},
        {"messenger messages window", Win::Messages, 120, 90, 400, 350, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a fresh world, list and desktop state. The framework has already run
        // SetUp once and will run TearDown at the end, so this order keeps the two paired.
        TearDown();
        SetUp();
        CarryNested();
        // Paperdoll and status belong to the player, container and spellbook to their items; the
        // other kinds have no owner. The casts give the branches one common pointer type.
        CObj* owner = c.kind == Win::Paperdoll || c.kind == Win::Status ? static_cast<CObj*>(player)
                      : c.kind == Win::Container                        ? static_cast<CObj*>(pack)
                      : c.kind == Win::Spellbook                        ? static_cast<CObj*>(book)
                                                                        : nullptr;
        if (c.kind == Win::Spellbook) {
            Open(Win::Container, pack, 0, 0); // the book is found through its open backpack
        }
        Window* w = Open(c.kind, owner, c.x, c.y, c.w, c.h);
        // Set for each kind, though only the spell icon is checked for 17 and only the spellbook
        // for page 3.
        w->spell = 17;
        w->page = 3;
        w->gumpArt = c.kind == Win::Radar ? 5011 : -1;
        if (c.minimized) {
            w->Minimize();
            // Placed again after minimizing, so that the saved position is the one in the table
            // whatever Minimize did to it.
            w->x = c.x;
            w->y = c.y;
        }
        CGumpManager::SaveDesktop();
        CloseAll();
        // Drops what the save left in memory, so that the values below can come only from the
        // file. Clearing the packets likewise leaves only those the load sends.
        ResetDesktopStateForTests();
        sent.clear();
        CGumpManager::LoadDesktop();

        // Windows the server opens take their placement when they come.
        DesktopPlacement p;
        CGump* back = nullptr;
        // Windows come back in three ways: some wait for the server and take a placement on
        // arrival, the two chat kinds only leave a saved state for their opener, and the rest are
        // open as soon as the load returns.
        switch (c.kind) {
        case Win::Paperdoll:
        case Win::Skills: {
            const uint8_t kind = c.kind == Win::Paperdoll ? DSK_PAPERDOLL : DSK_SKILLS;
            // Taking a placement also removes it, which is why the desktop no longer counts as
            // loaded after this one entry.
            ASSERT_TRUE(CGumpManager::TakeSavedPlacement(kind, p));
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
            EXPECT_EQ(p.minimized, c.minimized ? 1 : 0);
            if (c.kind == Win::Skills) {
                EXPECT_EQ(p.width, c.w);
                EXPECT_EQ(p.height, c.h);
                EXPECT_EQ(skillsRequested, 1);
                EXPECT_EQ(SentOfType(0x34), 1);
            } else {
                // The request for a paperdoll is a double click on the player with the top bit
                // set: 1 becomes 0x80000001.
                EXPECT_EQ(DoubleClicks(), std::vector<uint32_t>{kPlayerSerial | 0x80000000u});
            }
            EXPECT_FALSE(GetDesktopState().desktopLoaded); // the only entry was taken
            continue;
        }
        case Win::Container:
        case Win::Spellbook: {
            const uint32_t serial = c.kind == Win::Container ? kPack : kBook;
            // Plays the server's answer: the window arrives at 0,0 and ApplySavedPlacement has to
            // move it to the saved place.
            back = new Window(c.kind, c.kind == Win::Container ? static_cast<CObj*>(pack) : book, 0, 0, c.w,
                              c.h);
            CGumpManager::AddGump(back, nullptr);
            ASSERT_TRUE(CGumpManager::IsReopenQueueActive());
            if (c.kind == Win::Container) {
                // A container window goes in the second argument and a spellbook in the third,
                // with null for the other.
                CGumpManager::ApplySavedPlacement(serial, back, nullptr);
            } else {
                CGumpManager::ApplySavedPlacement(serial, nullptr, back);
                EXPECT_EQ(back->page, 3);
            }
            break;
        }
        case Win::Chat: {
            const SavedChatState& s = GetSavedWindowStates().chat;
            // Compared as one list, so a failure prints all fields at once. The 150 and 90 come
            // from the chatLayout hook, and the last two values say minimized and open.
            EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.sideWidth, s.bottomHeight, s.minimized,
                                        s.open}),
                      (std::vector<int>{c.x, c.y, c.w, c.h, 150, 90, 1, 1}));
            EXPECT_EQ(SentOfType(0xB5), 1); // the server is asked to open it again
            continue;
        }
        case Win::GMChat: {
            const SavedWindowState& s = GetSavedWindowStates().gmChat;
            EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.minimized}),
                      (std::vector<int>{c.x, c.y, c.w, c.h, 1}));
            EXPECT_EQ(Count(Win::GMChat), 0); // its own opener makes it
            continue;
        }
        default:
            back = Find(c.kind);
            break;
        }
        ASSERT_NE(back, nullptr);
        // Exactly one, so a load that opened the window twice would fail here.
        EXPECT_EQ(Count(c.kind), 1);
        EXPECT_EQ(back->x, c.x);
        EXPECT_EQ(back->y, c.y);
        EXPECT_EQ(back->minimized, c.minimized ? 1 : 0);
        // Only these kinds have a size in their record and reach this point; skills and the chat
        // kinds were checked above. The others come back in the size of their opener.
        if (c.kind == Win::Journal || c.kind == Win::Web || c.kind == Win::Messages) {
            EXPECT_EQ(back->width, c.w);
            EXPECT_EQ(back->height, c.h);
        }
        if (c.kind == Win::SpellIcon) {
            EXPECT_EQ(static_cast<Window*>(back)->spell, 17);
        }
        if (c.kind == Win::Radar) {
            EXPECT_EQ(back->gumpArt, 5011);
        }
    }
}

TEST_F(DesktopTest, TheGeometryAndThePopupHelpPositionComeBack) {
    // No window is open here, so the file holds only what is saved without one. The globals are
    // zeroed between save and load, so 333 and 222 can come only from the file.
    helpWindowX = 333;
    helpWindowY = 222;
    CGumpManager::SaveDesktop();
    helpWindowX = 0;
    helpWindowY = 0;
    CGumpManager::LoadDesktop();
    EXPECT_EQ(helpWindowX, 333);
    EXPECT_EQ(helpWindowY, 222);
    EXPECT_EQ((std::vector<int>{geometry.viewX, geometry.viewY, geometry.left, geometry.top, geometry.width,
                                geometry.height, geometry.maximized}),
              (std::vector<int>{4, 8, 30, 40, 640, 480, 1}));
    // The load passed the geometry to applyGeometry at once, so none is left waiting.
    EXPECT_FALSE(GetDesktopState().geometryPending);
}

// The bytes of one record of every kind, field by field.
TEST(DesktopFileTest, EveryKindIsWrittenFieldByFieldLittleEndian) {
    struct Case {
        DesktopRecord record;
        Bytes payload;
    };
    // Builds the expected bytes from pairs of size and value. Sizes 1 and 2 are handled apart and
    // any other is written as four bytes. The 64-bit value lets -5 and 0x40000010 stand in the
    // same list before they are narrowed.
    auto bytes = [](std::initializer_list<std::pair<int, int64_t>> fields) {
        Bytes b;
        for (auto [size, v] : fields) {
            if (size == 1) {
                b.push_back(static_cast<uint8_t>(v));
            } else if (size == 2) {
                PutWord(b, static_cast<uint16_t>(v));
            } else {
                PutInt(b, static_cast<int32_t>(v));
            }
        }
        return b;
    };
    // The position is picked to expose mistakes: -5 tests the sign, and in 0x01020304 each byte
    // differs, so it must appear as 04 03 02 01.
    auto rec = [](uint8_t kind) {
        DesktopRecord r;
        r.kind = kind;
        r.x = -5;
        r.y = 0x01020304;
        return r;
    };
    std::vector<Case> cases;
    // These four share one layout of 4 + 4 + 1 = 9 bytes: position and minimized flag.
    for (uint8_t k : {DSK_PAPERDOLL, DSK_STATUS, DSK_CLIENTCFG, DSK_FIGHTING}) {
        DesktopRecord r = rec(k);
        r.minimized = 1;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {1, 1}})});
    }
    // Adds a size in two words, 13 bytes in all. The height 0xFEDC is above 32767, so reading it
    // as a signed word would turn it negative and break the comparison after reading back.
    for (uint8_t k : {DSK_TEXT, DSK_SKILLS}) {
        DesktopRecord r = rec(k);
        r.width = 0x1234;
        r.height = 0xFEDC;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {1, 0}, {2, 0x1234}, {2, 0xFEDC}})});
    }
    {
        // Here the serial comes before the minimized flag; in the spellbook record below it comes
        // last, after flag and page. The two layouts must not be merged.
        DesktopRecord r = rec(DSK_CONTAINER);
        r.serial = 0x40000010;
        r.minimized = 1;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {4, 0x40000010}, {1, 1}})});
    }
    {
        DesktopRecord r = rec(DSK_SPELLBOOK);
        r.minimized = 1;
        r.page = 7;
        r.serial = 0x40000013;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {1, 1}, {1, 7}, {4, 0x40000013}})});
    }
    // The value takes a single byte, so 255 is the largest number these records can hold.
    for (uint8_t k : {DSK_SPELLICON, DSK_RADAR}) {
        DesktopRecord r = rec(k);
        r.value = 42;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {1, 42}})});
    }
    cases.push_back({rec(DSK_POPUPHELP), bytes({{4, -5}, {4, 0x01020304}})});
    {
        // Eight fields of four bytes, 32 in all; unlike in the simpler records, the flags also
        // take four bytes here.
        DesktopRecord r = rec(DSK_CHAT);
        r.width = 500;
        r.height = 300;
        r.sideWidth = 150;
        r.bottomHeight = 90;
        r.minimized = 1;
        r.open = 1;
        cases.push_back(
            {r, bytes({{4, -5}, {4, 0x01020304}, {4, 500}, {4, 300}, {4, 150}, {4, 90}, {4, 1}, {4, 1}})});
    }
    for (uint8_t k : {DSK_GMCHAT, DSK_MESSENGER_WEB, DSK_MESSENGER_MESSAGES}) {
        DesktopRecord r = rec(k);
        r.width = 400;
        r.height = 200;
        r.minimized = 1;
        r.open = 1;
        cases.push_back({r, bytes({{4, -5}, {4, 0x01020304}, {4, 400}, {4, 200}, {4, 1}, {4, 1}})});
    }
    // The older kind has 24 bytes, the newer one byte more for value. The older keeps value at 0,
    // since a number its layout cannot hold would be lost and the records would differ after
    // reading back.
    for (uint8_t k : {DSK_GEOMETRY_OLD, DSK_GEOMETRY}) {
        DesktopRecord r = rec(k);
        r.left = 30;
        r.top = -40;
        r.width = 800;
        r.height = 600;
        r.value = k == DSK_GEOMETRY ? 1 : 0;
        Bytes b = bytes({{4, -5}, {4, 0x01020304}, {4, 30}, {4, -40}, {4, 800}, {4, 600}});
        if (k == DSK_GEOMETRY) {
            b.push_back(1);
        }
        cases.push_back({r, b});
    }
    // The groups above add up to 4 + 2 + 1 + 1 + 2 + 1 + 1 + 3 + 2 = 17. A new kind without a case
    // here makes this fail.
    ASSERT_EQ(cases.size(), static_cast<size_t>(DSK_KIND_COUNT));
    DesktopFile file{0x00ABCDEF, {}};
    // The file starts with the character's serial, lowest byte first, so 0x00ABCDEF opens it as EF
    // CD AB 00.
    Bytes expected{0xEF, 0xCD, 0xAB, 0x00};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.record.kind));
        EXPECT_EQ(DesktopPayloadSize(c.record.kind), c.payload.size());
        const std::string one = WriteDesktopFile({0, {c.record}});
        // In a file of one record the serial fills bytes 0 to 3 and the kind is byte 4, so the
        // payload starts at byte 5.
        EXPECT_EQ(Bytes(one.begin() + 5, one.end()), c.payload);
        EXPECT_EQ(static_cast<uint8_t>(one[4]), c.record.kind);
        file.records.push_back(c.record);
        expected.push_back(c.record.kind);
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    }
    const std::string all = WriteDesktopFile(file);
    EXPECT_EQ(Bytes(all.begin(), all.end()), expected);
    // Read back, every record is the same.
    testsupport::ReportLog log;
    const std::optional<DesktopFile> back = ReadDesktopFile(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serial, 0x00ABCDEFu);
    EXPECT_EQ(back->records, file.records);
    // A well-formed file must be read without a single report.
    EXPECT_TRUE(log.Empty());
}

TEST(DesktopFileTest, DamagedFilesAreReadUpToWhatIsValid) {
    DesktopRecord radar;
    radar.kind = DSK_RADAR;
    radar.x = 10;
    radar.y = 20;
    radar.value = 1;
    // Four bytes of serial, one of kind and nine of payload make 14 bytes, the base for the
    // offsets in the messages below.
    const std::string good = WriteDesktopFile({7, {radar}});
    struct Case {
        const char* what;
        Bytes bytes;
        size_t records;
        const char* logged;
    };
    Bytes cut(good.begin(), good.end());
    // Copies the ten bytes of the record without the last three, so seven follow at byte 14, two
    // short of a full position after the kind.
    cut.insert(cut.end(), good.begin() + 4, good.end() - 3); // a second radar cut short
    // Three unknown kinds stand at bytes 4, 5 and 6. Their length cannot be known, so the reader
    // steps over one byte each time and finds the radar at byte 7.
    Bytes unknown{7, 0, 0, 0, 17, 200, 255};
    unknown.insert(unknown.end(), good.begin() + 4, good.end());
    Bytes many{7, 0, 0, 0};
    // Five records more than the reader takes: with the limit of 1024 the file holds 1029, and the
    // first 1024 are kept.
    for (size_t i = 0; i < kDesktopMaxRecords + 5; ++i) {
        many.insert(many.end(), good.begin() + 4, good.end());
    }
    const Case cases[] = {
        {"no header", {7, 0, 0}, 0, "the desktop file has no header"},
        {"a cut record", cut, 1, "the record of kind 15 at byte 14 is cut short"},
        {"unknown kinds have no payload", unknown, 1, "unknown record kind 17 at byte 4"},
        {"more records than are taken", many, kDesktopMaxRecords, "more than 1024 records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ReportLog log;
        const std::optional<DesktopFile> file = ReadDesktopFile(c.bytes);
        // A count of 0 marks the case in which no file is returned at all; the other damaged files
        // still give the records before or around the damage.
        if (c.records == 0) {
            EXPECT_FALSE(file);
        } else {
            ASSERT_TRUE(file);
            ASSERT_EQ(file->records.size(), c.records);
            EXPECT_EQ(file->records.front(), radar);
        }
        // On failure the last report is shown, but only if there is one.
        EXPECT_TRUE(log.Reported(c.logged)) << (log.Empty() ? "" : log.LastFull());
    }
}

TEST_F(DesktopTest, AFileOfAnotherCharacterIsIgnored) {
    DesktopRecord journal;
    journal.kind = DSK_TEXT;
    journal.x = 50;
    DesktopRecord doll;
    doll.kind = DSK_PAPERDOLL;
    DesktopRecord bag;
    bag.kind = DSK_CONTAINER;
    bag.serial = static_cast<int32_t>(kPack);
    // The three records would each leave a different trace if they were used: a window, a packet
    // and a queue entry. The header names serial 2 while the player has serial 1, so none of them
    // may appear.
    WriteRecords({journal, doll, bag}, kPlayerSerial + 1);
    CGumpManager::LoadDesktop();
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(GetDesktopState().desktopLoaded);
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
}

TEST_F(DesktopTest, AGhostAsksForNoPaperdollAndQueuesNoContainers) {
    // The assertion below confirms that this body counts as a ghost, since otherwise the test
    // would check the wrong branch.
    player->graphic = 402;
    ASSERT_TRUE(player->IsGhost());
    DesktopRecord doll;
    doll.kind = DSK_PAPERDOLL;
    DesktopRecord bag;
    bag.kind = DSK_CONTAINER;
    bag.serial = static_cast<int32_t>(kPack);
    DesktopRecord spells;
    spells.kind = DSK_SPELLBOOK;
    spells.serial = static_cast<int32_t>(kBook);
    WriteRecords({doll, bag, spells});
    CGumpManager::LoadDesktop();
    EXPECT_TRUE(DoubleClicks().empty());
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
    EXPECT_TRUE(GetDesktopState().reopenQueue.empty());
}

TEST_F(DesktopTest, NestedContainersAreWrittenOutermostFirstAndReopenedThreeSecondsApart) {
    CarryNested();
    // Opened innermost first, so the front-to-back walk alone would write them the wrong way.
    Open(Win::Container, pack, 10, 10);
    Open(Win::Container, pouch, 20, 20);
    Open(Win::Container, box, 30, 30);
    Open(Win::Spellbook, book, 40, 40);
    CGumpManager::SaveDesktop();
    std::vector<uint32_t> order;
    const Bytes bytes = FileBytes();
    const std::optional<DesktopFile> file = ReadDesktopFile(bytes);
    ASSERT_TRUE(file);
    // The file also holds records without a serial, such as the geometry, so only the two queued
    // kinds are collected, in file order.
    for (const DesktopRecord& r : file->records) {
        if (r.kind == DSK_CONTAINER || r.kind == DSK_SPELLBOOK) {
            order.push_back(static_cast<uint32_t>(r.serial));
        }
    }
    // Sorted by depth: the pack, then what lies in it, then the box in the pouch. Book and pouch
    // share a depth, and the book, opened later, comes first. A container must be open before the
    // server can show what is inside it.
    EXPECT_EQ(order, (std::vector<uint32_t>{kPack, kBook, kPouch, kBox}));

    CloseAll();
    CGumpManager::LoadDesktop();
    EXPECT_EQ(GetDesktopState().reopenQueue, order);
    // The server answers each request by opening the window.
    auto answer = [this](CContainerObj* o) {
        CGump* w = new Window(o == book ? Win::Spellbook : Win::Container, o, 0, 0, 100, 80);
        CGumpManager::AddGump(w, nullptr);
        CGumpManager::ApplySavedPlacement(o->serial, o == book ? nullptr : w, o == book ? w : nullptr);
        return w;
    };
    std::vector<uint32_t> asked;
    // Thirteen updates, one for each second from 0 to 12, leave room for four requests three
    // seconds apart, whether the first goes out at second 0 or 3.
    for (int second = 0; second <= 12; ++second) {
        CGumpManager::UpdateReopenQueue();
        const std::vector<uint32_t> now = DoubleClicks();
        // The list of packets only grows, so a longer list means this update sent a request, and
        // its last entry is the new one.
        if (now.size() > asked.size()) {
            EXPECT_EQ(second % 3, 0) << "asked at second " << second;
            const uint32_t serial = now.back();
            asked.push_back(serial);
            CContainerObj* o = serial == kPack    ? pack
                               : serial == kPouch ? pouch
                               : serial == kBox   ? box
                                                  : book;
            CGump* w = answer(o);
            // Each window was saved at its own x, so 10, 20, 30 or 40 shows that the placement was
            // matched by serial and not by order of arrival.
            EXPECT_EQ(w->x, serial == kPack ? 10 : serial == kPouch ? 20 : serial == kBox ? 30 : 40);
        }
        clock.StepWallClock(1);
    }
    EXPECT_EQ(asked, order);
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
}

TEST_F(DesktopTest, AContainerNoLongerCarriedIsDroppedOnceTheBackpackIsBack) {
    CarryNested();
    DesktopRecord r;
    r.kind = DSK_CONTAINER;
    std::vector<DesktopRecord> records;
    for (uint32_t serial : {kPack, kPouch, kBox}) {
        r.serial = static_cast<int32_t>(serial);
        records.push_back(r);
    }
    WriteRecords(records);
    CGumpManager::LoadDesktop();
    // The pouch (and the box in it) went to the ground meanwhile.
    pouch->AddToWorld(kX + 1, kY, 0);
    // Each step of three seconds lets the queue handle one more entry.
    clock.StepWallClock(3);
    CGumpManager::UpdateReopenQueue();
    EXPECT_EQ(DoubleClicks(), std::vector<uint32_t>{kPack});
    // Answers the request for the backpack. From then on its contents count as known, so a
    // container that is not found in it can be dropped instead of waited for.
    CGumpManager::ApplySavedPlacement(kPack, Open(Win::Container, pack, 0, 0), nullptr);
    EXPECT_TRUE(GetDesktopState().backpackReopened);
    clock.StepWallClock(3);
    CGumpManager::UpdateReopenQueue();
    // One update removes one entry: the pouch goes first, and the box, which lies in the pouch and
    // so is no longer carried either, goes with the next.
    EXPECT_EQ(GetDesktopState().reopenQueue, std::vector<uint32_t>{kBox});
    clock.StepWallClock(3);
    CGumpManager::UpdateReopenQueue();
    EXPECT_TRUE(GetDesktopState().reopenQueue.empty());
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
    EXPECT_EQ(DoubleClicks(), std::vector<uint32_t>{kPack}); // nothing else asked for
}

TEST_F(DesktopTest, TheQueueIsClearedOnRequestAndWhenTheWorldIsLeft) {
    CarryNested();
    DesktopRecord r;
    r.kind = DSK_CONTAINER;
    r.serial = static_cast<int32_t>(kPack);
    WriteRecords({r});
    CGumpManager::LoadDesktop();
    ASSERT_TRUE(CGumpManager::IsReopenQueueActive());
    CGumpManager::ClearReopenQueue();
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
    // The file is still on disk, so a second load fills the queue again for the other way of
    // clearing it.
    CGumpManager::LoadDesktop();
    ASSERT_TRUE(CGumpManager::IsReopenQueueActive());
    // Once the world is left, the update empties the queue even though a request is due, and sends
    // nothing.
    inGameFlag = false;
    clock.StepWallClock(3);
    CGumpManager::UpdateReopenQueue();
    EXPECT_FALSE(CGumpManager::IsReopenQueueActive());
    EXPECT_TRUE(DoubleClicks().empty());
}

TEST_F(DesktopTest, ASmallRadarComesBackSmall) {
    Window* radar = Open(Win::Radar, nullptr, 500, 10);
    // A radar record has one byte for its value and 5010 does not fit, so the file holds a smaller
    // mark from which the load picks number 5010 or 5011.
    radar->gumpArt = 5010;
    CGumpManager::SaveDesktop();
    CloseAll();
    // The manager holds the radar in a pointer of its own besides the list; it is cleared so that
    // no radar counts as open when the load runs.
    CGumpManager::pRadarGump = nullptr;
    CGumpManager::LoadDesktop();
    Window* back = Find(Win::Radar);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gumpArt, 5010);
    EXPECT_EQ(back->x, 500);
    EXPECT_EQ(back->y, 10);
}

TEST_F(DesktopTest, PlacementsPastTheTableAndPositionsOffTheScreenAreMended) {
    std::vector<DesktopRecord> records;
    DesktopRecord bag;
    bag.kind = DSK_CONTAINER;
    // Three containers more than the table holds, each with its own serial. The surplus is left
    // out of both table and queue and reported once each, hence the count of 3 below.
    for (size_t i = 0; i < kPlacementTableSize + 3; ++i) {
        bag.serial = static_cast<int32_t>(0x40001000 + i);
        records.push_back(bag);
    }
    DesktopRecord journal;
    journal.kind = DSK_TEXT;
    journal.x = 100000;
    journal.y = -100000;
    // Fits the unsigned word in the record but is far wider than the 640 of the screen, so the
    // load has to cut it down.
    journal.width = 60000;
    journal.height = 200;
    records.push_back(journal);
    DesktopRecord icon;
    icon.kind = DSK_SPELLICON;
    icon.x = -500;
    icon.y = 9000;
    records.push_back(icon);
    WriteRecords(records);
    testsupport::ReportLog log;
    CGumpManager::LoadDesktop();
    EXPECT_EQ(GetDesktopState().placements.size(), kPlacementTableSize);
    EXPECT_EQ(GetDesktopState().reopenQueue.size(), kPlacementTableSize);
    EXPECT_EQ(log.Count("the placement table is full"), 3);
    Window* w = Find(Win::Journal);
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->width, 640); // never wider than the screen
    const Rect screen{0, 0, 640, 480};
    // Together these ask that part of the window is still on the screen horizontally and that it
    // does not end above the top; the exact corrected place is left open.
    EXPECT_LT(w->x, screen.right);
    EXPECT_GT(w->x + w->width, 0);
    EXPECT_GT(w->y + w->height, 0);
    EXPECT_TRUE(log.Reported("lies off the screen"));
    Window* spell = Find(Win::SpellIcon);
    ASSERT_NE(spell, nullptr);
    // The icon was saved too far to the left and too far down, so its right edge and its top are
    // the sides to check.
    EXPECT_GT(spell->x + spell->width, 0);
    EXPECT_LT(spell->y, 480);
}

TEST_F(DesktopTest, WindowsThatCannotBeOpenedAreLoggedAndSkipped) {
    CGumpManager::ResetForTests(); // no window factories
    // An empty hook must be noticed before it is called, since calling an empty std::function
    // throws.
    GetDesktopHooks().openSpellIcon = nullptr;
    DesktopRecord journal;
    journal.kind = DSK_TEXT;
    DesktopRecord options;
    options.kind = DSK_CLIENTCFG;
    DesktopRecord icon;
    icon.kind = DSK_SPELLICON;
    DesktopRecord radar;
    radar.kind = DSK_RADAR;
    radar.x = 77;
    WriteRecords({journal, options, icon, radar});
    RegisterWindows();
    // Registered after RegisterWindows, so these replace the journal and options factories, while
    // the radar factories keep working.
    CGumpManager::RegisterGumpFactory(7, [](CObj*, int, CGump*, int, int) -> CGump* { return nullptr; });
    CGumpManager::RegisterGumpFactory(5000, [](CObj*, int, CGump*, int, int) -> CGump* { return nullptr; });
    testsupport::ReportLog log;
    CGumpManager::LoadDesktop();
    // The text is compared whole, including the newline at the end, so any change to the message
    // has to be made here too.
    EXPECT_TRUE(log.ReportedExactly(
        "CGumpManager::LoadDesktop, case 'DSK_TEXT': Prevented client crash by testing for return value from "
        "'CGumpManager::OpenGump(NULL,7,NULL,FALSE);'. It is NULL!\n"));
    EXPECT_TRUE(log.ReportedExactly(
        "CGumpManager::LoadDesktop, case 'DSK_CLIENTCFG': Prevented client crash by testing for return value "
        "from 'CGumpManager::OpenGump(NULL,5000,NULL,FALSE);'. It is NULL!\n"));
    EXPECT_TRUE(log.Reported("the spell icon cannot be reopened here"));
    ASSERT_NE(Find(Win::Radar), nullptr); // the records after them are read
    EXPECT_EQ(Find(Win::Radar)->x, 77);
}

TEST_F(DesktopTest, PlacementsAreTakenOnlyFromALoadedDesktop) {
    DesktopPlacement p;
    // Before a load nothing is there to take.
    EXPECT_FALSE(CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, p));
    DesktopRecord doll;
    doll.kind = DSK_PAPERDOLL;
    doll.x = 11;
    DesktopRecord doll2 = doll;
    doll2.x = 22;
    WriteRecords({doll, doll2});
    CGumpManager::LoadDesktop();
    // Two records of one kind are handed out in file order, 11 and then 22. The request for skills
    // in between finds nothing and must not use up an entry. With the last one gone the desktop no
    // longer counts as loaded.
    ASSERT_TRUE(CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, p));
    EXPECT_EQ(p.x, 11);
    EXPECT_FALSE(CGumpManager::TakeSavedPlacement(DSK_SKILLS, p));
    ASSERT_TRUE(CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, p));
    EXPECT_EQ(p.x, 22);
    EXPECT_FALSE(GetDesktopState().desktopLoaded);
    EXPECT_FALSE(CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, p));
}

TEST_F(DesktopTest, NothingIsSavedBeforeTheLoginIsConfirmed) {
    inGameFlag = false;
    Open(Win::Journal, nullptr, 10, 10);
    CGumpManager::SaveDesktop();
    EXPECT_FALSE(fs::exists(CharacterFile()));
}

TEST_F(DesktopTest, WithoutCharacterNamesTheSlotFileIsUsed) {
    CharacterFolder::setShardName("");
    // The number in the file name is the slot plus one: slot 2 gives desktop.kv3 and slot 0 gives
    // desktop.kv1. Slots outside the range, such as 5 and -1, have no name.
    settings.DefaultChar = 2;
    Open(Win::Journal, nullptr, 10, 10);
    CGumpManager::SaveDesktop();
    EXPECT_TRUE(fs::exists(platform::ConfigDir() / "desktop.kv3"));
    EXPECT_FALSE(fs::exists(CharacterFile()));
    CloseAll();
    CGumpManager::LoadDesktop();
    EXPECT_NE(Find(Win::Journal), nullptr);
    EXPECT_EQ(DesktopSlotFileName(5), std::nullopt);
    EXPECT_EQ(DesktopSlotFileName(-1), std::nullopt);
    EXPECT_EQ(DesktopSlotFileName(0), "desktop.kv1");
}

TEST_F(DesktopTest, AFolderThatCannotBeMadeSkipsTheSaveWithoutEndingTheProgram) {
    // A file where the character's folder should go.
    fs::create_directories(platform::ConfigDir());
    // A regular file with the name of a parent folder makes creating the character's folder fail.
    // The temporary stream closes it before the save runs.
    std::ofstream(platform::ConfigDir() / "Desktop") << "in the way";
    Open(Win::Journal, nullptr, 10, 10);
    testsupport::ReportLog log;
    CGumpManager::SaveDesktop();
    EXPECT_TRUE(log.Reported("CGumpManager::SaveDesktop: Could not create directory"));
    // The failed save must leave the obstacle as it was, neither deleted nor replaced.
    EXPECT_TRUE(fs::is_regular_file(platform::ConfigDir() / "Desktop"));
}

// A save killed at any point leaves the old file or the new one, whole.
TEST_F(DesktopTest, ASaveKilledMidwayLeavesAWholeFile) {
    Open(Win::Journal, nullptr, 10, 10);
    CGumpManager::SaveDesktop();
    // The state before the two windows below are added, so the old file and the new one can be
    // told apart.
    const Bytes first = FileBytes();
    Open(Win::Options, nullptr, 20, 20);
    Window* radar = Open(Win::Radar, nullptr, 30, 30);
    radar->gumpArt = 5011;
    // Twelve rounds, each letting one more save finish before the kill, vary the moment at which
    // it strikes.
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        int pipeFds[2];
        // Made before the fork so that both processes share it.
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // The child stays in this loop until it is killed. It must not fall through, or it
            // would run the parent's checks and the remaining tests a second time.
            for (;;) {
                CGumpManager::SaveDesktop();
                const char byte = 1;
                [[maybe_unused]] ssize_t put = ::write(pipeFds[1], &byte, 1);
            }
        }
        ::close(pipeFds[1]);
        // Killed after i saves have been reported: somewhere inside the next one.
        char byte = 0;
        // Each read blocks until the child reports a save. The parent has closed its own write
        // end, so if the child dies early the read returns 0 and the loop ends instead of hanging.
        for (int n = 0; n < i && ::read(pipeFds[0], &byte, 1) == 1; ++n) {
        }
        ::kill(child, SIGKILL);
        // Waiting removes the dead child and makes sure it no longer touches the file before the
        // file is read.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        const Bytes now = FileBytes();
        testsupport::ReportLog log;
        const std::optional<DesktopFile> file = ReadDesktopFile(now);
        ASSERT_TRUE(file);
        EXPECT_TRUE(log.Empty()) << log.LastFull();
        EXPECT_EQ(file->serial, kPlayerSerial);
        // Either the old bytes exactly, or the new layout with options and radar added. The count
        // is taken relative to the first file because that one also holds records that belong to
        // no window.
        EXPECT_TRUE(now == first || file->records.size() == ReadDesktopFile(first)->records.size() + 2);
    }
}

} // namespace
