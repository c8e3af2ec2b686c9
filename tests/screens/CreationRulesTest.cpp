// The rules under the character-creation screens: the profession file reader and its refusals,
// the skill names, the slider groups' totals and limits under any moves, the thumb mapping, the
// hue grids' tables, the starting places offered, and the credits file, frame clock and scroll.
#include "app/FileManager.h"
#include "app/LanguageSection.h"
#include "platform/Registry.h"
#include "render/UnicodeFont.h"
#include "screens/CHueControlGump.h"
#include "screens/CVelmMapGump.h"
#include "screens/CreationWidgets.h"
#include "screens/CreditsRoll.h"
#include "screens/ProfessionData.h"
#include "screens/ProfessionGump.h"
#include "tests/app/IffTestBuilder.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Hands over the bytes and their exact count, so the string's terminating NUL is not part of what
// the parser may read.
std::vector<ProfessionRecord> Parse(const std::string& text) {
    return ParseProfessionFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A small tree with deliberate irregularities: keywords, skill names and flags in mixed case, a
// quoted name, a stat called Luck that no checked field receives, and a child list with a comma
// and a closing period. The category stands before the records it names, so parents can only be
// linked once the later records are known.
constexpr const char* kTree = R"(Begin
Name warrior
TrueName "Brave Warrior"
Desc 0
TopLevel TRUE
Gump 5550
Skill swordsmanship 50.7
Skill Tactics 30
Skill Healing 20
Stat Str 45
Stat dex 10
Stat Int 10
Stat Luck 99
End
Begin
Name crafts
Type category
TopLevel true
Children "smith", tailor.
End
Begin
Name smith
Skill Blacksmith 50
Skill Mining 30
Skill ArmsLore 20
Stat Str 40
End
Begin
Name tailor
Skill Tailoring 50
Skill Cartography 25
Skill Camping 25
End
)";

TEST(ProfessionFileTest, FieldsAreReadAndParentsLinked) {
    const auto records = Parse(kTree);
    ASSERT_EQ(records.size(), 4u);
    const ProfessionRecord& w = records[0];
    EXPECT_EQ(w.Name, "warrior");
    EXPECT_EQ(w.TrueName, "Brave Warrior");
    EXPECT_EQ(w.topLevel, 1);
    EXPECT_EQ(w.category, 0);
    EXPECT_EQ(w.Gump, 5550);
    ASSERT_EQ(w.skills.size(), 3u);
    EXPECT_EQ(w.skills[0].skill, SkillNameToIndex("Swordsmanship"));
    EXPECT_EQ(w.skills[0].value, 50); // the period separates: the fraction is dropped
    EXPECT_EQ(w.Str, 45);
    EXPECT_EQ(w.Dex, 10);
    EXPECT_EQ(w.Int, 10);
    EXPECT_EQ(records[1].category, 1);
    EXPECT_EQ(records[1].children, (std::vector<std::string>{"smith", "tailor"}));
    // Parents are indices into the returned list, in file order: "crafts" is record 1 and lists
    // both of these. A record that no category lists keeps -1.
    EXPECT_EQ(records[2].parent, 1);
    EXPECT_EQ(records[3].parent, 1);
    EXPECT_EQ(records[0].parent, -1);
    EXPECT_EQ(FindProfession(records, "SMITH"), 2);
}

TEST(ProfessionFileTest, BeginAndEndAreFoundAnywhereInALine) {
    // "Name Endurance" ends the record it is in; a field before the first Begin is ignored.
    const auto records = Parse("Name stray\nBegin\nName Endurance\nSkill Alchemy 1\nBegin\nName ok\n"
                               "Skill Alchemy 1\nSkill Anatomy 1\nSkill Camping 1\nEnd\nEnd\n");
    // The first record is cut off at "Name Endurance" with no skills, so it does not appear. The
    // second has a name and three skills when its End comes, and the extra End lists it again.
    ASSERT_EQ(records.size(), 2u); // a record ended twice is listed twice
    EXPECT_EQ(records[0].Name, "ok");
    EXPECT_EQ(records[1].Name, "ok");
}

TEST(ProfessionFileTest, BadRecordsAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        const char* body;
    };
    // Each body breaks one rule and is otherwise acceptable, so a refusal can be traced to that
    // rule. The description and picture cases are categories with a child for this reason: they
    // need no skills, and only the number is wrong. Keep that when adding a case.
    const Case cases[] = {
        {"unknown skill", "Name a\nSkill Alchemy 1\nSkill Flying 1\nSkill Camping 1\n"},
        {"two skills", "Name a\nSkill Alchemy 1\nSkill Camping 1\n"},
        {"skill value", "Name a\nSkill Alchemy 1\nSkill Anatomy 101\nSkill Camping 1\n"},
        {"negative skill value", "Name a\nSkill Alchemy -1\nSkill Anatomy 1\nSkill Camping 1\n"},
        {"stat", "Name a\nSkill Alchemy 1\nSkill Anatomy 1\nSkill Camping 1\nStat Int 4000000000\n"},
        {"empty category", "Name a\nType Category\n"},
        {"no name", "Skill Alchemy 1\nSkill Anatomy 1\nSkill Camping 1\n"},
        {"description", "Name a\nDesc 2147483647\nType Category\nChildren b\n"},
        {"picture", "Name a\nGump -4\nType Category\nChildren b\n"},
    };
    for (const Case& c : cases) {
        // A fresh log for each case, so that a line reported for an earlier body cannot satisfy
        // the check for this one.
        testsupport::ReportLog log;
        const auto records = Parse(std::string("Begin\n") + c.body + "End\n");
        EXPECT_TRUE(records.empty()) << c.what;
        EXPECT_TRUE(log.Reported("ReadProfessionFile: profession")) << c.what;
    }
}

TEST(ProfessionFileTest, DamagedBytesAreReadWithinTheirSize) {
    // No terminator, a NUL inside a line, an overlong line and an unclosed record.
    std::string text = "Begin\nName x\0y\nTrueName \"open\nChildren " + std::string(5000, 'a') + "\nBegin";
    const auto records = ParseProfessionFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // No End line is ever reached, so no record is completed and nothing is listed.
    EXPECT_TRUE(records.empty());
    // A null pointer gives an empty list even though the size claims 10 bytes.
    EXPECT_TRUE(ParseProfessionFile(nullptr, 10).empty());
}

TEST(ProfessionFileTest, ACategoryThatListsItsAncestorDoesNotMakeALoop) {
    const auto records = Parse("Begin\nName a\nType Category\nChildren b\nEnd\n"
                               "Begin\nName b\nType Category\nChildren a\nEnd\n");
    ASSERT_EQ(records.size(), 2u);
    // Each of the two lists the other. b is linked under a, and the link back is dropped because a
    // is already above b. With both links in place, following parents upwards from either record
    // would never finish.
    EXPECT_EQ(records[1].parent, 0);
    EXPECT_EQ(records[0].parent, -1);
}

TEST(ProfessionFileTest, SkillNamesAndTheStartingFilter) {
    EXPECT_EQ(SkillNameToIndex("alchemy"), 0);
    EXPECT_EQ(SkillNameToIndex("Disarm"), 48);
    EXPECT_EQ(SkillNameToIndex("Remove Trap"), -1);
    EXPECT_STREQ(StartingSkillName(25), "Magery");
    // Past the last name the answer is an empty string, not null: EXPECT_STREQ would tell the two
    // apart.
    EXPECT_STREQ(StartingSkillName(49), "");
    for (const char* refused : {"Stealth", "REMOVE TRAP", "necromancy"}) {
        EXPECT_FALSE(FilterStartingSkillName(refused)) << refused;
    }
    EXPECT_TRUE(FilterStartingSkillName("Stealing"));
}

// ---- slider groups ----

struct BalanceCase {
    // The values before the move. The slider at index moved is then set to the value of to, and
    // min, max and total are the limits the whole group has to meet afterwards.
    std::vector<int> start;
    size_t moved;
    int to;
    int min;
    int max;
    int total;
    std::vector<int> expected;
};

TEST(SliderGroupTest, MovesBalanceAsTheRulesSay) {
    // In the first case slider 0 drops from 44 to 10, which frees 34 points: 17 each turn 11 and
    // 10 into 28 and 27. In the second, 20 points are left for two sliders whose minimum is 10, so
    // both end there. In the third, slider 1 is already at its maximum of 50, so slider 2 takes
    // all 50 freed points. In the fourth, the 30 points come equally from both others, 15 each.
    const BalanceCase cases[] = {
        {{44, 11, 10}, 0, 10, 10, 45, 65, {10, 28, 27}}, // the odd point goes to the second
        {{44, 11, 10}, 1, 45, 10, 45, 65, {10, 45, 10}},
        {{50, 50, 0}, 0, 0, 0, 50, 100, {0, 50, 50}},
        {{50, 50, 0}, 2, 30, 0, 50, 100, {35, 35, 30}},
        // A profession's unbalanced proposal settles on the first move.
        {{40, 15, 10}, 0, 40, 10, 45, 65, {40, 15, 10}},
        {{45, 45, 45}, 2, 45, 10, 45, 65, {10, 10, 45}},
    };
    for (const BalanceCase& c : cases) {
        std::vector<int> v = c.start;
        // The move is written into the vector first. The balancing call then sees the new value,
        // learns from the index which slider was moved, and adjusts the vector in place.
        v[c.moved] = c.to;
        BalanceSliderValues(v, c.moved, c.min, c.max, c.total);
        EXPECT_EQ(v, c.expected);
    }
}

TEST(SliderGroupTest, RandomMovesNeverLeaveTheTotalOrTheLimits) {
    struct Group {
        int min;
        int max;
        int total;
        std::vector<int> start;
    };
    // The last group starts at a sum of 0 instead of 100, so its very first move also has to bring
    // the total up.
    const Group groups[] = {{10, 45, 65, {44, 11, 10}}, {0, 50, 100, {50, 50, 0}}, {0, 50, 100, {0, 0, 0}}};
    // A fixed seed with plain remainders gives the same moves on every run and platform, so the
    // step number in a failure message is enough to reproduce it.
    std::mt19937 random(7);
    for (const Group& g : groups) {
        std::vector<int> v = g.start;
        for (int step = 0; step < 5000; ++step) {
            const size_t moved = random() % v.size();
            // Moves may land anywhere, also outside the limits (a hostile thumb position).
            v[moved] = g.min - 5 + static_cast<int>(random() % static_cast<unsigned>(g.max - g.min + 11));
            BalanceSliderValues(v, moved, g.min, g.max, g.total);
            // The values carry over from step to step, so the test stops at the first broken one.
            // Later steps would only repeat its damage.
            ASSERT_EQ(std::accumulate(v.begin(), v.end(), 0), g.total) << "step " << step;
            for (int x : v) {
                ASSERT_GE(x, g.min);
                ASSERT_LE(x, g.max);
            }
        }
    }
}

TEST(SliderGroupTest, ThumbPositionsMapOntoTheRange) {
    SliderGump s;
    s.min = 10;
    s.max = 45;
    // The thumb travels from 0 to 96 and positions outside that are clamped. The middle shows the
    // rounding: 10 + 48 * 35 / 96 is 27.5, and the fraction is dropped to give 27.
    for (const auto& [x, value] :
         std::vector<std::pair<int, int>>{{0, 10}, {-3, 10}, {48, 27}, {96, 45}, {140, 45}}) {
        s.OnThumbMoved(x);
        EXPECT_EQ(s.value, value) << x;
    }
    s.value = 45;
    s.PlaceThumb();
    EXPECT_EQ(s.thumb->x, 96);
}

TEST(SliderGroupTest, AGroupReportsTheMoveAndKeepsItsTotal) {
    // Stands in for the screen that owns the group and records each code it is sent.
    struct Counter : NotifyTarget {
        std::vector<int> codes;
        void Notify(int code) override { codes.push_back(code); }
    } owner;
    SliderGroup group(65, &owner, 11);
    SliderGump a;
    SliderGump b;
    SliderGump c;
    int code = 1;
    for (SliderGump* s : {&a, &b, &c}) {
        s->min = 10;
        s->max = 45;
        s->code = code++;
        group.Add(s);
    }
    a.value = 44;
    b.value = 11;
    c.value = 10;
    for (SliderGump* s : {&a, &b, &c}) {
        // Values assigned directly do not move the thumbs, so these are placed by hand. The drag
        // below is relative, and slider a has to start from the position that belongs to 44.
        s->PlaceThumb();
    }
    // Marks the thumb as held, so the drag can be sent without a button press before it.
    a.thumb->dragging = 1;
    a.thumb->HandleMouseDrag(-1000, 0); // all the way left: x 0, value 10
    EXPECT_EQ(a.value, 10);
    EXPECT_EQ(b.value, 28);
    EXPECT_EQ(c.value, 27);
    // The group remembers the code of the slider that was dragged, here 1 for a, not of those it
    // adjusted in response.
    EXPECT_EQ(group.movedCode, 1);
    // Three values changed, but the owner hears of the move once, with the group's own code.
    EXPECT_EQ(owner.codes, std::vector<int>{11});
    // 18 * 96 / 35 truncates to 49. Reading 49 back through the thumb mapping would give 27, not
    // 28, so an adjusted slider's value must not be derived again from its thumb, or the total
    // would drift.
    EXPECT_EQ(b.thumb->x, (28 - 10) * 96 / 35);
}

// ---- hue grids ----

TEST(HueControlTest, TablesFollowTheirModes) {
    CHueControlGump skin(0, 0, 125, 280, CHueControlGump::kModeSkin, nullptr, 0, false);
    ASSERT_EQ(skin.rows, 8);
    ASSERT_EQ(skin.columns, 8);
    // HueAt takes the row first, but hues run down the columns: 1001 + 8 * column + row. Row 0 of
    // the last column is therefore 1057 by itself, and the rows below it, which would reach 1064,
    // are held at that cap.
    EXPECT_EQ(skin.HueAt(0, 0), 1001);
    EXPECT_EQ(skin.HueAt(1, 0), 1002);
    EXPECT_EQ(skin.HueAt(0, 1), 1009);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(skin.HueAt(row, 7), 1057) << row; // the last column repeats the cap
    }
    EXPECT_EQ(skin.value, 1001);
    CHueControlGump hair(0, 0, 125, 280, CHueControlGump::kModeHair, nullptr, 0, false);
    // The same column order from 1101 without the cap showing: row 7 of column 5 is 1101 + 40 + 7
    // = 1148.
    EXPECT_EQ(hair.HueAt(7, 0), 1108);
    EXPECT_EQ(hair.HueAt(0, 1), 1109);
    EXPECT_EQ(hair.HueAt(7, 5), 1148);
    CHueControlGump clothes(0, 0, 125, 280, CHueControlGump::kModeShirt, nullptr, 0, false);
    ASSERT_EQ(clothes.rows, 50);
    // Rows cycle through four series that begin in the 100s, 200s, 400s and 800s, and the number
    // goes up by one whenever the 100s come round. The table starts in the 200s, so 101 is not
    // among these first rows.
    const std::vector<int> starts = {201, 401, 801, 102, 202, 402, 802, 103};
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(clothes.HueAt(static_cast<int>(i), 0), starts[i]) << i;
    }
    // Along a row the hue grows by 5 per column: 801 + 19 * 5 = 896, and 802 + 95 = 897 four rows
    // further down.
    EXPECT_EQ(clothes.HueAt(2, 19), 896);
    EXPECT_EQ(clothes.HueAt(6, 19), 897);
    // An unknown mode is replaced by mode 0.
    CHueControlGump odd(0, 0, 10, 10, 42, nullptr, 0, false);
    EXPECT_EQ(odd.mode, 0);
}

TEST(HueControlTest, APressInTheMarginPicksTheNearestEdgeCellAndHides) {
    struct Owner : CGump {
        int changed = 0;
        void HandleChildChanged(CGump*) override { ++changed; }
    } owner;
    // 125 x 280 over 8 x 8: cells 15 x 35, a grid offset of 2 on x and 0 on y.
    CHueControlGump skin(0, 0, 125, 280, CHueControlGump::kModeSkin, &owner, 0, false);
    EXPECT_EQ(skin.gridX, 2);
    // Cells start at x 2, so (124 - 2) / 15 gives column 8, one too many, which is pulled back to
    // 7. The y position gives 279 / 35 = 7 without correction.
    skin.HandleMouseMove(124, 279);
    EXPECT_EQ(skin.value, 1057);
    // One change in total, so constructing the grid with its initial value did not notify the
    // owner.
    EXPECT_EQ(owner.changed, 1);
    EXPECT_EQ(skin.visible, 1); // passing over previews without closing
    // x 0 lies left of the grid and counts as column 0. Unlike a move, the press also closes the
    // grid.
    skin.HandleLButtonDown(0, 0);
    EXPECT_EQ(skin.selectedRow, 0);
    EXPECT_EQ(skin.selectedColumn, 0);
    EXPECT_EQ(skin.value, 1001);
    EXPECT_EQ(owner.changed, 2);
    EXPECT_EQ(skin.visible, 0);
}

// ---- starting places ----

TEST(CityMapRulesTest, APredefinedProfessionOffersFourPlaces) {
    std::vector<int> predefined;
    std::vector<int> custom;
    // Runs one step beyond each end of the valid range, so that an index that is not a place would
    // show up in the lists if it were offered.
    for (int i = -1; i <= kCityCount; ++i) {
        if (CityOffered(i, false)) {
            predefined.push_back(i);
        }
        if (CityOffered(i, true)) {
            custom.push_back(i);
        }
    }
    EXPECT_EQ(predefined, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(custom.size(), 9u);
}

// The starting-place and profession texts come from language sections: a place's text is the
// run after its ".END" mark, a profession's the entries around the first empty one. A section
// whose INFO claims far more strings than its TEXT holds (or that has no TEXT at all) holds
// nothing to walk, and the look-ups answer at once with nothing.
TEST(CreationTextsTest, DescriptionsComeFromTheSectionAndAClaimedCountIsNotWalked) {
    using namespace ifftest;
    LanguageSection good;
    const Bytes goodFile = SectionFile({
        Chunk("INFO", Info("enu", 1, "citytext", 8)),
        Chunk("TEXT", Cat({Text(".end"), Text("Yew"), Text("Woods."), Text(".END"), Text("Minoc"),
                           Text(".END"), Text(""), Text("Mines.")})),
    });
    ASSERT_TRUE(good.parse(goodFile.data(), goodFile.size(), "citytext.enu"));
    EXPECT_EQ(good.getCount(), 8);
    // Place 0 is the run between the first two marks, entries 1 and 2, joined by an empty line.
    // The mark is recognised in either case. Place 3 has no mark of its own, and its text is
    // empty.
    EXPECT_EQ(CityDescription(&good, 0), u"Yew\n\nWoods.");
    EXPECT_EQ(CityDescription(&good, 1), u"Minoc");
    EXPECT_EQ(CityDescription(&good, 3), u"");
    // The first empty entry is number 6, and -1 selects the entry right after it.
    EXPECT_EQ(ProfessionDescription(&good, -1), u"Mines.");

    // No TEXT chunk under a count of 2^31 - 1, alone and beside a timing table the file can hold.
    const Bytes claims[] = {
        SectionFile({Chunk("INFO", Info("enu", 1, "citytext", 0x7FFFFFFF))}),
        SectionFile({Chunk("INFO", Info("enu", 2, "citytext", 1)), Chunk("TIME", Cat({LE32(0), LE32(9)}))}),
    };
    for (const Bytes& file : claims) {
        LanguageSection hostile;
        ASSERT_TRUE(hostile.parse(file.data(), file.size(), "citytext.enu"));
        // Parsing succeeds, so the look-ups really run on these sections. getCount gives the
        // strings that are present, while getHeaderCount keeps the claimed figure. A loop over the
        // entries must be bounded by getCount.
        EXPECT_EQ(hostile.getCount(), 0);
        EXPECT_GE(hostile.getHeaderCount(), 1);
        for (int place = -1; place <= kCityCount; ++place) {
            EXPECT_EQ(CityDescription(&hostile, place), u"");
        }
        for (int n : {-1, 0, 1, 5000}) {
            EXPECT_EQ(ProfessionDescription(&hostile, n), u"");
        }
    }
}

// ---- credits ----

class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default colour outlives the roll that set it, so it is reset here and again in
        // TearDown. Otherwise the outcome of a test would depend on which one ran before it.
        ResetCreditsDefaults();
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
        FileManager::startup();
        LoadUnicodeFont();
    }
    void TearDown() override {
        ResetCreditsDefaults();
        FileManager::ResetForTests();
    }
    // As a member this is constructed before SetUp and destroyed after TearDown, so the scope
    // covers both the start and the reset of FileManager.
    testsupport::ScopedUserFolders folders;
    static bool Load(CreditsRoll& roll, const std::string& text) {
        return roll.Load(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
};

TEST_F(CreditsTest, DirectivesSetColoursFontsAndSongs) {
    CreditsRoll roll;
    // Lines that begin with an exclamation mark are directives and add no text line. Their words
    // may be separated by blanks, a tab or an equals sign, and unknown words are skipped.
    // "default" has no mark in front, so it is ordinary text.
    ASSERT_TRUE(Load(roll, "! defaultcolor #FF0000 song 3\nred one\nred two\n"
                           "!=color #00FF00 font 2 song\ngreen\ndefault\n!\tbogus word color\n\n"));
    ASSERT_EQ(roll.lines.size(), 5u); // the empty line is a text line too
    // Five bits per channel: 0xFF becomes 31, and 31 << 10 is 0x7C00 for red, 31 << 5 is 0x03E0
    // for green.
    const int red = 0x7C00;
    const int green = 0x03E0;
    EXPECT_EQ(roll.lines[0].colour, red);
    EXPECT_EQ(roll.lines[1].colour, red);
    EXPECT_EQ(roll.lines[2].colour, green);
    EXPECT_EQ(roll.lines[2].font, 2);
    // A plain colour or font directive covers just the next text line. This one is back at the
    // default colour and font 0.
    EXPECT_EQ(roll.lines[3].colour, red);
    EXPECT_EQ(roll.lines[3].font, 0);
    EXPECT_EQ(roll.songs, std::vector<int>{3}); // "song" without a value ends its line
    EXPECT_EQ(roll.lines[0].height, CreditsRoll::kLineHeight);
    // The default colour stays for the next roll.
    EXPECT_EQ(creditsDefaultColour, red);
    CreditsRoll next;
    ASSERT_TRUE(Load(next, "x\n"));
    EXPECT_EQ(next.lines[0].colour, red);
}

TEST_F(CreditsTest, DirectivesOnlyOrNothingIsNoRoll) {
    CreditsRoll roll;
    // Songs and colours alone leave nothing to scroll, so Load reports failure.
    EXPECT_FALSE(Load(roll, "! song 1\n! color #123456\n"));
    EXPECT_FALSE(Load(roll, ""));
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += "! song " + std::to_string(i) + "\n";
    }
    EXPECT_TRUE(Load(roll, many + "line\n"));
    // Only 32 of the 40 songs are kept, and the surplus does not make the load fail.
    EXPECT_EQ(roll.songs.size(), 32u);
}

TEST_F(CreditsTest, ThreeLinesStartBelowTheScreenAndEndWhenTheLastHasLeftTheTop) {
    CreditsRoll roll;
    ASSERT_TRUE(Load(roll, "a\nb\nc\n"));
    EXPECT_EQ(roll.scroll, -30);
    int frames = 0;
    // The frame limit turns a roll that never finishes into a failed check instead of a hang.
    while (!roll.done && frames < 10000) {
        roll.Advance();
        ++frames;
    }
    // 30 pixels to reach the bottom edge, then 480 + 18 for each of the three lines.
    EXPECT_EQ(frames, 30 + 3 * 18 + 480);
    // One past the last line index, so no line is left to draw.
    EXPECT_EQ(roll.topLine, 3);
}

TEST_F(CreditsTest, TheFrameTimerCatchesUpMissedFrames) {
    FrameTimer t;
    t.MarkStart(1000);
    t.MarkEnd(1010);
    t.Accumulate();
    // A frame lasts 33 ms and this one used 10, so 23 are left over. TakeSleep hands them out and
    // clears the balance, so the same time is not slept twice.
    EXPECT_EQ(t.balance, 23);
    EXPECT_FALSE(t.IsBehind());
    EXPECT_EQ(t.TakeSleep(), 23);
    EXPECT_EQ(t.balance, 0);
    t.MarkStart(2000);
    t.MarkEnd(2110); // 77 ms late: two frames missed, 11 ms still owed
    t.Accumulate();
    EXPECT_TRUE(t.IsBehind());
    // 33 - 110 leaves -77, which is two whole frames of 33 with 11 ms remaining. That rest stays
    // in the balance and counts against the next frame.
    EXPECT_EQ(t.TakeMissedFrames(), 2);
    EXPECT_EQ(t.balance, -11);
    t.MarkStart(0xFFFFFFF0u); // the tick count wraps
    t.MarkEnd(0x00000005u);
    t.Accumulate();
    // Unsigned subtraction carries the elapsed time across the wrap: 16 ms up to zero and 5 after
    // it make 21, leaving a balance of 1.
    EXPECT_EQ(t.balance, -11 + 33 - 21);
}

TEST_F(CreditsTest, KeysAndButtonsEndTheRollMovesDoNotAndSongsCycle) {
    CreditsRoll roll;
    ASSERT_TRUE(Load(roll, "! song 4 song 9\na\n"));
    std::vector<CreditsHost::Message> queue = {CreditsHost::Message::Other, CreditsHost::Message::SongEnded,
                                               CreditsHost::Message::SongEnded,
                                               CreditsHost::Message::SongEnded};
    std::vector<int> played;
    uint32_t now = 0;
    int shown = 0;
    CreditsHost host;
    host.now = [&] { return now; };
    // Sleeping only moves the fake clock forward, so the frames take no real time and the timing
    // is the same on every run.
    host.sleep = [&](uint32_t ms) { now += ms; };
    host.takeMessage = [&] {
        if (queue.empty()) {
            return CreditsHost::Message::None;
        }
        const auto m = queue.front();
        queue.erase(queue.begin());
        return m;
    };
    host.present = [&](const uint16_t*, int, int) { ++shown; };
    host.playSong = [&](int song) { played.push_back(song); };
    for (int i = 0; i < 4; ++i) {
        roll.Frame(host);
    }
    EXPECT_FALSE(roll.done);
    // The first ended song leads to 9, not 4: the roll counts its first song as the current one,
    // and Frame does not ask the host to play it. After the last song the list starts again.
    EXPECT_EQ(played, (std::vector<int>{9, 4, 9}));
    EXPECT_EQ(shown, 4);
    queue = {CreditsHost::Message::Input};
    roll.Frame(host);
    EXPECT_TRUE(roll.done);
    // The input ended the roll before the frame was presented, so the count stays at 4.
    EXPECT_EQ(shown, 4);
    // A close request ends the process with code 1.
    CreditsRoll closing;
    ASSERT_TRUE(Load(closing, "a\n"));
    int exitCode = -1;
    // Records the code and returns, which a real exit would not do. The roll therefore has to mark
    // itself done as well, as checked below.
    host.exitProcess = [&](int code) { exitCode = code; };
    queue = {CreditsHost::Message::Close};
    closing.Frame(host);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(closing.done);
}

} // namespace
