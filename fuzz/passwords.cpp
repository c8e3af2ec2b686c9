// Stored passwords from a settings file: a value behind the protected prefix is base64-decoded and
// decrypted, any other is the older shifted form. Neither may crash; a value that decrypts
// protects again to a value that decrypts to the same text, and printable text in the shifted
// form reads back unchanged. The key is fixed for the run, so seeds made with it decrypt.
#include "app/ConfigPasswords.h"
#include "app/KVReport.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The key file of the fuzz run: bytes 0, 1, 2, ... 31.
void WriteFixedKey() {
    std::string key(32, '\0');
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<char>(i);
    }
    if (!platform::WriteFileAtomic(platform::ConfigDir() / "password.key", key, true)) {
        std::abort();
    }
}

bool Printable(std::string_view text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

// The first byte's bit 0 puts the protected prefix in front of the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        WriteFixedKey();
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const bool protectedForm = (data[0] & 1) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string stored = protectedForm ? PROTECTED_PASSWORD_PREFIX + rest : rest;
    const std::optional<std::string> plain = UnprotectPassword(stored);
    if (!IsProtectedPassword(stored)) {
        // The shifted form reads up to the first NUL, keeping its length.
        if (plain && plain->size() != std::strlen(stored.c_str())) {
            std::abort();
        }
        // Printable text stored in the shifted form reads back as it was (unless its shifted
        // form happens to begin with the protected prefix).
        if (Printable(rest)) {
            std::string shifted = rest;
            ScrambleAccountText(shifted.data());
            const std::optional<std::string> back = UnprotectPassword(shifted);
            if (!IsProtectedPassword(shifted) && back && *back != rest) {
                std::abort();
            }
        }
        return 0;
    }
    if (!plain) {
        return 0;
    }
    const std::optional<std::string> reprotected = ProtectPassword(*plain);
    if (!reprotected || !IsProtectedPassword(*reprotected) || UnprotectPassword(*reprotected) != plain) {
        std::abort();
    }
    return 0;
}
