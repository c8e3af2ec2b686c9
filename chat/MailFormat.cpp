/*
 * Writes a messenger mail as text and reads it back: To, From and Subject lines in that order, an
 * empty line, then the body. The writer strips from each field the characters that would confuse
 * the reader, so both sides depend on the same delimiters and order. The reader walks the text
 * with one position shared by NextLine and HeaderLine, and whatever is left after the empty line
 * is the body. Prefix matching and quoting are offered to other callers too.
 */
#include "chat/MailFormat.h"

#include "app/KVReport.h"
#include "gump/HTMLDocument.h"

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// The characters each part of an address text leaves out: its own closing delimiter, and the
// opening delimiters of the parts after it (each part is found by its first delimiter on the line).
constexpr std::u16string_view kAddressDrops = u">\"(";
constexpr std::u16string_view kNameDrops = u"\"(";
// The description is the last part of the line, so only its own closing delimiter matters.
constexpr std::u16string_view kDescriptionDrops = u")";

// A header field without line breaks, NUL units and the given characters, at most
// kMailFieldUnits long.
std::u16string Field(std::u16string_view text, std::u16string_view drops) {
    std::u16string out;
    for (char16_t c : text) {
        // The limit counts characters kept, not characters read. As a name, Bo "B" (x becomes Bo B
        // x.
        if (out.size() >= kMailFieldUnits) {
            break;
        }
        if (c == u'\r' || c == u'\n' || c == 0 || drops.find(c) != std::u16string_view::npos) {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Line breaks stay, but NUL units go: SendGMSCommand queues the line by pointer without a length,
// so a NUL would end the mail early.
std::u16string Body(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c != 0) {
            out.push_back(c);
        }
    }
    return out;
}

// The next line from pos (without its CR LF); pos moves past it. False at the end of the text.
bool NextLine(std::u16string_view text, size_t& pos, std::u16string_view& line) {
    if (pos >= text.size()) {
        return false;
    }
    // For "a", CR LF, "b" the calls give "a" with pos 3, then "b" with pos 4, then false. The line
    // is a view into text, which must outlive it.
    const size_t end = text.find(kLineEnd, pos);
    if (end == std::u16string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + kLineEnd.size();
    return true;
}

// The position moves past the line even when the prefix does not match, so a failed call cannot be
// retried with another prefix.
bool HeaderLine(std::u16string_view text, size_t& pos, std::string_view prefix, std::u16string_view& rest) {
    std::u16string_view line;
    if (!NextLine(text, pos, line) || !MailPrefixNoCase(line, prefix)) {
        return false;
    }
    rest = line.substr(prefix.size());
    return true;
}

std::u16string Between(std::u16string_view text, char16_t open) {
    return ExtractDelimitedText(text, open, kMailFieldUnits + 1);
}

} // namespace

std::u16string MessengerAddressText(std::u16string_view address, std::u16string_view name,
                                    std::u16string_view description) {
    std::u16string out = u"<";
    out += Field(address, kAddressDrops);
    out += u"> \"";
    out += Field(name, kNameDrops);
    out += u"\" (";
    out += Field(description, kDescriptionDrops);
    out += u")";
    return out;
}

std::u16string WriteMessengerMail(const MessengerMail& mail) {
    std::u16string out = u"To: ";
    out += MessengerAddressText(mail.toAddress, mail.toName, mail.toDescription);
    out += kLineEnd;
    out += u"From: <";
    out += Field(mail.fromAddress, kAddressDrops);
    out += u"> \"";
    out += Field(mail.fromName, kNameDrops);
    out += u"\"";
    out += kLineEnd;
    out += u"Subject: ";
    // No delimiters need dropping here, as the subject is the whole rest of its line. Breaks still
    // go, or a subject could add a header line or end the header early.
    out += Field(mail.subject, {});
    out += kLineEnd;
    out += kLineEnd;
    out += Body(mail.body);
    return out;
}

bool ParseMessengerMail(std::u16string_view text, MessengerMail& out) {
    size_t pos = 0;
    std::u16string_view to;
    std::u16string_view from;
    std::u16string_view subject;
    std::u16string_view blank;
    // The tests run left to right and stop at the first failure, so each reads the line after the
    // previous one. The empty line is required even when the body is empty.
    if (!HeaderLine(text, pos, "To: ", to) || !HeaderLine(text, pos, "From: ", from) ||
        !HeaderLine(text, pos, "Subject: ", subject) || !NextLine(text, pos, blank) || !blank.empty()) {
        KVReport::warning("ParseMessengerMail: the mail text has no complete header; it is refused.\n");
        return false;
    }
    MessengerMail mail;
    mail.toAddress = Between(to, u'<');
    mail.toName = Between(to, u'"');
    mail.toDescription = Between(to, u'(');
    mail.fromAddress = Between(from, u'<');
    mail.fromName = Between(from, u'"');
    mail.subject = std::u16string(subject.substr(0, kMailFieldUnits));
    mail.body = std::u16string(text.substr(pos));
    // Assigned only once everything has been read, so a refused text leaves the caller's mail
    // unchanged.
    out = std::move(mail);
    return true;
}

// The block goes in as it stands, with its own markup kept.
std::u16string MessengerQuoteBlock(std::u16string_view block) {
    std::u16string out = u"<BQ>";
    out += block;
    out += u"\n</BQ>";
    return out;
}

// Only the letters A to Z are folded, so "SUBJECT: hi" matches "Subject: ". The length test comes
// first because the loop indexes text by the prefix's length.
bool MailPrefixNoCase(std::u16string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    const auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}
