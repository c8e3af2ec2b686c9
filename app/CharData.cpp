/*
 * Moves the hues of the character slots between the shared characterHues object and a fixed-size
 * little-endian file. Loading resets the slot arrays, reads the whole file into local arrays,
 * publishes them only when the read was complete, and then makes one slot current. Saving writes
 * the arrays as they stand and does not include the current hues. Both directions try the
 * character's own folder first and fall back to the copy found through FileManager.
 */
#include "app/CharData.h"

#include "app/ByteReader.h"
#include "app/CharacterFolder.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <string>

CharacterHues characterHues;

namespace {

constexpr const char* CHAR_DATA_NAME = "chardata.mul";

std::optional<std::filesystem::path> ReadPath() {
    if (auto own = CharacterFolder::path(CHAR_DATA_NAME); own && platform::IsRegularFile(*own)) {
        return own;
    }
    return FileManager::findFile(CHAR_DATA_NAME);
}

} // namespace

void LoadCharData() {
    CharacterHues& h = characterHues;
    for (int i = 0; i < CharacterHues::SLOTS; ++i) {
        h.speechHues[i] = CharacterHues::DEFAULT_SPEECH_HUE;
        h.emoteHues[i] = CharacterHues::DEFAULT_EMOTE_HUE;
    }
    auto path = ReadPath();
    std::optional<std::vector<uint8_t>> bytes;
    if (path) {
        bytes = platform::ReadWholeFile(*path, 4096);
    }
    if (!bytes) {
        KVReport::print("CApp::LoadCharData: cannot open file '%s'.\n", CHAR_DATA_NAME);
        return;
    }
    ByteReader in(bytes->data(), bytes->size());
    uint16_t speech[CharacterHues::SLOTS];
    uint16_t emote[CharacterHues::SLOTS];
    for (uint16_t& v : speech) {
        v = in.U16LE();
    }
    for (uint16_t& v : emote) {
        v = in.U16LE();
    }
    // The reader is checked once, after all the values are taken, which is why they went into
    // local arrays: a short file leaves the defaults set above, not a mix of file values and
    // defaults.
    if (!in.Ok()) {
        KVReport::warning("CApp::LoadCharData: file '%s' is shorter than %d bytes; it is ignored.\n",
                          CHAR_DATA_NAME, CharacterHues::FILE_SIZE);
        return;
    }
    for (int i = 0; i < CharacterHues::SLOTS; ++i) {
        h.speechHues[i] = speech[i];
        h.emoteHues[i] = emote[i];
    }
    // A DefaultChar outside the slots falls back to slot 0, because MakeSlotHuesCurrent would
    // ignore it and leave the current hues unchanged.
    const int slot = settings.DefaultChar;
    MakeSlotHuesCurrent(slot >= 0 && slot < CharacterHues::SLOTS ? slot : 0);
}

void MakeSlotHuesCurrent(int slot) {
    if (slot < 0 || slot >= CharacterHues::SLOTS) {
        return;
    }
    characterHues.speechHue = characterHues.speechHues[slot];
    characterHues.emoteHue = characterHues.emoteHues[slot];
}

namespace {
bool WriteUserFile(const std::filesystem::path& path, std::string_view bytes) {
    return platform::WriteUserFile(platform::ConfigDir(), path, bytes) == platform::WriteStatus::Written;
}
} // namespace

bool SaveCharData() {
    std::string bytes;
    // Low byte first, matching U16LE in the loader: 690 is 0x02B2 and is stored as B2 02.
    auto put = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    for (uint16_t v : characterHues.speechHues) {
        put(v);
    }
    for (uint16_t v : characterHues.emoteHues) {
        put(v);
    }
    // A failed write in the character's folder is not final; the same bytes are then tried at the
    // player's main path.
    if (auto own = CharacterFolder::pathForWriting(CHAR_DATA_NAME); own && WriteUserFile(*own, bytes)) {
        return true;
    }
    if (auto main = FileManager::userPath(CHAR_DATA_NAME); main && WriteUserFile(*main, bytes)) {
        return true;
    }
    KVReport::warning("CApp::SaveCharData: cannot open file '%s' with mode '%s'.\n", CHAR_DATA_NAME, "wb");
    return false;
}

void ResetCharDataForTests() {
    characterHues = CharacterHues{};
}
