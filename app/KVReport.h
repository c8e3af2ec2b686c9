#pragma once
// The program's reporting facility. Every part of the program reports through it at one of five
// levels; a fatal report shows a message box and ends the process.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class InstanceLock;
}

class KVReport {
public:
    // Level bit sets written before each report.
    static constexpr unsigned LEVEL_FATAL = 63;
    static constexpr unsigned LEVEL_ERROR = 31;
    static constexpr unsigned LEVEL_WARNING = 21;
    static constexpr unsigned LEVEL_MESSAGE = 21;
    static constexpr unsigned LEVEL_PLAIN = 21;
    static constexpr size_t TEXT_BUFFER_SIZE = 2048; // a report is at most 2,047 characters

    static void start();
    static void stop();
    static int getInstanceNumber();

    // Shows the text in a message box and ends the process with exit code 1.
    [[noreturn]] static void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void outputText(const char* caption, const char* format, va_list args);

    // Runs once when a fatal report ends the process, before the exit: the shell runs the stops of
    // its start-up here, newest first, while every manager still exists.
    static void SetFatalExitHandler(std::function<void()> handler);

    // Tests: every formatted report (caption and text) also goes to this observer.
    using Observer = std::function<void(const std::string& caption, const std::string& text)>;
    static void SetObserver(Observer observer);
    // Tests: closes the files and forgets all state, as if the process had just begun.
    static void ResetForTests();
    // The file reports are appended to (empty before start or when it could not be opened).
    static std::string ReportFilePath();

private:
    static std::function<void()>& FatalExitHandler();
    static void Emit(unsigned level, const char* caption, const char* format, va_list args);
    static std::string OpenFile(const std::string& name); // the path tried
    static void ReportOpened(const std::string& path);
};
