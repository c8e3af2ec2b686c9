#pragma once
// Reader of files made of nested FORM and CHUNK blocks, held whole in memory by the caller.
//
//   FORM:  "FORM", 32-bit size, 4-character form type, nested FORMs and CHUNKs
//   CHUNK: 4-character tag, 32-bit size, size bytes of data, one pad byte when size is odd
//
// Sizes are big-endian. The reader keeps a stack of the blocks it has entered and never reads
// outside the buffer it was given: every block must lie inside its parent (the outermost inside
// the buffer), reads stay inside the innermost block, and nesting is bounded. Structural errors
// are reported with the file name and the path of tags down to the failing position; they end the
// program unless fatal errors have been turned off (then they are logged and the call fails).
#include <cstddef>
#include <cstdint>

// A 4-character tag as a 32-bit value, first character in the highest byte; 0 means "any" where
// a function says so.
using IffTag = uint32_t;

constexpr IffTag MakeIffTag(char a, char b, char c, char d) {
    return (static_cast<IffTag>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<IffTag>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<IffTag>(static_cast<unsigned char>(c)) << 8) |
           static_cast<IffTag>(static_cast<unsigned char>(d));
}
constexpr IffTag MakeIffTag(const char (&text)[5]) {
    return MakeIffTag(text[0], text[1], text[2], text[3]);
}

class Iff {
public:
    static constexpr int INITIAL_STACK_CAPACITY = 64;
    // Deeper nesting is refused: no file of the program nests more than a few levels.
    static constexpr int MAX_DEPTH = 256;

    Iff(const void* buffer, size_t length);
    ~Iff();
    Iff(const Iff&) = delete;
    Iff& operator=(const Iff&) = delete;

    void setFileName(const char* name);
    const char* getFileName() const { return fileName; }
    // Fatal errors end the program (the default); turned off, they are logged at error level and
    // the failing call returns false (or 0).
    void setFatalErrors(bool fatal) { fatalErrors = fatal; }
    bool getFatalErrors() const { return fatalErrors; }

    // The 4 bytes at the position (0 when fewer than 4 are left in the innermost block).
    IffTag getCurrentTag();
    const uint8_t* getCurrentPointer() const;
    // Bytes from the start of the buffer to the position.
    size_t getCurrentOffset() const { return position; }

    // The position holds a FORM (of the given type unless tag is 0).
    bool isForm(IffTag tag);
    // The position holds a CHUNK with this tag (never true for tag 0).
    bool isChunk(IffTag tag);

    bool enterForm(IffTag tag);
    bool enterChunk(IffTag tag);
    // With check set the position must be at the chunk's end.
    bool exitChunk(IffTag tag, bool check);
    bool exitForm(IffTag tag);

    // The size field of the block at the position (0 when there is no block header).
    uint32_t getBlockSize();
    // Skips the block at the position (a FORM or a CHUNK, with its pad byte) without entering it.
    bool skipBlock();
    // Moves the position count bytes on inside the innermost block.
    bool advance(size_t count);

    bool atEndOfChunk() const;
    // Bytes left in the innermost block.
    unsigned int charsLeft();
    int getDepth() const { return depth; }
    // True once any error that is fatal by default has been reported (with fatal errors off).
    bool hasFailed() const { return failed; }
    int getStackCapacity() const { return capacity; }
    uint32_t getFormSize() const { return formSize; }
    uint32_t getChunkSize() const { return chunkSize; }

    // Copies bytes up to and including the next zero into destination (which holds size bytes)
    // and moves past them. At least 4 bytes must be left in the innermost block. A string longer
    // than the destination is cut (with a warning) and still skipped whole.
    bool readString(char* destination, size_t size);
    // The next 4 bytes, big-endian when the flag is set, else little-endian.
    int32_t readInt32(bool bigEndian);

    // Reports "File:<name>, Path:/<tags>: <text> Tag at current position = '....'." with the
    // function name, through KVReport::fatal when fatal is set (and fatal errors are on), else at
    // warning level.
    void reportError(const char* function, const char* text, bool fatal);

private:
    struct Entry {
        size_t start = 0;
        uint32_t size = 0;
        char tag[8] = {};
        bool form = false;
    };

    // End of the innermost open block, or of the buffer when none is open.
    size_t limit() const;
    size_t blockEnd(const Entry& e) const { return e.start + 8 + e.size; }
    bool push(size_t start, uint32_t size, IffTag tag, bool form);
    bool noData(const char* function);
    uint32_t peekU32BE(size_t at) const;
    // Reports a reader error (fatal unless fatal errors are off) with a formatted text.
    void fail(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int capacity = INITIAL_STACK_CAPACITY;
    char* fileName = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t position = 0;
    uint32_t formSize = 0;
    uint32_t chunkSize = 0;
    Entry* stack = nullptr;
    int depth = 0;
    bool fatalErrors = true;
    bool failed = false;
};
