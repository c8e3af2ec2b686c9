// keynames.txt (one key name per line, line n + 1 naming the key of set-1 scan code n) and a
// sample macros.txt (per macro a header "name ctrl alt shift", its action lines and "########").
#include "Forge.h"

#include <string>

namespace forge {
namespace {

// The names of the PC keyboard's basic keys by scan code, 0x00 to 0x58.
const char* const kKeyNames[89] = {
    "",      "Esc",   "1",         "2",       "3",       "4",     "5",           "6",
    "7",     "8",     "9",         "0",       "-",       "=",     "Backspace",   "Tab",
    "Q",     "W",     "E",         "R",       "T",       "Y",     "U",           "I",
    "O",     "P",     "[",         "]",       "Enter",   "Ctrl",  "A",           "S",
    "D",     "F",     "G",         "H",       "J",       "K",     "L",           ";",
    "'",     "`",     "Shift",     "\\",      "Z",       "X",     "C",           "V",
    "B",     "N",     "M",         ",",       ".",       "/",     "Right Shift", "Num *",
    "Alt",   "Space", "Caps Lock", "F1",      "F2",      "F3",    "F4",          "F5",
    "F6",    "F7",    "F8",        "F9",      "F10",     "Pause", "Scroll Lock", "Num 7",
    "Num 8", "Num 9", "Num -",     "Num 4",   "Num 5",   "Num 6", "Num +",       "Num 1",
    "Num 2", "Num 3", "Num 0",     "Num Del", "Sys Req", "",      "\\",          "F11",
    "F12",
};

} // namespace

FORGE_WRITER(KeyNamesFile, 10) {
    std::string text;
    for (const char* name : kKeyNames) {
        text += name;
        text += "\n";
    }
    install.File("keynames.txt") = std::vector<uint8_t>(text.begin(), text.end());
}

// Alt+S says a line, Alt+W walks three steps north (one step per macro step needs a short pause
// between them), Alt+B bows.
FORGE_WRITER(SampleMacrosFile, 10) {
    const std::string text = "S 0 1 0\n"
                             "Say Well met, traveller!\n"
                             "########\n"
                             "W 0 1 0\n"
                             "Walk N\n"
                             "Delay 3\n"
                             "Walk N\n"
                             "Delay 3\n"
                             "Walk N\n"
                             "########\n"
                             "B 0 1 0\n"
                             "Bow \n"
                             "########\n";
    install.File("macros.txt") = std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace forge
