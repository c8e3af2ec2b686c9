// The language sections the program reads: numbered messages (cliloc-1, cliloc00 and one higher
// block with a key table), the intro subtitles with their frame timing, help texts, tooltips,
// skill names, chat texts and option texts. English is complete; German holds part of them, so
// that the fallback to English is exercised; French has none.
#include "LanguageIff.h"

#include <string>

namespace {

using forge::LanguageSectionData;

// Each byte widened (Latin-1).
std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (char c : s) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

// "<prefix> 0", "<prefix> 1", ...
std::vector<std::u16string> Numbered(const std::string& prefix, int count) {
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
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

LanguageSectionData Section(const char* file, const char* code, std::vector<std::u16string> strings) {
    LanguageSectionData s;
    s.file = file;
    s.code = code;
    s.strings = std::move(strings);
    return s;
}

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
    keyed.keys = {{0}, {567, 568}, {999}};
    forge::PutLanguageSection(install, keyed);

    LanguageSectionData intro = Section("intro", "enu",
                                        {
                                            u"Long ago, the land of Korvane was whole.",
                                            u"Then the shard broke, and the world with it.",
                                            u"Now every fragment holds a world of its own.",
                                        });
    intro.times = {{0, 49}, {50, 99}, {100, 149}};
    forge::PutLanguageSection(install, intro);

    for (const char* gt :
         {"gt_0000", "gt_1010", "gt_2000", "gt_2310", "gt_2400", "gt_4000", "gt_5000", "gt_5400"}) {
        forge::PutLanguageSection(install, Section(gt, "enu", Numbered(std::string("Help for ") + gt, 50)));
    }
    forge::PutLanguageSection(install, Section("tooltips", "enu",
                                               {
                                                   u"Visit the Korvane home page",
                                                   u"Register a new account",
                                                   u"Ask the Korvane support staff",
                                                   u"Manage your account",
                                                   u"Close this window",
                                                   u"Log out and return to the main menu",
                                                   u"Watch the credits",
                                                   u"Minimize",
                                                   u"Log in with this account",
                                                   u"Type your account name here",
                                                   u"Type your password here",
                                                   u"Quit Korvane",
                                                   u"Open your backpack",
                                                   u"Open the options",
                                                   u"Show the journal",
                                               }));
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
    forge::PutLanguageSection(install, Section("chat", "enu", Numbered("Chat text", 100)));
    forge::PutLanguageSection(install, Section("options", "enu", OptionsLayout()));
}

void German(forge::Install& install) {
    // Only the first three messages: the others fall back to English.
    forge::PutLanguageSection(install, Section("cliloc-1", "deu",
                                               {
                                                   u"Das kannst du nicht aufheben.",
                                                   u"~1_NAME~ gibt ~2_AMOUNT~ Gold.",
                                                   u"Du siehst: ~1~",
                                               }));
    forge::PutLanguageSection(install, Section("cliloc00", "deu",
                                               {
                                                   u"Willkommen in Korvane.",
                                                   u"Dein Rucksack ist voll.",
                                               }));
    LanguageSectionData intro = Section("intro", "deu",
                                        {
                                            u"Vor langer Zeit war das Land Korvane ganz.",
                                            u"Dann zerbrach der Splitter und mit ihm die Welt.",
                                            u"Nun h\u00E4lt jedes Bruchst\u00FCck eine eigene Welt.",
                                        });
    intro.times = {{0, 49}, {50, 99}, {100, 149}};
    forge::PutLanguageSection(install, intro);
    forge::PutLanguageSection(install, Section("gt_0000", "deu", Numbered("Hilfe f\xFCr gt_0000", 50)));
    forge::PutLanguageSection(install, Section("options", "deu", Numbered("Optionstext", 40)));
}

} // namespace

FORGE_WRITER(LanguageSections, 20) {
    English(install);
    German(install);
}
