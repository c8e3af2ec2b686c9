#include "shell/HookWiring.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "render/RenderHooks.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

namespace {

TEST(HookWiringTest, StartUpLetsAPileThatGoesCloseItsAmountPicker) {
    ResetWorldHooks();
    InstallLayerHooks();
    EXPECT_TRUE(GetWorldHooks().CloseAmountPicker);
    ResetWorldHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, StartUpRegistersTheServerPacketHandlers) {
    ResetPacketHandlersForTests();
    InstallLayerHooks();
    EXPECT_NE(GetPacketHandler(0x1B), nullptr); // the login confirmation
    EXPECT_NE(GetPacketHandler(0x8C), nullptr); // the relay
    EXPECT_NE(GetPacketHandler(0xBF), nullptr); // the extended command
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

} // namespace
