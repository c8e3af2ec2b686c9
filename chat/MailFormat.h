#pragma once
// The mail text the client sends on the messenger link and the address text of the address
// commands:
//   To: <address> "name" (description) CR LF
//   From: <sender> "display name" CR LF
//   Subject: subject CR LF
//   CR LF
//   body
// The writer keeps each field inside its own delimiters: a line break, a NUL unit, the field's
// closing delimiter and the opening delimiters of the parts after it are dropped from a field, so no text of
// the player's (or of a server's) can start a header line of its own or end the message early. Fields are cut
// at 255 units; the body keeps everything but NUL units.
#include <cstddef>
#include <string>
#include <string_view>

// The units a header field keeps.
inline constexpr size_t kMailFieldUnits = 255;

struct MessengerMail {
    std::u16string toAddress;
    std::u16string toName;
    std::u16string toDescription;
    // The sender: id, an at-sign and the messenger domain.
    std::u16string fromAddress;
    std::u16string fromName;
    std::u16string subject;
    std::u16string body;

    bool operator==(const MessengerMail&) const = default;
};

// <address> "name" (description)
std::u16string MessengerAddressText(std::u16string_view address, std::u16string_view name,
                                    std::u16string_view description);
// The whole mail text (the argument of the send command).
std::u16string WriteMessengerMail(const MessengerMail& mail);
// Reads a mail text back: false (with a log line) when its To, From or Subject line or the
// empty line before the body is missing. Only what lies within the text is read.
bool ParseMessengerMail(std::u16string_view text, MessengerMail& out);
// A quoted block as the compose window appends it to a body: "<BQ>" block "\n</BQ>".
std::u16string MessengerQuoteBlock(std::u16string_view block);
// Whether a header line starts with a prefix ("To: "), ASCII letters compared without regard to
// case.
bool MailPrefixNoCase(std::u16string_view text, std::string_view prefix);
