// The light pass runs after each dirty rect of the frame once the shell has wired it, lit by
// the world's light levels.
#include "app/Settings.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RenderHooks.h"
#include "render/RenderReset.h"
#include "shell/HookWiring.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

namespace {

TEST(LightWiringTest, TheFrameIsDarkenedByTheNightInBothPasses) {
    ResetRenderForTests();
    InstallLayerHooks();
    EXPECT_TRUE(static_cast<bool>(GetWorldHooks().InvalidateLightArea));
    for (bool coloured : {true, false}) {
        settings.ColoredLighting = coloured;
        CreateBackBuffer();
        // Draws what is waiting after the buffer is made, so that the second RenderWorld touches
        // only the rect given below.
        RenderWorld();
        // All fifteen colour bits set is white, so any darkening shows.
        std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x7FFF});
        // World level 31 with no personal light is full darkness: the pixel at (15, 15) must drop
        // to 0.
        globalLightLevel = 31;
        personalLightLevel = 0;
        DirtyRect(Rect{10, 10, 20, 20});
        RenderWorld();
        // The picture starts at ringStart, not at the first pixel of the buffer, so positions are
        // counted from there.
        const uint16_t* ring = BackBuffer::Pixels() + BackBuffer::ringStart;
        EXPECT_EQ(ring[15 * BackBuffer::Pitch() + 15], 0) << coloured;
        EXPECT_EQ(ring[5 * BackBuffer::Pitch() + 5], 0x7FFF) << coloured << ": outside the dirty rect";
    }
    // The light level is a global and would darken later tests.
    globalLightLevel = 0;
    ResetWorldHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderForTests();
}

} // namespace
