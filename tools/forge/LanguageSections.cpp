// The language sections the program reads: numbered messages (cliloc-1, cliloc00 and one higher
// block with a key table), the intro subtitles with their frame timing, help texts, tooltips,
// skill names, chat texts and option texts. English is complete; German holds part of them, so
// that the fallback to English is exercised; French has none.
#include "LanguageIff.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using forge::LanguageSectionData;

// Each byte widened (Latin-1).
std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (char c : s) {
        // The cast matters where plain char is signed: byte 0xE4 would otherwise be sign-extended
        // to 0xFFE4 instead of 0x00E4. One byte gives one character, so a multi-byte UTF-8
        // sequence would come out as several; texts beyond ASCII are therefore written as u""
        // literals further down.
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

// "<prefix> 0", "<prefix> 1", ...
std::vector<std::u16string> Numbered(const std::string& prefix, int count) {
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
        // The number in the text equals the position in the list, so a text on screen tells which
        // entry was looked up. A count of 40 gives the numbers 0 to 39, and a count of 0 an empty
        // list.
        out.push_back(Widen(prefix + " " + std::to_string(i)));
    }
    return out;
}

// The options window's layout: the restart notice, then per tab "##", "#TABn", caption and
// description, then per row its label and keyword line; "#END" closes it.
std::vector<std::u16string> OptionsLayout() {
    const char* const lines[] = {
        "Some changes take effect when Korvane is started again.",
        "##",
        "#TAB0",
        "General",
        "How the game plays.",
        "Play sound effects",
        "#CHECKBOX %Sound",
        "Play music",
        "#CHECKBOX %Music",
        "Footstep sounds",
        "#CHECKBOX %Footsteps",
        "Always run",
        "#CHECKBOX %AlwaysRun",
        "Hold Tab for war mode",
        "#CHECKBOX %HoldTabForCombat",
        "Find a path when walking to a clicked place",
        "#CHECKBOX %AllowPathfind",
        "##",
        "#TAB1",
        "Sound",
        "Volumes of the sound effects and the music.",
        "Sound volume",
        "#SLIDER [0-255] %SoundVol",
        "Music volume",
        "#SLIDER [0-255] %MusicVol",
        "##",
        "#TAB2",
        "Chat",
        "Colours and fonts of the chat.",
        "Colour of chat text",
        "#COLOR %ChatColorText",
        "Colour of your own chat text",
        "#COLOR %ChatColorSelfText",
        "Chat font",
        "#UNIFONT %ChatFontNumber",
        "##",
        "#TAB3",
        "Display",
        "The game window.",
        "Size of the game window",
        "#RADIO [640x480|800x600] %GamePlayWindowSize",
        "Full screen",
        "#CHECKBOX %FullScreen",
        "Coloured lighting",
        "#CHECKBOX %ColoredLighting",
        "Dark nights",
        "#CHECKBOX %DarkNights",
        "Use 5:6:5 pixels (at the next start)",
        "#CHECKBOX %Use565$",
        "##",
        "#TAB4",
        "Macros",
        "Keys that speak, walk and act for you.",
        "Key",
        "#DUMMY",
        " ",
        "#DUMMY",
        "Shift",
        "#DUMMY",
        "Alt",
        "#DUMMY",
        "Ctrl",
        "#DUMMY",
        "Actions",
        "#DUMMY",
        "##",
        "#TAB5",
        "Help",
        "Tool tips and the popup help.",
        "Show tool tips",
        "#CHECKBOX %UseToolTips",
        "Tool tip delay (ms)",
        "#SLIDER [0-5000] %ToolTipPreDelay",
        "Popup help",
        "#CHECKBOX %PopupHelpEnabled",
        "##",
        "#TAB6",
        "Fonts",
        "Fonts of the texts over heads.",
        "Font of overhead texts",
        "#UNIFONT %BarkFontNumber",
        "##",
        "#TAB7",
        "Hues",
        "Highlight hues of the mobiles.",
        "Innocent",
        "#HUE %HighlightColorInnocent",
        "Murderer",
        "#HUE %HighlightColorMurderer",
        "##",
        "#TAB8",
        "Misc",
        "Everything else.",
        "Circle of transparency",
        "#CHECKBOX %UseCircleTrans",
        "Circle radius",
        "#SLIDER [2-256] %CircleTransRadius",
        "Show names of incoming mobiles",
        "#CHECKBOX %ShowIncomingNames",
        "##",
        "#TAB9",
        "Filter",
        "Filters of what others say.",
        "Obscenity filter",
        "#DUMMY",
        "Ignore list",
        "#DUMMY",
        "Filter password",
        "#DUMMY",
        " ",
        "#DUMMY",
        "#END",
    };
    std::vector<std::u16string> out;
    for (const char* l : lines) {
        out.push_back(Widen(l));
    }
    return out;
}

// Fills only what every section needs. The name stays empty, so INFO gets the file name instead;
// charSize stays 2, so the texts are stored as UTF-16; and the empty lists of times, keys, colours
// and fonts mean that their chunks are left out. A caller that wants one of these sets it on the
// returned section before writing it.
LanguageSectionData Section(const char* file, const char* code, std::vector<std::u16string> strings) {
    LanguageSectionData s;
    s.file = file;
    s.code = code;
    s.strings = std::move(strings);
    return s;
}

// count strings, empty but for the ones given by index (an empty text shows no tooltip).
std::vector<std::u16string> Table(int count, std::initializer_list<std::pair<int, const char*>> texts) {
    // The count fixes how many strings the section has, even when the last ones are empty. It must
    // be greater than the largest index given: the tooltips use 61 for an entry at index 60.
    std::vector<std::u16string> out(static_cast<size_t>(count));
    for (const auto& [index, text] : texts) {
        // The index is not checked against the size, so an index at or past count would write
        // outside the vector. Of two entries with the same index the later one wins.
        out[static_cast<size_t>(index)] = Widen(text);
    }
    return out;
}

// The help texts of the gump art ids (the tooltip of a window or button is the text of its art
// id, in the section of the range the id falls in): plain words for the windows and buttons a
// player meets, nothing for the rest.
void HelpTexts(forge::Install& install) {
    // The indexes are positions within the section. This table has 90 entries, 0 to 89, of which
    // the last with a text is 81; the gaps, such as 70 and 80, are stored as empty strings so that
    // the numbers after them stay right.
    forge::PutLanguageSection(
        install,
        Section(
            "gt_0000", "enu",
            Table(90, {{9, "A barrel"},    {10, "Your paperdoll"}, {11, "A paperdoll"}, {60, "Your backpack"},
                       {61, "A bag"},      {62, "A box"},          {63, "A pouch"},     {64, "A basket"},
                       {65, "A sack"},     {66, "A chest"},        {67, "A crate"},     {68, "A cabinet"},
                       {71, "A drawer"},   {72, "A casket"},       {73, "A chest"},     {74, "A chest"},
                       {75, "A crate"},    {76, "A trunk"},        {77, "A keg"},       {78, "A cupboard"},
                       {79, "A cupboard"}, {81, "A box"}})));
    forge::PutLanguageSection(install, Section("gt_1010", "enu",
                                               Table(50, {{30, "Log in to Korvane"},
                                                          {43, "Remember the password on this computer"}})));
    // Indexes count from 0 in each section again: entry 12 here is "Show the journal", while entry
    // 12 of gt_0000 is empty. The same text may stand at two numbers, as at 0 and 30, because each
    // number is looked up on its own.
    forge::PutLanguageSection(install, Section("gt_2000", "enu",
                                               Table(50, {{0, "Your paperdoll"},
                                                          {1, "A paperdoll"},
                                                          {2, "Show the profile"},
                                                          {6, "Open the options"},
                                                          {9, "Log out"},
                                                          {12, "Show the journal"},
                                                          {15, "Show your skills"},
                                                          {18, "Open the chat"},
                                                          {21, "Leave war mode"},
                                                          {24, "Go to war mode"},
                                                          {27, "Show your status"},
                                                          {30, "Your paperdoll"},
                                                          {31, "Ask for help"}})));
    forge::PutLanguageSection(
        install, Section("gt_2310", "enu",
                         Table(50, {{10, "Choose one of these"}, {20, "A bulletin board"}, {40, "A book"}})));
    // A table without texts still writes a file: its 50 empty strings are 50 two-byte terminators,
    // 100 bytes of TEXT. The numbers exist and simply have nothing to show.
    forge::PutLanguageSection(install, Section("gt_2400", "enu", Table(50, {})));
    forge::PutLanguageSection(
        install, Section("gt_4000", "enu", Table(50, {{0, "You have new mail"}, {1, "No new mail"}})));
    forge::PutLanguageSection(install, Section("gt_5000", "enu", Table(50, {})));
    forge::PutLanguageSection(install, Section("gt_5400", "enu", Table(50, {})));
}

// The conference chat's texts: menu labels, prompts, the system messages (21 on, message n at
// n + 20), the command words (65 on; each ends in the space that is not compared), the greeting
// and the command prompts. Numbers without a text of their own read "Chat text N".
std::vector<std::u16string> ChatTexts() {
    // Starting from the numbered texts gives all 100 entries something visible, unlike Table,
    // which leaves its gaps empty. Number 8 has no text below and so stays "Chat text 8".
    std::vector<std::u16string> out = Numbered("Chat text", 100);
    // With the offset of 20, entry 57 is system message 37 and entry 21 is message 1. The marks %1
    // and %2 stand where the names and texts of a message go, so a changed wording has to keep
    // them. The space at the end of a command word is part of the entry and must stay as well.
    const std::pair<int, const char*> texts[] = {
        {0, "New conference..."},
        {1, "No conference"},
        {2, "Commands"},
        {3, "Whisper"},
        {4, "Emote"},
        {5, "Ignore"},
        {6, "Stop ignoring"},
        {7, "Private"},
        {9, "Kick"},
        {10, "Make moderator"},
        {11, "Give voice"},
        {12, "Take voice"},
        {14, "Show who"},
        {16, "Choose a chat name"},
        {17, "Name:"},
        {18, "New conference"},
        {19, "Name:"},
        {20, "Password:"},
        {21, "You are now %1."},
        {22, "%1 is not here."},
        {23, "%1 has left the conference."},
        {24, "%1 has joined the conference."},
        {57, "%1: %2"},
        {58, "%1 whispers: %2"},
        {59, "%1: %2"},
        {65, "/join "},
        {68, "/msg "},
        {71, "/emote "},
        {94, "Welcome to the Korvane chat!"},
        {95, "You have joined %1."},
        {96, "Whisper to whom?"},
    };
    for (const auto& [n, text] : texts) {
        // Replaces the numbered text. The index is not checked, so a number of 100 or more needs a
        // larger count in the Numbered call above; the largest now is 96.
        out[static_cast<size_t>(n)] = Widen(text);
    }
    return out;
}

// Writes each English section under its own file name. In a section without a key table a
// message's number is the block's first number plus its place in the list, so "Target cannot be
// seen.", eighth in cliloc-1, is 500007. New messages therefore belong at the end: one put in
// front would renumber the rest, and the text that refers to 500000 by number would then point at
// another message.
void English(forge::Install& install) {
    // Messages 500000 and on.
    forge::PutLanguageSection(install, Section("cliloc-1", "enu",
                                               {
                                                   u"You cannot pick that up.",
                                                   u"~1_NAME~ gives ~2_AMOUNT~ gold.",
                                                   u"You see: ~1~",
                                                   u"Remember: ~#500000~",
                                                   u"Too far away.",
                                                   u"That is locked.",
                                                   u"You must wait to perform another action.",
                                                   u"Target cannot be seen.",
                                               }));
    // Messages 1000000 to 1000999.
    forge::PutLanguageSection(install, Section("cliloc00", "enu",
                                               {
                                                   u"Welcome to Korvane.",
                                                   u"Your backpack is full.",
                                                   u"~1_ITEM~ has been added to your bank box.",
                                                   u"The ~1~ crumbles to dust.",
                                               }));
    // Messages 1234000 to 1234999, keyed: only a few numbers of the block exist.
    LanguageSectionData keyed = Section("cliloc234", "enu",
                                        {
                                            u"The first message of the block.",
                                            u"The five hundred sixty-seventh message.",
                                            u"The last message of the block.",
                                        });
    // One key list per string, in the order of the strings. The keys are offsets in the block: 0
    // is message 1234000, 567 and 568 both lead to the second string as 1234567 and 1234568, and
    // 999 is 1234999. TKEY stores them as (0, 1, 0), (1, 2, 567, 568) and (2, 1, 999): string
    // index, number of keys, keys.
    keyed.keys = {{0}, {567, 568}, {999}};
    // The section is turned into bytes in this call, so the keys have to be set before it.
    forge::PutLanguageSection(install, keyed);

    LanguageSectionData intro = Section("intro", "enu",
                                        {
                                            u"Long ago, the land of Korvane was whole.",
                                            u"Then the shard broke, and the world with it.",
                                            u"Now every fragment holds a world of its own.",
                                        });
    // One pair of first and last frame per subtitle. Each range starts one frame after the
    // previous one ends, so the three cover frames 0 to 149 with no gap or overlap, 50 frames
    // each. A new subtitle needs a pair of its own here.
    intro.times = {{0, 49}, {50, 99}, {100, 149}};
    forge::PutLanguageSection(install, intro);

    HelpTexts(install);
    // The program's own tooltips, ids 100000 on.
    forge::PutLanguageSection(install, Section("tooltips", "enu",
                                               Table(61, {{0, "Visit the Korvane home page"},
                                                          {1, "Register a new account"},
                                                          {2, "Ask the Korvane support staff"},
                                                          {3, "Manage your account"},
                                                          {4, "Close this window"},
                                                          {5, "Log out and return to the main menu"},
                                                          {6, "Watch the credits"},
                                                          {7, "Minimize"},
                                                          {8, "Log in with this account"},
                                                          {9, "Type your account name here"},
                                                          {10, "Type your password here"},
                                                          {11, "Quit Korvane"},
                                                          {12, "Open your backpack"},
                                                          {13, "Open the options"},
                                                          {14, "Show the journal"},
                                                          {15, "Choose this shard"},
                                                          {18, "Back to the account login"},
                                                          {19, "Play on the chosen shard"},
                                                          {22, "Play this character"},
                                                          {23, "An empty place for a new character"},
                                                          {24, "Delete the chosen character"},
                                                          {25, "Make a new character"},
                                                          {26, "Back to the shard list"},
                                                          {27, "Play the chosen character"},
                                                          {58, "Sort the shards by ping"},
                                                          {59, "Sort the shards by load"},
                                                          {60, "Sort the shards by time zone"}})));
    // These names carry no keys, so only the order tells them apart: "Alchemy" is 0 and "Fishing"
    // is 7.
    forge::PutLanguageSection(install, Section("skilname", "enu",
                                               {
                                                   u"Alchemy",
                                                   u"Anatomy",
                                                   u"Animal Lore",
                                                   u"Archery",
                                                   u"Blacksmithy",
                                                   u"Camping",
                                                   u"Cooking",
                                                   u"Fishing",
                                               }));
    forge::PutLanguageSection(install, Section("chat", "enu", ChatTexts()));
    forge::PutLanguageSection(install, Section("options", "enu", OptionsLayout()));
}

// Since a string's number is its place in the list, a plain list can leave out messages only at
// its end. Sections that get no German file at all are cliloc234, the tooltips, the skill names,
// the chat and the help texts other than gt_0000.
void German(forge::Install& install) {
    // Only the first three messages: the others fall back to English.
    forge::PutLanguageSection(install, Section("cliloc-1", "deu",
                                               {
                                                   u"Das kannst du nicht aufheben.",
                                                   u"~1_NAME~ gibt ~2_AMOUNT~ Gold.",
                                                   u"Du siehst: ~1~",
                                               }));
    // Covers 1000000 and 1000001; the numbers 1000002 and 1000003 exist only in English.
    forge::PutLanguageSection(install, Section("cliloc00", "deu",
                                               {
                                                   u"Willkommen in Korvane.",
                                                   u"Dein Rucksack ist voll.",
                                               }));
    // The umlauts are written as escapes in u"" literals, which makes each one a single UTF-16
    // unit whatever encoding the compiler assumes for the source.
    LanguageSectionData intro = Section("intro", "deu",
                                        {
                                            u"Vor langer Zeit war das Land Korvane ganz.",
                                            u"Dann zerbrach der Splitter und mit ihm die Welt.",
                                            u"Nun h\u00E4lt jedes Bruchst\u00FCck eine eigene Welt.",
                                        });
    // The same ranges as in English, because the subtitles of both languages run over the same
    // frames. Changing one set means changing the other.
    intro.times = {{0, 49}, {50, 99}, {100, 149}};
    forge::PutLanguageSection(install, intro);
    // The table has the same 90 entries as the English one, but only four with a text. Entry 61,
    // "A bag" in English, is thus present here as an empty string, which differs from a number
    // that lies past the end of a shorter list.
    forge::PutLanguageSection(install, Section("gt_0000", "deu",
                                               Table(90, {{9, "Ein Fass"},
                                                          {10, "Deine Ankleidepuppe"},
                                                          {11, "Eine Ankleidepuppe"},
                                                          {60, "Dein Rucksack"}})));
    // These texts fill numbers 0 to 39 only, while the English section goes on to 111. They are
    // plain numbered texts and hold none of the "##" and "#TAB" marker lines of the English
    // layout.
    forge::PutLanguageSection(install, Section("options", "deu", Numbered("Optionstext", 40)));
}

} // namespace

// The order of the two calls does not matter: the language code ends every file name, so English
// and German never write to the same file, and neither reads what the other has written.
FORGE_WRITER(LanguageSections, 20) {
    English(install);
    German(install);
}
