// Mail texts from anywhere: the input read as little-endian units is parsed as a mail text, and
// split at 0x0001 units into the seven fields of a mail that is written. A written mail must
// always read back with its three header lines and the empty line, and writing what was read
// must give the same text again.
#include "chat/MailFormat.h"

#include <cstdlib>
#include <string>

namespace {

constexpr size_t kMaxInput = 65536;

bool Shaped(const std::u16string& text) {
    size_t pos = 0;
    const char* prefixes[] = {"To: ", "From: ", "Subject: "};
    for (const char* prefix : prefixes) {
        const size_t end = text.find(u"\r\n", pos);
        if (end == std::u16string::npos ||
            !MailPrefixNoCase(std::u16string_view(text).substr(pos, end - pos), prefix)) {
            return false;
        }
        pos = end + 2;
    }
    return text.compare(pos, 2, u"\r\n") == 0;
}

void RoundTrip(const MessengerMail& mail) {
    const std::u16string text = WriteMessengerMail(mail);
    MessengerMail back;
    if (!Shaped(text) || !ParseMessengerMail(text, back) || WriteMessengerMail(back) != text) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    std::u16string text;
    for (size_t at = 0; at + 1 < size; at += 2) {
        text.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
    }
    MessengerMail parsed;
    if (ParseMessengerMail(text, parsed)) {
        RoundTrip(parsed);
    }
    MessengerMail built;
    std::u16string* fields[] = {&built.toAddress, &built.toName,  &built.toDescription, &built.fromAddress,
                                &built.fromName,  &built.subject, &built.body};
    size_t field = 0;
    for (char16_t c : text) {
        if (c == 1 && field + 1 < std::size(fields)) {
            ++field;
        } else {
            fields[field]->push_back(c);
        }
    }
    RoundTrip(built);
    return 0;
}
