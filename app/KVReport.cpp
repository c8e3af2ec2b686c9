/*
 * Formats each report, writes it to a log file, flushes it, hands it to an observer and, for a
 * fatal one, shows a message box and ends the process. The level functions pass through Emit to
 * outputText, which starts the reporting itself when needed, so a report may come before start.
 * Reports share one state and one text buffer under a recursive mutex. A run writes to
 * KVReport<n>.log from start to stop; reports made after stop go to a single KVErrata<n>.log,
 * opened on demand.
 */
#include "app/KVReport.h"

#include "app/MonochromeMonitor.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// started stays true after stop; started and stopped together send later reports to the errata
// file. text is overwritten by any nested report.
struct ReportState {
    bool started = false;
    bool stopped = false;
    bool erratumOpened = false;
    int instanceNumber = 0;
    unsigned level = 0;
    FILE* file = nullptr;
    std::string filePath;
    std::unique_ptr<platform::InstanceLock> startupLock;
    KVReport::Observer observer;
    char text[KVReport::TEXT_BUFFER_SIZE] = {};
};

ReportState& State() {
    static ReportState state;
    return state;
}

// Recursive because start and stop hold the lock while their own messages come back through Emit
// and outputText, which lock again.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

std::string KVReport::OpenFile(const std::string& name) {
    ReportState& s = State();
    if (s.file) {
        std::fclose(s.file);
    }
    std::string path = (platform::StateDir() / name).string();
    // Never through a link someone left in the state folder.
    s.file = platform::OpenUserFileForWriting(platform::StateDir(), path, "w");
    // The path is returned even on failure so that ReportOpened can name it, while filePath is
    // left empty.
    s.filePath = s.file ? path : std::string();
    return path;
}

void KVReport::ReportOpened(const std::string& path) {
    if (State().file) {
        message("KVReport: created file '%s' for writing.\n", path.c_str());
    } else {
        warning("KVReport: cannot open file '%s' for writing.\n", path.c_str());
    }
}

void KVReport::start() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    ReportState& s = State();
    if (s.started && !s.stopped) {
        warning("KVReport::start: already started!\n");
        return;
    }
    if (s.started && s.stopped) {
        if (!s.erratumOpened) {
            // Set before the first report: outputText calls start while stopped is set and this
            // flag is not, so the warning below would recurse. Later calls to start then return
            // without doing anything.
            s.erratumOpened = true;
            const std::string name = "KVErrata" + std::to_string(s.instanceNumber) + ".log";
            // Opened first, so the warning that points to it is its first line.
            const std::string path = OpenFile(name);
            warning(
                "KVReport::start: already started & stopped! look in file '%s' for further information.\n",
                path.c_str());
            ReportOpened(path);
        }
        return;
    }
    // Also set before any report, so that outputText does not call start again.
    s.started = true;
    // The first running client takes the start-up lock and keeps it for the life of the process;
    // a second one finds it taken.
    platform::LockStatus status = platform::LockStatus::Failed;
    s.startupLock = platform::InstanceLock::TryAcquire("KVReport::startup", &status);
    if (status == platform::LockStatus::Failed) {
        platform::ShowMessageBox("KVReport::startup:", "Cannot CreateMutex.");
        s.instanceNumber = 0;
    } else {
        s.instanceNumber = status == platform::LockStatus::Acquired ? 0 : 1;
    }
    const std::string name = "KVReport" + std::to_string(s.instanceNumber) + ".log";
    ReportOpened(OpenFile(name));
    message("KVReport: starting up...\n");
    MonochromeMonitor::startup();
    message("KVReport: started.\n");
}

void KVReport::stop() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    ReportState& s = State();
    if (!s.started) {
        warning("KVReport::stop: not started!\n");
        return;
    }
    if (s.stopped) {
        warning("KVReport::stop: already stopped!\n");
        return;
    }
    message("KVReport: stopping...\n");
    // The last message goes out before the close; clearing file then keeps outputText from writing
    // to a closed stream.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.stopped = true;
}

int KVReport::getInstanceNumber() {
    return State().instanceNumber;
}

void KVReport::outputText(const char* caption, const char* format, va_list args) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    ReportState& s = State();
    if (!caption && !format) {
        return;
    }
    const unsigned level = s.level; // starting the report below writes reports of its own
    if (format) {
        std::vsnprintf(s.text, sizeof(s.text), format, args);
    } else {
        s.text[0] = 0;
    }
    s.text[sizeof(s.text) - 1] = 0;
    // Keep the text: starting the report below writes reports of its own into the buffer.
    std::string text = s.text;
    if (!s.started || (s.stopped && !s.erratumOpened)) {
        start();
        warning("KVReport::outputText: had to call 'start'\n");
    }
    const char* cap = caption ? caption : "";
    if (s.file) {
        std::fputs(cap, s.file);
        std::fputs(text.c_str(), s.file);
        // The added newline goes to the file only; the observer gets the text as formatted.
        if (text.empty() || text.back() != '\n') {
            std::fputc('\n', s.file);
        }
        std::fflush(s.file);
    }
    if (s.observer) {
        s.observer(cap, text);
    }
    // 63 has both bits, 31 has 0x08 but not 0x20, and 21 has neither, so of the five levels only a
    // fatal report shows the box.
    if ((level & 0x20) && (level & 0x08)) {
        platform::ShowMessageBox(cap, text);
    }
}

std::function<void()>& KVReport::FatalExitHandler() {
    static std::function<void()> handler;
    return handler;
}

void KVReport::SetFatalExitHandler(std::function<void()> handler) {
    FatalExitHandler() = std::move(handler);
}

// Level and text are handled under one lock, so another thread's report cannot change the level
// before outputText reads it.
void KVReport::Emit(unsigned level, const char* caption, const char* format, va_list args) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    State().level = level;
    outputText(caption, format, args);
}

void KVReport::fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(LEVEL_FATAL, "KVReport::fatal: ", format, args);
    va_end(args);
    // A fatal report is a failed run: the process ends with code 1, never with success. The
    // fatal-exit handler runs the registered stops first; a fatal report made by one of those
    // stops ends the process at once.
    static std::atomic<bool> exiting{false};
    ReportState& s = State();
    // Flushed here because _Exit below may not do it, and it runs no exit handlers or static
    // destructors.
    if (s.file) {
        std::fflush(s.file);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (exiting.exchange(true)) {
        std::_Exit(1);
    }
    std::function<void()> handler = std::move(FatalExitHandler());
    if (handler) {
        handler();
    }
    std::exit(1);
}

#define KVREPORT_LEVEL(name, level, caption)                                                                 \
    void KVReport::name(const char* format, ...) {                                                           \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        Emit(level, caption, format, args);                                                                  \
        va_end(args);                                                                                        \
    }

// warning, message and print share level 21, so only the caption tells them apart in the file.
KVREPORT_LEVEL(error, LEVEL_ERROR, "KVReport::error: ")
KVREPORT_LEVEL(warning, LEVEL_WARNING, "KVReport::warning: ")
KVREPORT_LEVEL(message, LEVEL_MESSAGE, "KVReport::message: ")
KVREPORT_LEVEL(print, LEVEL_PLAIN, "")

void KVReport::SetObserver(Observer observer) {
    // The lock keeps the observer from being replaced while another thread's outputText is calling
    // it. An empty observer turns the extra copy off.
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    State().observer = std::move(observer);
}

void KVReport::ResetForTests() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    ReportState& s = State();
    if (s.file) {
        std::fclose(s.file);
    }
    // The observer is carried over the reset, and the fatal-exit handler is not touched either.
    Observer keep = std::move(s.observer);
    s.file = nullptr;
    s.started = s.stopped = s.erratumOpened = false;
    s.instanceNumber = 0;
    s.level = 0;
    s.filePath.clear();
    s.startupLock.reset();
    s.observer = std::move(keep);
}

// Stays set after stop, naming the file just closed, until the errata file is opened.
std::string KVReport::ReportFilePath() {
    return State().filePath;
}
