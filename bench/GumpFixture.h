#pragma once
// The screen the gump benchmarks draw on: the renderer and window manager reset, the fixture's
// gump art as the art source, a 640 x 480 client area, and (for windows that write text) the
// fixture's three Unicode fonts.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gump/CGumpManager.h"
#include "render/GraphicManager.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "render/UnicodeFont.h"

inline void SetUpFixtureGumpArt() {
    static MemoryRecordSource gumpArt;
    ResetRenderForTests();
    CGumpManager::ResetForTests();
    gumpArt.Clear();
    const std::string dir = KORVANE_FIXTURE_DIR;
    gumpArt.LoadIndexed(dir + "/gumpidx.mul", dir + "/gumpart.mul");
    SetGumpArtRecordSource(&gumpArt);
    GraphicManager::SetClientSize(640, 480);
}

inline void SetUpFixtureGumpArtAndFonts() {
    static std::vector<uint8_t> fonts[3];
    SetUpFixtureGumpArt();
    const std::string dir = KORVANE_FIXTURE_DIR;
    const char* names[3] = {"/unifont.mul", "/unifont1.mul", "/unifont2.mul"};
    for (int i = 0; i < 3; ++i) {
        std::ifstream in(dir + names[i], std::ios::binary);
        fonts[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        UnicodeSetFontData(i, fonts[i].data(), fonts[i].size());
    }
}
