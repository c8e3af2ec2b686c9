// Walks any bytes as nested FORM and CHUNK blocks, reading strings and integers inside every
// chunk, with the reader's errors logged instead of ending the run.
#include "app/Iff.h"
#include "app/KVReport.h"

#include <cstddef>
#include <cstdint>

namespace {

// The budget goes down by value: a block entered with 10000 hands 9999 to its first nested form,
// and what that call uses up is not charged to its caller. It therefore limits recursion depth and
// the blocks per level, not the total.
void Walk(Iff& iff, int budget) {
    while (budget-- > 0 && !iff.hasFailed()) {
        if (iff.getDepth() > 0 && iff.atEndOfChunk()) {
            return;
        }
        if (iff.isForm(0)) {
            if (!iff.enterForm(0)) {
                return;
            }
            Walk(iff, budget);
            iff.exitForm(0);
        } else if (iff.getCurrentTag() != 0) {
            const IffTag tag = iff.getCurrentTag();
            if (!iff.enterChunk(tag)) {
                return;
            }
            char text[16];
            // The tag's low bits pick the reads: a low byte of 0x45 has bits 0 and 2 set, so
            // strings are read and exitChunk gets true.
            const bool asString = (tag & 1) != 0;
            while (!iff.hasFailed() && !iff.atEndOfChunk()) {
                if (asString) {
                    iff.readString(text, sizeof(text));
                } else {
                    iff.readInt32((tag & 2) != 0);
                }
            }
            iff.exitChunk(tag, (tag & 4) != 0);
        } else {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    Iff iff(data, size);
    // With errors not fatal, Walk has to poll hasFailed itself to stop.
    iff.setFatalErrors(false);
    iff.setFileName("fuzz.iff");
    Walk(iff, 10000);
    iff.charsLeft();
    return 0;
}
