// Start-up wiring of the journal window: once the layer hooks are installed the gump manager
// opens it as gump kind 7.
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "render/RenderHooks.h"
#include "shell/HookWiring.h"

#include <gtest/gtest.h>

namespace {

TEST(JournalWiringTest, StartUpLetsTheGumpManagerOpenTheJournal) {
    CGumpManager::ResetForTests();
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), nullptr);
    InstallLayerHooks();
    // Even without any gump art loaded the window is made, empty.
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->IsTextGump());
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), journal);
    CGumpManager::ResetForTests();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

} // namespace
