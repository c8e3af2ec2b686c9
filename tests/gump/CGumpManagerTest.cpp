#include "GumpTestSupport.h"

#include "app/CUnicodeString.h"
#include "app/Settings.h"
#include "gump/CMapGump.h"
#include "gump/SimpleGumps.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FramePresentation.h"

#include <map>
#include <string>

namespace {

using gumptest::GumpTest;
using gumptest::MakeSolidGump;

class KindGump : public CGump {
public:
    KindGump(int kind, bool text) : CGump(0, 0, nullptr, nullptr, 1, 20, 20), kind(kind), text(text) {
        CreateFrame(0, 20, 20)->Fill(1);
    }
    bool IsTextGump() const override { return text; }
    int kind;
    bool text;
};

TEST_F(GumpTest, OpenGumpMakesEachKindThroughItsFactory) {
    std::vector<int> made;
    auto factory = [&](bool text) {
        return [&made, text](CObj*, int kind, CGump*, int, int) -> CGump* {
            made.push_back(kind);
            return new KindGump(kind, text);
        };
    };
    CGumpManager::RegisterGumpFactory(7, factory(true));
    CGumpManager::RegisterGumpFactory(5011, factory(false));
    CGumpManager::RegisterGumpFactory(CGumpManager::kContainerFactory, factory(false));

    const struct {
        int kind;
        bool container;
        bool opens;
    } cases[] = {
        {7, false, true},      // the journal
        {8, false, false},     // status windows come with their own library: nothing yet
        {10, false, false},    // paperdoll: nothing yet
        {48, false, false},    // shop without an owner: refused with a log line
        {5011, false, true},   // the radar
        {60, true, true},      // a container of art 60
        {0x0010, false, true}, // a plain window of a gump art
        {0x7FFF, false, true}, // a plain window of a missing art shows nothing
    };
    for (const auto& c : cases) {
        CGump* g = CGumpManager::OpenGump(nullptr, c.kind, nullptr, c.container);
        EXPECT_EQ(g != nullptr, c.opens) << c.kind;
        if (g) {
            EXPECT_EQ(CGumpManager::pHead, g) << c.kind;
        }
    }
    EXPECT_TRUE(Reported("CGumpManager::OpenGump, case '48': Prevented client crash"));
    // The plain window shows its art at the screen's right edge.
    CGump* plain = CGumpManager::OpenGump(nullptr, 0x0011, nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->x, 640 - 200);
    EXPECT_EQ(plain->gumpArt, 0x0011);
    EXPECT_EQ(CGumpManager::GetGumpAt(640 - 100, 60, nullptr, false), plain);

    // A second journal raises the first; a second radar replaces the first with one large one.
    made.clear();
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(CGumpManager::pHead, journal);
    CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    EXPECT_EQ(made, (std::vector<int>{5011}));
    int radars = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        auto* k = dynamic_cast<KindGump*>(g);
        radars += k && k->kind == 5011 ? 1 : 0;
    }
    EXPECT_EQ(radars, 1);
}

TEST_F(GumpTest, ContainerWindowsCascadeAndWrap) {
    CGumpManager::RegisterGumpFactory(CGumpManager::kContainerFactory, [](CObj*, int kind, CGump*, int, int) {
        return new KindGump(kind, false);
    });
    settings.OffsetGumps = true;
    // Art 0x0011 is 200 x 120.
    std::vector<int> xs;
    for (int i = 0; i < 30; ++i) {
        xs.push_back(CGumpManager::OpenGump(nullptr, 0x0011, nullptr, true)->x);
    }
    EXPECT_EQ(xs[0], 32);
    EXPECT_EQ(xs[1], 48);
    // The first x whose right edge would come within 16 pixels of the border returns to 16.
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_TRUE(xs[i] == xs[i - 1] + 16 || xs[i] == 16) << i;
        EXPECT_LT(xs[i] + 200, 640 - 16 + 16) << i;
    }
    settings.OffsetGumps = false;
    CGump* fixed = CGumpManager::OpenGump(nullptr, 0x0011, nullptr, true);
    EXPECT_EQ(fixed->x, 640 - 200 - 10);
    EXPECT_EQ(fixed->y, 10);
    settings.OffsetGumps = true;
}

TEST_F(GumpTest, AModalGumpBlocksEveryOtherGump) {
    CGump* window = MakeSolidGump(0, 0, 640, 480, 5);
    CGump* box = CGumpManager::OpenMessageGump("Hello", nullptr, false, false, false);
    EXPECT_EQ(CGumpManager::pModal, box);
    const Rect r = box->ScreenRect();
    // Outside the box nothing is found, not even the window under the point.
    EXPECT_EQ(CGumpManager::GetGumpAt(2, 2, nullptr, false), nullptr);
    CGump* inside = CGumpManager::GetGumpAt(r.left + 20, r.top + 20, nullptr, false);
    EXPECT_EQ(inside, box);
    // A blocking box takes every point.
    delete box;
    EXPECT_EQ(CGumpManager::pModal, nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(2, 2, nullptr, false), window);
    CGump* blocking = CGumpManager::OpenMessageGump("Wait", nullptr, true, false, false);
    EXPECT_EQ(CGumpManager::GetGumpAt(2, 2, nullptr, false), blocking);
}

TEST_F(GumpTest, AMessageOverAModalGumpGivesTheModalStateBackWhenItCloses) {
    CGump* first = CGumpManager::OpenMessageGump("First", nullptr, false, false, false);
    CGump* second = CGumpManager::OpenMessageGump("Second", nullptr, false, false, false);
    EXPECT_EQ(CGumpManager::pModal, second);
    delete second;
    EXPECT_EQ(CGumpManager::pModal, first);
    // Closed out of order: the newest box then hands the state to what the closed one had.
    CGump* third = CGumpManager::OpenMessageGump("Third", nullptr, false, false, false);
    CGump* fourth = CGumpManager::OpenMessageGump("Fourth", nullptr, false, false, false);
    delete third;
    EXPECT_EQ(CGumpManager::pModal, fourth);
    delete fourth;
    EXPECT_EQ(CGumpManager::pModal, first);
    // A modal gump that went first is not given the state back.
    CGump* fifth = CGumpManager::OpenMessageGump("Fifth", nullptr, false, false, false);
    delete first;
    delete fifth;
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

TEST_F(GumpTest, ToolTipTextsComeFromTheFirstSectionTheIdReachesThatHoldsIt) {
    // Sections with a given number of entries; entry i reads "<section>:<i>".
    const std::map<std::string, int> counts = {{"gt_5400", 3},    {"gt_5000", 10},  {"gt_2310", 41},
                                               {"gt_1010", 5000}, {"gt_0000", 100}, {"tooltips", 6}};
    std::map<std::string, CUnicodeString> texts;
    CGumpManager::SetToolTipLookup([&](const char* section, int index) -> const CUnicodeString* {
        auto found = counts.find(section);
        if (found == counts.end() || index < 0 || index >= found->second) {
            return nullptr;
        }
        const std::string key = std::string(section) + ":" + std::to_string(index);
        std::u16string wide(key.begin(), key.end());
        return &texts.emplace(key, CUnicodeString(wide.c_str())).first->second;
    });
    auto text = [](int id) -> std::string {
        const CUnicodeString* s = CGumpManager::GetToolTipText(id);
        if (!s) {
            return "none";
        }
        std::string out;
        for (int i = 0; i < s->GetLength(); ++i) {
            out += static_cast<char>(s->GetBuffer()[i]);
        }
        return out;
    };
    const struct {
        int id;
        const char* expected;
    } cases[] = {
        {-1, "none"},           {5, "gt_0000:5"},       {2350, "gt_2310:40"},
        {2351, "gt_1010:1341"}, // past the end of gt_2310: the next rule whose section holds it
        {5402, "gt_5400:2"},    {5403, "gt_1010:4393"}, // past gt_5400 and gt_5000, and gt_4000 is missing
        {5005, "gt_5000:5"},    {4001, "gt_1010:2991"}, // gt_4000 is missing
        {7000, "none"},                                 // past the end of every section it reaches
        {100005, "tooltips:5"}, {100006, "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.id), c.expected) << c.id;
    }
}

TEST_F(GumpTest, ATutorialGumpNeverGetsATooltip) {
    int made = 0;
    GetGumpHooks().createToolTip = [&](const char16_t*) -> CGump* {
        ++made;
        return MakeSolidGump(0, 0, 10, 10, 1);
    };
    static CUnicodeString tip(u"tip");
    CGumpManager::SetToolTipLookup([](const char*, int) -> const CUnicodeString* { return &tip; });
    CGump* plain = MakeSolidGump(100, 100, 50, 50, 3);
    plain->toolTipId = 5;
    MouseManager::SetMousePos(120, 120);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0); // the hover starts
    clock.Advance(settings.ToolTipPreDelay + 1);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CGumpManager::pToolTip, nullptr); // it lives for one frame only
    plain->gumpName = "tutorial gump";
    clock.Advance(settings.ToolTipPreDelay + 1);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(made, 1);
}

// Gumps over a pattern, then closed: the world's pixels come back exactly, with the ring
// start anywhere (rectangles straddling the seam are split).
TEST_F(GumpTest, ClosedGumpsLeaveTheWorldExactlyAsBefore) {
    const size_t starts[] = {0, 640 * 100 + 300, 640 * 479 + 639, 640 * 200};
    for (size_t start : starts) {
        BackBuffer::SetRingStart(start);
        FillPattern();
        const std::vector<uint16_t> before(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size());
        CGump* framed = MakeSolidGump(0, 0, 1, 1, 0);
        framed->width = 300;
        framed->height = 200;
        Bitmap16* picture = framed->CreateFrame(0, 300, 200);
        DrawFramedBackground(2600, *picture, 0);
        framed->x = 250;
        framed->y = 60;
        MakeSolidGump(-20, 400, 100, 200, 0x4321); // partly off the screen
        CGump* parent = MakeSolidGump(500, 300, 100, 100, 0x1111);
        MakeSolidGump(120, 50, 60, 30, 0x2222, parent); // reaches outside its parent
        CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 1);
        const std::vector<uint16_t> after(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size());
        EXPECT_EQ(after, before) << start;
        EXPECT_EQ(CGumpManager::RestoreCount(), 0u);
        CGumpManager::CloseAllGumps();
    }
    BackBuffer::SetRingStart(0);
}

// Without flushing, the gumps are in the back buffer: the seam split draws the same picture as
// an unsplit pass.
TEST_F(GumpTest, ARectangleAcrossTheSeamDrawsTheSamePicture) {
    CGump* framed = MakeSolidGump(200, 100, 1, 1, 0);
    framed->width = 160;
    framed->height = 120;
    DrawFramedBackground(2600, *framed->CreateFrame(0, 160, 120), 1);
    auto screen = [] {
        // The picture as shown: unwrap the ring.
        std::vector<uint16_t> shown(BackBuffer::Size());
        const size_t s = EffectiveRingStart();
        for (size_t i = 0; i < shown.size(); ++i) {
            shown[i] = BackBuffer::Pixels()[(s + i) % shown.size()];
        }
        return shown;
    };
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    const std::vector<uint16_t> straight = screen();
    CGumpManager::ResetForTests();
    framed = MakeSolidGump(200, 100, 1, 1, 0);
    framed->width = 160;
    framed->height = 120;
    DrawFramedBackground(2600, *framed->CreateFrame(0, 160, 120), 1);
    BackBuffer::SetRingStart(640 * 480 - (640 * 150 + 270)); // the seam at (270, 150), inside the gump
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(screen(), straight);
    BackBuffer::SetRingStart(0);
}

// A gump that closes itself, and one that closes another, while the manager walks its lists.
class SelfClosingGump : public CGump {
public:
    explicit SelfClosingGump(CGump** victim) : CGump(0, 0, nullptr, nullptr, 1, 10, 10), victim(victim) {
        CreateFrame(0, 10, 10)->Fill(1);
    }
    void Update() override {
        if (victim && *victim) {
            CGump* v = *victim;
            *victim = nullptr;
            delete v;
        }
        delete this;
    }
    CGump** victim;
};

TEST_F(GumpTest, GumpsDeletedDuringTheUpdateWalkAreSkipped) {
    CGump* tail = MakeSolidGump(0, 0, 10, 10, 1);
    CGump* second = MakeSolidGump(0, 0, 10, 10, 1);
    auto* closer = new SelfClosingGump(&second); // closes itself and the gump after it
    CGumpManager::AddGump(closer, nullptr);
    CGumpManager::Update();
    EXPECT_EQ(CGumpManager::pHead, tail);
    EXPECT_EQ(CGumpManager::pTail, tail);
    EXPECT_EQ(CGumpManager::pUpdateNext, nullptr);
}

TEST_F(GumpTest, CloseCommandsSpareTheirExceptions) {
    MakeSolidGump(0, 0, 10, 10, 1);
    auto* dumb = new CDumbGump(0, 0, nullptr, 10, 10, 0, nullptr, -1);
    CGumpManager::AddGump(dumb, nullptr);
    MakeSolidGump(0, 0, 10, 10, 1);
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(CGumpManager::pHead, dumb);
    EXPECT_EQ(CGumpManager::pTail, dumb);
    // Closing the game windows clears and redraws the whole picture, even with a redraw pending.
    InvalidateAll();
    if (uint16_t* pixels = BackBuffer::Pixels()) {
        pixels[0] = 0x7FFF;
    }
    CGumpManager::CloseGameGumps();
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    EXPECT_TRUE(FullRedrawPending());
    ASSERT_NE(BackBuffer::Pixels(), nullptr);
    EXPECT_EQ(BackBuffer::Pixels()[0], 0);
}

TEST_F(GumpTest, ContainerArtTables) {
    const struct {
        int graphic, art;
    } gumps[] = {{2448, 65}, {3645, 68}, {2625, 81}, {4006, 2330}, {4013, 2350}, {1, 9}, {16057, 76}};
    for (const auto& c : gumps) {
        EXPECT_EQ(GetContainerGumpId(c.graphic), c.art) << c.graphic;
    }
    Rect r;
    GetContainerItemArea(74, &r);
    EXPECT_EQ(r, (Rect{18, 105, 162, 178}));
    GetContainerItemArea(12345, &r);
    EXPECT_EQ(r, (Rect{0, 0, 200, 200}));
}

} // namespace

namespace {

// More gump pieces than the restore list's first size: every one of them is still restored.
using gumptest::GumpTest;

TEST_F(GumpTest, MoreRestoreEntriesThanTheListsSizeStillRestoreTheWorld) {
    FillPattern();
    const std::vector<uint16_t> before(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size());
    const int count = CGumpManager::kRestoreListSize + 500;
    for (int i = 0; i < count; ++i) {
        gumptest::MakeSolidGump(i % 640, (i / 640) % 480, 2, 1, 0x7C00);
    }
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(CGumpManager::RestoreCount(), static_cast<size_t>(count));
    CGumpManager::DrawAllGumps(Rect{0, 0, 0, 0}, 1);
    EXPECT_EQ(std::vector<uint16_t>(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size()), before);
}

// The world view is the world: alone it keeps nothing from under itself, and a gump drawn on it
// still leaves the world as it was.
TEST_F(GumpTest, TheWorldViewSavesNothingFromUnderItselfUnlessItHoldsAGump) {
    FillPattern();
    const std::vector<uint16_t> before(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size());
    auto* view = new CMapGump();
    view->visible = 1;
    view->width = 640;
    view->height = 480;
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_EQ(CGumpManager::RestoreCount(), 0u);
    CGumpManager::DrawAllGumps(Rect{0, 0, 0, 0}, 1);

    MakeSolidGump(10, 10, 30, 30, 0x2222, view);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    EXPECT_GT(CGumpManager::RestoreCount(), 0u);
    EXPECT_EQ(BackBuffer::Pixels()[15 * 640 + 15], 0x2222);
    CGumpManager::DrawAllGumps(Rect{0, 0, 0, 0}, 1);
    EXPECT_EQ(std::vector<uint16_t>(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size()), before);
    delete view;
}

} // namespace

namespace {

class BarkGump : public CGump {
public:
    BarkGump() : CGump(0, 0, nullptr, nullptr, 1, 50, 20) { CreateFrame(0, 50, 20)->Fill(4); }
    bool IsBarkGump() const override { return true; }
};

TEST_F(GumpTest, WithTheBarkFilterOnlyBarksOfMobilesAndCorpsesCount) {
    CGump* behind = MakeSolidGump(0, 0, 100, 100, 1);
    auto* bark = new BarkGump();
    CGumpManager::AddGump(bark, nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, false), bark);
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, true), behind); // no owner
    static int mobile = 0;
    bark->pOwner = reinterpret_cast<CObj*>(&mobile);
    GetGumpHooks().ownerIsMobile = [](const CObj* o) { return o == reinterpret_cast<const CObj*>(&mobile); };
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, true), bark);
    bark->pOwner = nullptr;
}

} // namespace
