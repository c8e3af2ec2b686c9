#include "shell/HookWiring.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "render/RenderHooks.h"
#include "tests/gump/GumpTestSupport.h"
#include "windows/CContainerGump.h"
#include "world/CObj.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

namespace {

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

class ContainerWiringTest : public gumptest::GumpTest {
protected:
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetContainerWindowHooks();
        ResetWorldActionHooks();
        ResetWorldHooks();
        ResetPacketHandlersForTests();
        ResetNetHooksForTests();
        ResetRenderHooks();
        gumptest::GumpTest::TearDown();
    }
};

TEST_F(ContainerWiringTest, ContainerWindowsOpenThroughTheManagerAndGoWithTheirContainer) {
    InstallLayerHooks();
    GetContainerWindowHooks().playSound = nullptr;
    auto* box = new CContainerObj(0x40000100, 0x40, 0);
    CGump* window = CGumpManager::OpenGump(box, 9, nullptr, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsContainerGump());
    EXPECT_EQ(CGumpManager::OpenGump(box, 9, nullptr, true), window)
        << "an open window is raised, not made again";
    box->Release();
    EXPECT_FALSE(IsLiveGump(window));
}
