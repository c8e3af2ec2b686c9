// Lines a hostile messenger server could send on the GM chat link: each input is cut into
// messages at its zero units and handed to the line handler, which may ask for, fill and end a GM
// chat; an open request is answered with yes. Each run starts with no window.
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "chat/GMChatGump.h"
#include "chat/GMSCommands.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzChatWindows.h"
#include "fuzz/FuzzJournal.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "net/GMSSock.h"
#include "render/RecordSource.h"
#include "render/UnicodeFont.h"
#include "screens/CYesNoGump.h"

#include <vector>

namespace {

constexpr uint32_t kWindowArts[] = {250,  251,  252,  253,  254,  256,  2070, 2642,
                                    2700, 2701, 2703, 2708, 2709, 2710, 2711};
constexpr int kArtSide = 8;
MemoryRecordSource gumpArt;

void Setup() {
    static bool done = [] {
        // The chat texts are looked up in the language files (and not found).
        fuzzsupport::UseEmptyInstall("gm-chat");
        FileManager::startup();
        fuzzsupport::UseTestUnicodeFonts();
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        fuzzsupport::PutSquareGumpArts(gumpArt, kWindowArts, kArtSide);
        SetGumpArtRecordSource(&gumpArt);
        pGMSSock = new CGMSSock();
        fuzzsupport::FillJournal();
        return true;
    }();
    (void)done;
}

void AnswerQuestions() {
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (auto* question = dynamic_cast<CYesNoGump*>(g)) {
            CButtonGump* yes = question->yesButton;
            yes->HandleLButtonDown(0, 0);
            yes->HandleLButtonUp(0, 0);
            return;
        }
    }
}

// Everything a run opened goes at its end, so that a run frees what it made and is not run again
// under the leak checker for memory the next run would have freed.
void CloseEverything() {
    delete GMChatGump::instance;
    CGumpManager::ResetForTests();
}

} // namespace

constexpr size_t kMaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    Setup();
    CloseEverything();
    GMChatGump::savedGeometry = fuzzsupport::EarlierChatWindow(data, size);
    size_t start = 0;
    for (size_t at = 0; at + 1 < size; at += 2) {
        if (data[at] == 0 && data[at + 1] == 0) {
            HandleGMSLine(data + start, at - start);
            AnswerQuestions();
            start = at + 2;
        }
    }
    HandleGMSLine(data + start, size - start);
    AnswerQuestions();
    CloseEverything();
    fuzzsupport::RestoreJournal();
    pGMSSock->sendLen = 0;
    return 0;
}
