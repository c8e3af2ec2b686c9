/*
 * Maps files into memory through platform::MappedFile and publishes the mapped address as base,
 * which is null whenever nothing is mapped. In both classes opening closes any earlier view first,
 * so pointers taken from that view must not outlive the call. Failures end in a null return:
 * running out of memory goes to one process-wide handler shared by the two classes, other errors
 * to a message box or the error report.
 */
#include "app/CMMF.h"

#include "app/KVReport.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstring>

namespace {

CMMF::OutOfMemoryHandlerFn outOfMemoryHandler = nullptr;

// The format must take a string and then an int, in that order; text past 1199 characters is cut
// off.
std::string Format(const char* format, const std::string& name, int error) {
    char text[1200];
    std::snprintf(text, sizeof(text), format, name.c_str(), error);
    return text;
}

size_t StdioFileSize(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        return 0;
    }
    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        length = std::ftell(f);
    }
    std::fclose(f);
    return length > 0 ? static_cast<size_t>(length) : 0;
}

// Both classes keep their own copy of the file name.
void StoreName(std::string& name, const char* newName) {
    // Assigning null to a std::string is undefined, so null is reported and the stored name stays.
    if (!newName) {
        KVReport::fatal("CMMF::setName: new_name == NULL\n");
        return;
    }
    name = newName;
}

} // namespace

void CMMF::SetOutOfMemoryHandler(OutOfMemoryHandlerFn handler) {
    outOfMemoryHandler = handler;
}

void CMMF::OutOfMemory() {
    if (outOfMemoryHandler) {
        outOfMemoryHandler();
        return;
    }
    KVReport::fatal("CMMF: out of memory.\n");
}

CMMF::CMMF(const char* theName) {
    KVReport::message("CMMF::CMMF: begin. file '%s'\n", theName ? theName : "(null)");
    setName(theName);
}

CMMF::~CMMF() {
    close();
}

void CMMF::setName(const char* newName) {
    StoreName(name, newName);
}

void* CMMF::open() {
    if (name.empty()) {
        return nullptr;
    }
    close();
    // A provisional size, replaced by the mapped length on success.
    size = StdioFileSize(name);
    if (!mapping.OpenReadOnly(name)) {
        if (mapping.OutOfMemory()) {
            OutOfMemory();
            return nullptr;
        }
        const char* format = mapping.FailedStep() == platform::MappedFile::Step::Open
                                 ? "Failed to open mmf %s: Error %d."
                                 : "Failed to create mapping for mmf %s: Error %d.";
        platform::ShowMessageBox("MMF Error", Format(format, name, mapping.Error()));
        size = 0;
        return nullptr;
    }
    base = mapping.Data();
    size = mapping.Size(); // the mapped length is what reads are checked against
    // The const is cast away for the return type alone: the view is mapped read-only and must not
    // be written through.
    return const_cast<uint8_t*>(base);
}

bool CMMF::read(size_t offset, size_t length, void* destination) const {
    // Testing offset first keeps size - offset from wrapping below zero, and subtracting avoids an
    // overflowing offset + length. With size 100, offset 90 and length 20, 20 exceeds the
    // remaining 10 and the read is refused.
    if (!base || offset > size || length > size - offset) {
        if (destination && length) {
            std::memset(destination, 0, length);
        }
        return false;
    }
    if (length) {
        std::memcpy(destination, base + offset, length);
    }
    return true;
}

void CMMF::close() {
    mapping.Close();
    // The null base is what makes read refuse from here on; size keeps its last value.
    base = nullptr;
}

CMMF_Wr::CMMF_Wr(const char* theName, int theSize) {
    KVReport::message("CMMF_Wr::CMMF_Wr(const char *theName, int theSize): begin.\n");
    size = theSize > 0 ? static_cast<size_t>(theSize) : 0;
    setName(theName);
}

CMMF_Wr::~CMMF_Wr() {
    close();
}

void CMMF_Wr::setName(const char* newName) {
    StoreName(name, newName);
}

void* CMMF_Wr::Open() {
    close();
    if (!mapping.OpenReadWrite(name, size)) {
        if (mapping.OutOfMemory()) {
            CMMF::OutOfMemory();
            return nullptr;
        }
        if (mapping.FailedStep() == platform::MappedFile::Step::Open) {
            platform::ShowMessageBox("MMF Error",
                                     Format("Failed to open mmf_wr %s: Error %d.", name, mapping.Error()));
        } else {
            KVReport::error(
                "CMMF_Wr::Open: %s",
                Format("Failed to create mapping for mmf_wr %s: Error %d.", name, mapping.Error()).c_str());
        }
        return nullptr;
    }
    base = mapping.Data();
    return base;
}

void CMMF_Wr::close() {
    mapping.Close(); // writes the view back first
    // The requested size stays stored, so a later Open maps the same length again.
    base = nullptr;
}
