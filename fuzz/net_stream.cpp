// Received bytes from a hostile server: Huffman decoding (game connections), cutting into
// packets and dispatch, with the bytes arriving in pieces over several polls.
#include "net/ClientSock.h"
#include "platform/UserFolders.h"

#include <cstring>
#include <filesystem>

namespace {

CClientSock& Sock() {
    static CClientSock* sock = [] {
        // Reports go to a folder of the fuzzer's own.
        platform::SetUserFoldersRoot(std::filesystem::temp_directory_path() / "korvane-fuzz-net");
        return new CClientSock();
    }();
    return *sock;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    CClientSock& s = Sock();
    s.DiscardReceived();
    s.gameMode = data[0] & 1;
    const size_t piece = 1 + data[1] % 97;
    data += 2;
    size -= 2;
    while (size > 0) {
        const size_t space = CClientSock::kBufferSize - static_cast<size_t>(s.rawLen);
        size_t n = piece < size ? piece : size;
        n = n < space ? n : space;
        if (n == 0) {
            break;
        }
        std::memcpy(s.rawBuf + s.rawLen, data, n);
        s.rawLen += static_cast<int>(n);
        data += n;
        size -= n;
        s.ProcessInput();
        if (s.huffBitPos < 0 || s.huffBitPos > 7 || s.rawLen < 0 || s.inLen < 0 ||
            s.rawLen > static_cast<int>(CClientSock::kBufferSize) ||
            s.inLen > static_cast<int>(CClientSock::kBufferSize) || s.heldBytes < 0) {
            __builtin_trap();
        }
    }
    return 0;
}
