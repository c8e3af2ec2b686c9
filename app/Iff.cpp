/*
 * Walks a buffer of nested blocks with one position and a stack of the blocks entered so far. A
 * caller looks at the header under the position, enters the block, reads or advances inside it and
 * exits to its end. Every bound comes from limit(), and each move is checked first, so the
 * position never passes the innermost block's end and limit() - position cannot wrap below zero.
 * Structural errors go through fail and reportError to KVReport, and a call that fails this way
 * leaves position and stack unchanged.
 */
#include "app/Iff.h"

#include "app/KVReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const IffTag kFormTag = MakeIffTag("FORM");

char Printable(unsigned char c) {
    return (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
}

// A tag's characters, highest byte first, for messages.
struct TagText {
    char text[5];
    explicit TagText(IffTag tag) {
        for (int i = 0; i < 4; ++i) {
            text[i] = Printable(static_cast<unsigned char>(tag >> (24 - 8 * i)));
        }
        text[4] = 0;
    }
};

} // namespace

// The buffer is not copied, so it must outlive the reader. A null buffer forces the length to 0,
// whatever size was passed.
Iff::Iff(const void* buffer, size_t size)
    : data(static_cast<const uint8_t*>(buffer)), length(buffer ? size : 0),
      stack(new Entry[INITIAL_STACK_CAPACITY]) {}

Iff::~Iff() {
    delete[] fileName;
    delete[] stack;
}

void Iff::setFileName(const char* name) {
    delete[] fileName;
    fileName = nullptr;
    if (name) {
        const size_t n = std::strlen(name);
        fileName = new char[n + 1];
        std::memcpy(fileName, name, n + 1);
    }
}

// A block ends at start + 8 + size: a FORM at offset 0 with size 20 ends at 28, though its
// contents begin at 12, because the size also counts the 4-byte form type.
size_t Iff::limit() const {
    return depth > 0 ? blockEnd(stack[depth - 1]) : length;
}

uint32_t Iff::peekU32BE(size_t at) const {
    return (static_cast<uint32_t>(data[at]) << 24) | (static_cast<uint32_t>(data[at + 1]) << 16) |
           (static_cast<uint32_t>(data[at + 2]) << 8) | static_cast<uint32_t>(data[at + 3]);
}

bool Iff::noData(const char* function) {
    if (data) {
        return false;
    }
    failed = true;
    if (fatalErrors) {
        KVReport::fatal("FILE:%s, Function:%s: no current data!\n", "Iff", function);
    } else {
        KVReport::error("FILE:%s, Function:%s: no current data!\n", "Iff", function);
    }
    return true;
}

IffTag Iff::getCurrentTag() {
    if (noData("Iff::isForm")) {
        return 0;
    }
    if (limit() - position < 4) {
        return 0;
    }
    return peekU32BE(position);
}

const uint8_t* Iff::getCurrentPointer() const {
    return data ? data + position : nullptr;
}

bool Iff::isForm(IffTag tag) {
    if (noData("Iff::isForm")) {
        return false;
    }
    // The 12 bytes are "FORM", the size and the form type. The length test must come first, since
    // peekU32BE reads unchecked.
    if (limit() - position < 12 || peekU32BE(position) != kFormTag) {
        return false;
    }
    return tag == 0 || peekU32BE(position + 8) == tag;
}

bool Iff::isChunk(IffTag tag) {
    if (noData("Iff::isForm")) {
        return false;
    }
    return tag != 0 && getCurrentTag() == tag;
}

// Callers check MAX_DEPTH first; push has no bound of its own and doubles the array when full, 64
// to 128 to 256.
bool Iff::push(size_t start, uint32_t size, IffTag tag, bool form) {
    if (depth == capacity) {
        const int grown = capacity * 2;
        Entry* larger = new Entry[grown];
        for (int i = 0; i < depth; ++i) {
            larger[i] = stack[i];
        }
        delete[] stack;
        stack = larger;
        capacity = grown;
    }
    // Taken after the growth above, which frees the old array. Exits merely lower depth, so the
    // slot may still hold an earlier block and is cleared first.
    Entry& e = stack[depth++];
    e = Entry{};
    e.start = start;
    e.size = size;
    for (int i = 0; i < 4; ++i) {
        e.tag[i] = static_cast<char>(tag >> (24 - 8 * i));
    }
    e.form = form;
    return true;
}

bool Iff::enterForm(IffTag tag) {
    static const char* const function = "bool Iff::enterForm (IffTag tag)";
    const TagText wanted(tag);
    if (!isForm(tag)) {
        fail(function, "Cannot enter FORM '%s'", wanted.text);
        return false;
    }
    if (depth >= MAX_DEPTH) {
        fail(function, "Cannot enter FORM '%s'. Nesting deeper than %d blocks.", wanted.text, MAX_DEPTH);
        return false;
    }
    // A size of 4 is an empty FORM: the position moves to start + 12, which is also the block's
    // end. isForm has already found 12 bytes, so the subtraction below cannot wrap.
    const uint32_t size = peekU32BE(position + 4);
    // The size covers the form type and the contents and must stay inside the parent.
    if (size < 4 || static_cast<uint64_t>(size) > limit() - position - 8) {
        fail(function, "Cannot enter FORM '%s'. Size %u does not fit in its parent.", wanted.text, size);
        return false;
    }
    // The type is taken from the data, not from tag, so entering with tag 0 still puts a real name
    // in error paths.
    push(position, size, peekU32BE(position + 8), true);
    formSize = size;
    position += 12;
    return true;
}

bool Iff::enterChunk(IffTag tag) {
    static const char* const function = "bool Iff::enterChunk (IffTag tag)";
    const TagText wanted(tag);
    if (!isChunk(tag) || limit() - position < 8) {
        fail(function, "Cannot enter CHUNK '%s'", wanted.text);
        return false;
    }
    if (depth >= MAX_DEPTH) {
        fail(function, "Cannot enter CHUNK '%s'. Nesting deeper than %d blocks.", wanted.text, MAX_DEPTH);
        return false;
    }
    const uint32_t size = peekU32BE(position + 4);
    if (static_cast<uint64_t>(size) > limit() - position - 8) {
        fail(function, "Cannot enter CHUNK '%s'. Size %u does not fit in its parent.", wanted.text, size);
        return false;
    }
    push(position, size, tag, false);
    chunkSize = size;
    position += 8;
    return true;
}

bool Iff::exitChunk(IffTag tag, bool check) {
    static const char* const function = "bool Iff::exitChunk (IffTag tag)";
    if (depth <= 0) {
        if (tag != 0) {
            fail(function, "depth <= 0. Cannot exit CHUNK '%s'", TagText(tag).text);
        } else {
            fail(function, "depth <= 0. Cannot exit CHUNK");
        }
        return false;
    }
    const Entry top = stack[depth - 1];
    const size_t end = blockEnd(top);
    if (check && position != end) {
        fail(function, "extra data in CHUNK");
        return false;
    }
    // The parent must be innermost again before the pad test, or limit() would be this chunk's own
    // end and the pad would never be skipped. A chunk at 12 with size 5 ends at 25, and the pad
    // moves the position to 26.
    --depth;
    position = end;
    // The pad byte after an odd-sized chunk is stepped over when the parent holds it.
    if ((top.size & 1) && position < limit()) {
        ++position;
    }
    return true;
}

bool Iff::exitForm(IffTag tag) {
    static const char* const function = "bool Iff::exitForm (IffTag tag)";
    if (depth <= 0) {
        if (tag != 0) {
            fail(function, "depth <= 0. Cannot exit FORM '%s'", TagText(tag).text);
        } else {
            fail(function, "depth <= 0. Cannot exit FORM");
        }
        return false;
    }
    // Unread contents are passed over. No pad byte is stepped over for an odd-sized FORM, and
    // skipBlock treats FORMs the same way.
    position = blockEnd(stack[depth - 1]);
    --depth;
    return true;
}

// Reports nothing and does not test the size against the parent; enterForm, enterChunk and
// skipBlock do that. A result of 0 can also mean an empty chunk.
uint32_t Iff::getBlockSize() {
    if (!data || limit() - position < 8) {
        return 0;
    }
    return peekU32BE(position + 4);
}

bool Iff::skipBlock() {
    static const char* const function = "bool Iff::skipBlock (void)";
    if (noData("Iff::isForm")) {
        return false;
    }
    const size_t room = limit() - position;
    if (room < 8) {
        fail(function, "Cannot skip block. Not enough data ?");
        return false;
    }
    const bool form = peekU32BE(position) == kFormTag;
    const uint32_t size = peekU32BE(position + 4);
    if (static_cast<uint64_t>(size) > room - 8) {
        fail(function, "Cannot skip block. Size %u does not fit in its parent.", size);
        return false;
    }
    position += 8 + static_cast<size_t>(size);
    if (!form && (size & 1) && position < limit()) {
        ++position;
    }
    return true;
}

bool Iff::advance(size_t count) {
    static const char* const function = "bool Iff::advance (unsigned int count)";
    if (depth <= 0) {
        fail(function, "depth <= 0");
        return false;
    }
    // Compared with the bytes left rather than as position + count, which could overflow for a
    // huge count. Moving exactly to the end is allowed.
    if (count > limit() - position) {
        fail(function, "At end of CHUNK. Not enough data ?");
        return false;
    }
    position += count;
    return true;
}

bool Iff::atEndOfChunk() const {
    return depth > 0 && position == blockEnd(stack[depth - 1]);
}

unsigned int Iff::charsLeft() {
    if (depth <= 0) {
        fail("unsigned int Iff::charsLeft (void)", "depth <= 0");
        return 0;
    }
    return static_cast<unsigned int>(limit() - position);
}

bool Iff::readString(char* destination, size_t size) {
    static const char* const function = "void Iff::readString";
    if (depth <= 0 || limit() - position < 4) {
        fail(function, "At end of CHUNK. Not enough data ?");
        return false;
    }
    const size_t left = limit() - position;
    // The search stops at the innermost block's end, so a string without a zero there fails
    // instead of running into the next block.
    const void* zero = std::memchr(data + position, 0, left);
    if (!zero) {
        fail(function, "At end of CHUNK. Not enough data ?");
        return false;
    }
    const size_t textLength = static_cast<const uint8_t*>(zero) - (data + position);
    // A null destination or a size of 0 skips the string without copying. With size 8, a
    // 10-character string gives 7 characters and a zero, and the position moves 11 bytes.
    if (destination && size > 0) {
        size_t copied = textLength;
        if (copied > size - 1) {
            copied = size - 1;
            char text[96];
            std::snprintf(text, sizeof(text), "String of %zu bytes cut to %zu.", textLength, copied);
            reportError(function, text, false);
        }
        std::memcpy(destination, data + position, copied);
        destination[copied] = 0;
    }
    position += textLength + 1;
    return true;
}

// A failed read returns 0, just like a stored 0; with fatal errors off, hasFailed shows that an
// error occurred. Bytes 00 00 00 01 give 1 big-endian and 16777216 little-endian.
int32_t Iff::readInt32(bool bigEndian) {
    if (depth <= 0 || limit() - position < 4) {
        fail("int Iff::readInt32", "At end of CHUNK. Not enough data ?");
        return 0;
    }
    uint32_t v;
    if (bigEndian) {
        v = peekU32BE(position);
    } else {
        v = static_cast<uint32_t>(data[position]) | (static_cast<uint32_t>(data[position + 1]) << 8) |
            (static_cast<uint32_t>(data[position + 2]) << 16) |
            (static_cast<uint32_t>(data[position + 3]) << 24);
    }
    position += 4;
    return static_cast<int32_t>(v);
}

// Comes back when fatal errors are off, so each caller still has to return its own failure value.
void Iff::fail(const char* function, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    reportError(function, text, true);
}

void Iff::reportError(const char* function, const char* text, bool fatal) {
    std::string message = "File:";
    message += fileName ? fileName : "";
    message += ", Path:/";
    for (int i = 0; i < depth; ++i) {
        if (i > 0) {
            message += '/';
        }
        for (int k = 0; k < 4; ++k) {
            message += Printable(static_cast<unsigned char>(stack[i].tag[k]));
        }
    }
    message += ": ";
    message += text ? text : "";
    message += " Tag at current position = '";
    // Checked against the whole buffer, not limit(), so the message still shows the bytes after an
    // exhausted block.
    for (size_t k = 0; k < 4; ++k) {
        message += (data && position + k < length) ? Printable(data[position + k]) : '.';
    }
    message += "'.";
    if (fatal) {
        failed = true;
    }
    if (fatal && fatalErrors) {
        KVReport::fatal("%s %s\n", message.c_str(), function ? function : "");
    } else if (fatal) {
        KVReport::error("%s %s\n", message.c_str(), function ? function : "");
    } else {
        KVReport::warning("%s %s\n", message.c_str(), function ? function : "");
    }
}
