/*
 * Encrypts settings-file passwords with AES-256-GCM through OpenSSL and turns stored values back
 * into plain text. ProtectPassword gets its key from LoadOrCreateKey, which makes and stores one
 * on first need, then fills one buffer with nonce, ciphertext and tag and writes it as base64
 * behind the prefix. UnprotectPassword takes the same layout apart but uses LoadKey, because a
 * newly made key could not decrypt anything stored earlier. The prefix alone decides between this
 * path and the older shifted text. No key is cached here: the key file is read again whenever a
 * key is needed.
 */
#include "app/ConfigPasswords.h"

#include "app/KVReport.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr const char* KEY_FILE_NAME = "password.key";
constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;
// Bounds the base64 text, not the decoded bytes: 1024 characters decode to at most 768 bytes.
constexpr size_t MAX_PROTECTED_BYTES = 1024;
// Authenticated together with the ciphertext but not stored with it. Changing one character makes
// decryption fail for passwords already saved.
constexpr unsigned char AAD[] = "Korvane settings password";

// The older form: each character moves up by SCRAMBLE_OFFSET, or, when that leaves the 7-bit
// range, down by SCRAMBLE_WRAP, so printable text stays printable.
constexpr int SCRAMBLE_OFFSET = 13;
// This is 96 - 13: the 96 codes from 32 to 127 are rotated by 13, so code 115 becomes 115 - 83 =
// 32.
constexpr int SCRAMBLE_WRAP = 83;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A missing, unreadable or wrongly sized file gives the same nullopt, so LoadOrCreateKey has to
// tell these cases apart before it replaces anything.
std::optional<std::vector<uint8_t>> LoadKey() {
    auto bytes = platform::ReadWholeFile(platform::ConfigDir() / KEY_FILE_NAME, 64);
    if (!bytes || bytes->size() != KEY_SIZE) {
        return std::nullopt;
    }
    return bytes;
}

// Returns a key only once it is known to be on disk; a password encrypted with an unsaved key
// could not be read back later.
std::optional<std::vector<uint8_t>> LoadOrCreateKey() {
    const std::filesystem::path keyFile = platform::ConfigDir() / KEY_FILE_NAME;
    if (auto key = LoadKey()) {
        // Repeated at each successful load, so a key file whose permissions were widened since is
        // narrowed again.
        platform::MakePrivate(keyFile);
        return key;
    }
    if (!platform::StaysUnder(platform::ConfigDir(), keyFile)) {
        KVReport::error("ProtectPassword: the key file '%s' is not a file of the config folder.\n",
                        KEY_FILE_NAME);
        return std::nullopt;
    }
    std::vector<uint8_t> key(KEY_SIZE);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        KVReport::error("ProtectPassword: no random key could be made.\n");
        return std::nullopt;
    }
    std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    // Created only where none exists: a second process making its own key at the same moment
    // must not replace the key the first one has already used.
    switch (platform::CreateFileExclusive(keyFile, bytes, true)) {
    case platform::CreateStatus::Created:
        return key;
    case platform::CreateStatus::Exists:
        // The file can have appeared after the first LoadKey, written by another process; its key
        // is then used and the one made here is dropped.
        if (auto existing = LoadKey()) {
            return existing;
        }
        // Reads with a larger limit (2048 bytes) to learn whether the size is really wrong. A file
        // that cannot be read, or that holds 32 bytes after all, is not replaced, since its key
        // may still be needed for stored passwords.
        if (auto damaged = platform::ReadWholeFile(keyFile, 64 * KEY_SIZE);
            damaged && damaged->size() != KEY_SIZE) {
            // A key of the wrong size can decrypt nothing; a new one takes its place.
            KVReport::warning("ProtectPassword: the key file '%s' is damaged; a new key replaces it.\n",
                              KEY_FILE_NAME);
            if (platform::WriteUserFile(platform::ConfigDir(), keyFile, bytes, true) ==
                platform::WriteStatus::Written) {
                return key;
            }
        }
        KVReport::error("ProtectPassword: the key file '%s' cannot be read.\n", KEY_FILE_NAME);
        return std::nullopt;
    case platform::CreateStatus::Failed:
        break;
    }
    KVReport::error("ProtectPassword: cannot write the key file '%s'.\n", KEY_FILE_NAME);
    return std::nullopt;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    // EVP_EncodeBlock writes four characters per started group of three bytes and then a zero
    // byte, hence the extra 1. For 36 bytes that is 48 + 1, and the resize below drops the zero
    // again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Accepts unbroken base64 only. EVP_DecodeBlock trims white space at the ends by itself, so the
// characters are checked first to keep the output size in step with the text size.
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0 || text.size() > MAX_PROTECTED_BYTES) {
        return std::nullopt;
    }
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) {
            return std::nullopt;
        }
    }
    std::vector<uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as decoded zero bytes. An empty password is stored as 28
    // bytes, or 40 characters ending in "=="; decoding gives 30, and taking off 2 restores 28.
    size_t padding = 0;
    if (text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

} // namespace

bool IsProtectedPassword(const std::string& stored) {
    return stored.rfind(PROTECTED_PASSWORD_PREFIX, 0) == 0;
}

std::optional<std::string> ProtectPassword(const std::string& plain) {
    auto key = LoadOrCreateKey();
    if (!key) {
        return std::nullopt;
    }
    // Layout: 12 bytes of nonce, the ciphertext, 16 bytes of tag. GCM adds no padding, so an
    // 8-character password takes 12 + 8 + 16 = 36 bytes.
    std::vector<uint8_t> out(NONCE_SIZE + plain.size() + TAG_SIZE);
    // GCM must not use a nonce twice with one key, so a new one is drawn for each password; saving
    // the same password again therefore gives different text.
    if (RAND_bytes(out.data(), NONCE_SIZE) != 1) {
        return std::nullopt;
    }
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    // The order matters: the nonce length is set before key and nonce, the additional data goes in
    // (with a null output) before the text, and the tag exists only after the final call.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_SIZE, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), out.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, AAD, sizeof(AAD) - 1) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out.data() + NONCE_SIZE, &len,
                                reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out.data() + NONCE_SIZE + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE,
                                  out.data() + NONCE_SIZE + plain.size()) == 1;
    if (!ok) {
        return std::nullopt;
    }
    return std::string(PROTECTED_PASSWORD_PREFIX) + Base64Encode(out);
}

std::optional<std::string> UnprotectPassword(const std::string& stored) {
    if (!IsProtectedPassword(stored)) {
        // The shifted form is decoded on a zero-terminated copy, so stored stays unchanged and a
        // zero byte inside it would end the result.
        std::vector<char> text(stored.begin(), stored.end());
        text.push_back('\0');
        UnscrambleAccountText(text.data());
        return std::string(text.data());
    }
    auto bytes = Base64Decode(stored.substr(std::strlen(PROTECTED_PASSWORD_PREFIX)));
    auto key = LoadKey();
    // The size check also keeps the subtraction below from wrapping; exactly 28 bytes is valid and
    // means an empty password.
    if (!bytes || !key || bytes->size() < NONCE_SIZE + TAG_SIZE) {
        return std::nullopt;
    }
    size_t cipherSize = bytes->size() - NONCE_SIZE - TAG_SIZE;
    // The spare byte keeps plain.data() non-null for an empty password; a null output would make
    // EVP_DecryptUpdate treat the input as additional data.
    std::vector<uint8_t> plain(cipherSize + 1);
    std::vector<uint8_t> tag(bytes->end() - TAG_SIZE, bytes->end());
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_SIZE, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), bytes->data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, AAD, sizeof(AAD) - 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), plain.data(), &len, bytes->data() + NONCE_SIZE,
                                static_cast<int>(cipherSize)) == 1;
    total = len;
    // The tag is compared in the final call, so until that succeeds the bytes in plain are
    // unverified and must not be returned.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), plain.data() + total, &len) == 1;
    if (!ok) {
        return std::nullopt;
    }
    total += len;
    return std::string(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(total));
}

void ScrambleAccountText(char* text) {
    if (!text) {
        return;
    }
    // Bytes are read as unsigned so that codes above 127 do not turn negative. "A" (65) becomes
    // "N" (78); "z" (122) would reach 135 and becomes 122 - 83 = 39. No result is zero, so the
    // length holds.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        int c = *p;
        int shifted = c + SCRAMBLE_OFFSET;
        *p = static_cast<unsigned char>(shifted < 128 ? shifted : c - SCRAMBLE_WRAP);
    }
}

void UnscrambleAccountText(char* text) {
    if (!text) {
        return;
    }
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        int c = *p;
        int shifted = c - SCRAMBLE_OFFSET;
        // A result below 32 marks a code that had wrapped: 39 - 13 = 26, so 39 + 83 = 122 gives
        // "z" back. The two functions undo each other for codes 32 to 127.
        int result = shifted < 32 ? c + SCRAMBLE_WRAP : shifted;
        *p = static_cast<unsigned char>(result);
    }
}
