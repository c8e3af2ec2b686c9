/*
 * Turns the bytes of a credits file into text lines and song numbers, then scrolls the lines up
 * the screen until the roll ends. Run loads the file, starts the first song and calls Frame until
 * done is set, either by a message or by Advance. Frame asks the timer how long to sleep or how
 * many steps to make up, moves topLine and scroll through Advance, and has Draw build the picture
 * from them. Run expects an object that has not played yet, since neither it nor Load sets
 * topLine, scroll or songCursor back.
 */
#include "screens/CreditsRoll.h"

#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/ParseColor.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

int creditsDefaultColour = 0x7777;
int creditsDefaultFont = 0;

namespace {

constexpr const char* kCreditsFile = "credits.dat";
constexpr int kBackgroundArt = 1280;
constexpr uint32_t kSleepChunkMs = 20;
// Only the first word of a line may also end at '=', so "!=font 1" and "! font 1" are both
// directives. After the mark '=' is an ordinary character: "font=1" is one unknown word.
constexpr std::string_view kFirstSeparators = " \t\n\r\f=";
constexpr std::string_view kSeparators = " \t\n\r\f";
// Lines longer than this are cut (a text line is one screen line).
constexpr size_t kMaxLineBytes = 1024;

// Leaves rest starting at the separator that ended the word. An empty result means only separators
// were left. The token points into the caller's text, so it has no ending zero and is valid only
// as long as that text.
std::string_view NextToken(std::string_view& rest, std::string_view separators) {
    const size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const size_t end = std::min(rest.find_first_of(separators), rest.size());
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

// The copy gives atoi its ending zero. 7 becomes 2, and both -1 and a word that is not a number
// become 0.
int FontNumber(std::string_view token) {
    const std::string text(token.substr(0, 11));
    return std::clamp(std::atoi(text.c_str()), 0, 2);
}

// The 15-bit colour a line is drawn in: a negative value names a hue.
uint16_t LineColour(int colour) {
    // Hue numbers start at 1 while records start at 0, so -1 reads record 0.
    if (colour < 0) {
        return HueManager::Record(-colour - 1).colors[16];
    }
    return static_cast<uint16_t>(colour & 0x7FFF);
}

} // namespace

void ResetCreditsDefaults() {
    creditsDefaultColour = 0x7777;
    creditsDefaultFont = 0;
}

// With a balance of -70 and a period of 33 this returns 2 and leaves -4: division rounds toward
// zero, so a debt smaller than one frame is carried on. Call it only while IsBehind, as a balance
// of 33 or more would give a negative count.
int FrameTimer::TakeMissedFrames() {
    const int missed = -(balance / periodMs);
    balance %= periodMs;
    return missed;
}

int FrameTimer::TakeSleep() {
    const int sleep = balance;
    balance = 0;
    return sleep;
}

CreditsRoll::CreditsRoll() = default;

// "color" and "font" hold for the next text line only; the default forms also change the globals
// and so hold for the lines after it. A blank line counts as a text line: it takes a row and uses
// up a pending colour or font.
CreditsText ParseCreditsText(const uint8_t* bytes, size_t size) {
    CreditsText out;
    const std::string_view text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    int colour = creditsDefaultColour;
    int font = creditsDefaultFont;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Bytes past the cut are dropped, not wrapped, because pos moves on from the line's real
        // end.
        std::string_view line = text.substr(pos, std::min(end - pos, kMaxLineBytes));
        pos = end + 1;
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos) {
            line = line.substr(0, nul);
        }
        std::string_view rest = line;
        if (NextToken(rest, kFirstSeparators) == "!") {
            // A directive line; the separator that ended the mark is used up with it.
            if (!rest.empty()) {
                rest.remove_prefix(1);
            }
            for (std::string_view key = NextToken(rest, kSeparators); !key.empty();
                 key = NextToken(rest, kSeparators)) {
                const bool known = key == "color" || key == "defaultcolor" || key == "font" ||
                                   key == "defaultfont" || key == "song";
                if (!known) {
                    // Only the unknown word itself is skipped: in "speed 3 font 1" both "speed"
                    // and "3" are passed over and font still gets 1.
                    continue;
                }
                const std::string_view value = NextToken(rest, kSeparators);
                if (value.empty()) {
                    break;
                }
                const std::string valueText(value.substr(0, 32));
                if (key == "color") {
                    colour = ParseColor(valueText.c_str());
                } else if (key == "defaultcolor") {
                    colour = creditsDefaultColour = ParseColor(valueText.c_str());
                } else if (key == "font") {
                    font = FontNumber(value);
                } else if (key == "defaultfont") {
                    font = creditsDefaultFont = FontNumber(value);
                } else if (out.songs.size() < static_cast<size_t>(CreditsRoll::kMaxSongs)) {
                    out.songs.push_back(std::atoi(valueText.c_str()));
                }
            }
            // Skips the reset at the end of the loop, so several directive lines in a row add up
            // for one text line.
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        CreditLine l;
        const std::string narrow(line);
        l.text = CUnicodeString(narrow.c_str());
        l.colour = colour;
        l.font = font;
        l.height = CreditsRoll::kLineHeight;
        out.lines.push_back(std::move(l));
        colour = creditsDefaultColour;
        font = creditsDefaultFont;
    }
    return out;
}

bool CreditsRoll::Load(const uint8_t* bytes, size_t size) {
    CreditsText text = ParseCreditsText(bytes, size);
    lines = std::move(text.lines);
    songs = std::move(text.songs);
    // Each line measured in its own font.
    for (CreditLine& l : lines) {
        if (!l.text.GetBuffer()) {
            continue;
        }
        // The selected font is shared by all Unicode text calls, so the previous one is put back
        // after measuring.
        const int saved = GetUnicodeFont();
        SetUnicodeFont(l.font);
        int zero = 0;
        // Measured but not kept; rows stay kLineHeight apart whatever the font.
        int height = 0;
        UnicodeCalcInfo(l.text.GetBuffer(), l.width, height, zero);
        SetUnicodeFont(saved);
    }
    return !lines.empty();
}

// The top line starts at kScreenHeight - scroll, so it is off the screen once scroll reaches its
// height plus 480. With 18-pixel rows that is 498; the next line is then at 0, and scroll drops to
// 480 to keep it there.
void CreditsRoll::Advance() {
    const auto count = static_cast<int>(lines.size());
    const int h = topLine < count ? lines[static_cast<size_t>(topLine)].height : 0;
    ++scroll;
    if (scroll >= h + kScreenHeight) {
        ++topLine;
        if (topLine < count) {
            scroll = h - lines[static_cast<size_t>(topLine)].height + kScreenHeight;
        } else {
            done = true;
        }
    }
}

void CreditsRoll::Draw(std::vector<uint16_t>& out) const {
    out.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    DrawGumpArt(SpanCopy, kBackgroundArt, 0, 0, out.data(), kScreenWidth, kScreenHeight);
    const Rect clip{0, 0, kScreenWidth, kScreenHeight};
    // At the starting scroll of -30 the first line lies at 510 and needs 30 steps to reach the
    // picture's lower edge.
    int y = kScreenHeight - scroll;
    for (size_t i = static_cast<size_t>(std::max(topLine, 0)); i < lines.size(); ++i) {
        const CreditLine& l = lines[i];
        if (!l.text.GetBuffer()) {
            y += l.height;
            continue;
        }
        const int saved = GetUnicodeFont();
        SetUnicodeFont(l.font);
        UnicodeDrawString(out.data(), kScreenWidth, l.text.GetBuffer(), (kScreenWidth - l.width) / 2, y,
                          LineColour(l.colour), clip);
        SetUnicodeFont(saved);
        // Taken before y moves on, so the loop ends after the first drawn line that starts below
        // the picture.
        const bool last = y > kScreenHeight - 1;
        y += l.height;
        if (last) {
            break;
        }
    }
}

void CreditsRoll::HandleOneMessage(CreditsHost& host) {
    if (!host.takeMessage) {
        return;
    }
    switch (host.takeMessage()) {
    case CreditsHost::Message::Close:
        done = true;
        if (host.exitProcess) {
            host.exitProcess(1);
        }
        break;
    case CreditsHost::Message::Input:
        done = true;
        break;
    case CreditsHost::Message::SongEnded:
        if (!songs.empty()) {
            // Wraps round: with 3 songs, index 2 is followed by 0. The empty test keeps the
            // remainder from dividing by zero.
            songCursor = (songCursor + 1) % songs.size();
            if (host.playSong) {
                host.playSong(songs[songCursor]);
            }
        }
        break;
    default:
        break;
    }
}

void CreditsRoll::Frame(CreditsHost& host) {
    // 1. How many steps, and how long to sleep first.
    int count = 1;
    int sleep = 0;
    if (timer.IsBehind()) {
        // The added one is this frame's own step: 2 missed frames give 3 steps but a single
        // drawing.
        count = timer.TakeMissedFrames() + 1;
    } else {
        sleep = timer.TakeSleep();
    }
    // 2. Sleep in short chunks, serving a message after each.
    while (sleep > 0 && !done) {
        const int chunk = std::min<int>(static_cast<int>(kSleepChunkMs), sleep);
        if (host.sleep) {
            host.sleep(static_cast<uint32_t>(chunk));
        }
        HandleOneMessage(host);
        sleep -= chunk;
    }
    // 3. One more message.
    if (!done) {
        HandleOneMessage(host);
    }
    // 4. The frame.
    if (!done) {
        // The mark comes after the sleep, so only work counts against the period: 10 ms of work
        // adds 23 ms to the balance.
        timer.MarkStart(host.now ? host.now() : 0);
        for (int i = 0; i < count && !done; ++i) {
            Advance();
        }
        Draw(picture);
        if (host.present) {
            host.present(picture.data(), kScreenWidth, kScreenHeight);
        }
        timer.MarkEnd(host.now ? host.now() : 0);
        timer.Accumulate();
    }
}

bool CreditsRoll::Run(CreditsHost& host) {
    // 1. Load.
    std::vector<uint8_t> bytes;
    // Both failures return before the music is touched.
    if (FileManager::load(kCreditsFile, bytes) == 0 || !Load(bytes.data(), bytes.size())) {
        KVReport::print("CreditsRoll::Run: no credits to show.\n");
        return false;
    }
    // 2. The music.
    if (host.stopMusic) {
        host.stopMusic();
    }
    if (!songs.empty() && host.playSong) {
        host.playSong(songs[songCursor]);
    }
    // 3. The frames.
    while (!done) {
        Frame(host);
    }
    // 4. The menu picture back.
    if (host.stopMusic) {
        host.stopMusic();
    }
    if (host.restoreScreen) {
        host.restoreScreen();
    }
    return true;
}
