// Replies of the translation helper as a hostile local program could send them: any bytes,
// arriving in pieces of any size. Every reply handed on must be complete and within the text
// cap, and the reassembly buffer must never grow past one capped reply.
#include "fuzz/FuzzUserRoot.h"
#include "net/TranslationLink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzzsupport::UseTemporaryUserRoot("xlat");
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    LanguageTranslationServer::ResetForTests();
    for (int32_t id = 1; id <= 3; ++id) {
        LanguageTranslationServer::AddRequestForTests(
            id, [](void*, int32_t, const std::u16string*, const std::u16string& text) {
                if (text.size() > LanguageTranslationServer::MAX_REPLY_UNITS) {
                    std::abort();
                }
            });
    }
    const size_t piece = 1 + data[0] % 64u;
    ++data;
    --size;
    for (size_t at = 0; at < size; at += piece) {
        size_t n = piece < size - at ? piece : size - at;
        LanguageTranslationServer::FeedForTests(data + at, n);
    }
    if (LanguageTranslationServer::pendingRequests() > 3) {
        std::abort();
    }
    return 0;
}
