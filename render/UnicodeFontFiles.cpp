/*
 * Finds the font files, maps them into memory and owns the mappings. MapUnicodeFontFile checks
 * that the file opens, settles its real path, maps it and tests its length, giving an empty view
 * on failure. The views it returns borrow from the mapped array, so they must be dropped when
 * UnmapUnicodeFontFiles runs.
 */
#include "render/UnicodeFontFiles.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/CMMF.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "render/UnicodeFont.h"

namespace {

std::unique_ptr<CMMF> mapped[UNICODE_FONT_COUNT];

} // namespace

const char* UnicodeFontFileName(int font) {
    static const char* const names[UNICODE_FONT_COUNT] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
    // A number out of range gets the name of font 0.
    return (font >= 0 && font < UNICODE_FONT_COUNT) ? names[font] : names[0];
}

UnicodeFontFileView MapUnicodeFontFile(int font) {
    if (font < 0 || font >= UNICODE_FONT_COUNT) {
        return {};
    }
    const char* name = UnicodeFontFileName(font);
    std::string path = std::string(FileManager::getHDPath()) + name;
    FILE* probe = FileManager::open(name, "rb");
    if (!probe) {
        KVReport::fatal("LoadUnicodeFont(): cannot open file '%s'.\n", path.c_str());
        return {};
    }
    FileManager::close(probe);
    // Map the file where it was found (the name's letter case on disk may differ).
    if (auto found = FileManager::findFile(name)) {
        path = found->string();
    }
    // Mapping a font again destroys its earlier CMMF, so views taken before must be replaced.
    mapped[font] = std::make_unique<CMMF>(path.c_str());
    if (!mapped[font]->open()) {
        mapped[font].reset();
        return {};
    }
    if (mapped[font]->getSize() < UNICODE_FONT_TABLE_BYTES) {
        KVReport::error("LoadUnicodeFont(): '%s' is %zu bytes, too short for its glyph table.\n",
                        path.c_str(), mapped[font]->getSize());
        // Released at once, so a failed font holds no mapping.
        mapped[font].reset();
        return {};
    }
    return {mapped[font]->getBase(), mapped[font]->getSize()};
}

void UnmapUnicodeFontFiles() {
    for (auto& file : mapped) {
        file.reset();
    }
}
