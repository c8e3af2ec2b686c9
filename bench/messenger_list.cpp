// The Messages window's list redrawn (its visible rows built again from the message store) with
// a full mailbox of 1,999 letters in one open group, against a mailbox of 20: only the rows that
// are wholly visible get controls, so the two should stay within a small ratio.
#include <benchmark/benchmark.h>

#include "bench/GumpFixture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chat/MessageListBox.h"
#include "chat/MessageStore.h"
#include "chat/MessengerGump.h"
#include "chat/MessengerListGump.h"
#include "gump/CGumpManager.h"
#include "net/GMSSock.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/UnicodeFont.h"

namespace {

std::u16string Letters(int count) {
    std::u16string list;
    for (int i = 1; i <= count; ++i) {
        const std::u16string id = MessengerDecimal(i);
        list += id +
                u"\r\nTo: \"Alden\" <a@x> ()\r\nFrom: \"Brea\" <b@x> (friend)\r\n"
                u"Date: Wed Jan 05 10:00:00 2000 GMT\r\nSubject: Letter " +
                id + u"\r\nRead: " + (i % 2 ? u"0" : u"1") + u"\r\n";
    }
    return list;
}

void BM_MessageListRedraw(benchmark::State& state) {
    SetUpFixtureGumpArtAndFonts();
    ResetMessengerStoreForTests();
    InstallMessengerWindowHooks();
    CGMSSock link;
    pGMSSock = &link;
    // Any valid-looking handle: the list shows the store only while the link is up.
    link.m_sock = 1000;
    MessengerAddMessageHeaders(Letters(static_cast<int>(state.range(0))));
    messengerStoreState = kMessengerListReceived;
    auto* window = new MessengerListGump(0, 0, 400, 400);
    MessageListBox* list = window->messageList;
    list->selectionStart = list->selectionEnd = 0;
    for (auto _ : state) {
        list->Redraw();
        benchmark::DoNotOptimize(list->rows.size());
    }
    state.counters["rows"] = static_cast<double>(list->rows.size());
    delete window;
    link.m_sock = -1;
    pGMSSock = nullptr;
    ResetMessengerStoreForTests();
}
BENCHMARK(BM_MessageListRedraw)->Arg(20)->Arg(1999)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
