#pragma once
// The program's file layer over the standard C streams. It knows the install folder and the CD
// folder (from the installation record), keeps a list of search paths tried in order, and
// records every file it opens, so that a name found once is opened from the same place again.
//
// Names may be spelled with "\" separators and in any letter case; they are found on the disk
// however their letters are cased. Files opened for writing always go to the player's own
// config folder (a copy of an install file is made first when the mode keeps its contents), and
// a read finds the player's copy before the search paths, so the install folder can be
// read-only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class FileManager {
public:
    struct SearchPathInfo {
        static constexpr size_t MAX_PATH_LENGTH = 512;      // with the terminator
        static constexpr size_t MAX_FILENAME_LENGTH = 1024; // given and actual names, with the terminator
        static constexpr size_t MAX_ACCESS_MODE_LENGTH = 8; // with the terminator
        std::string path;
    };
    static constexpr int MAX_SEARCH_PATHS = 10;
    static constexpr int MAX_OPEN_FILES = 1000;
    static constexpr size_t MAX_CD_PATH_LENGTH = 1024;
    static constexpr char SEPARATOR = '/';

    static void startup();
    static void shutdown();
    static bool isStarted();

    static const char* getHDPath();
    static const char* getCDPath();
    static void addSearchPath(const char* directory);

    // Finds and opens a file; null (after a warning) when it is found nowhere.
    static FILE* open(const char* name, const char* mode);
    // Opens a file by its own path. A quiet open that fails writes only a debug line: the caller
    // reports the failure its own way.
    static FILE* openAbsolute(const char* path, const char* mode, bool quiet = false);
    static void close(FILE* stream);
    static int seek(FILE* stream, long offset, int whence);
    static size_t read(void* buffer, size_t itemSize, size_t count, FILE* stream);
    static size_t write(const void* buffer, size_t itemSize, size_t count, FILE* stream);
    // Reads a whole file into buffer (resized to the file's size); the bytes loaded, 0 on failure.
    static size_t load(const char* name, std::vector<uint8_t>& buffer);
    static long long getOpenFileSize(FILE* stream);
    static void reportOpenFiles();

    // Where open (name, "rb") would read the file, without opening or recording it.
    static std::optional<std::filesystem::path> findFile(const char* name);
    // Where the program writes a file of this name: below the config folder, with "\" read as a
    // separator; nullopt for a name that would leave the folder.
    static std::optional<std::filesystem::path> userPath(const char* name);

    static int getNumSearchPaths();
    static const char* getSearchPath(int index);
    static int getNumOpenFiles();
    // The times opened of the record with this given name (0 when there is none).
    static int getTimesOpened(const char* name);
    static std::string getActualName(const char* name);

    // Tests: closes every stream and forgets all state.
    static void ResetForTests();

private:
    static void queryExePath();
    static void setCDPath();
    static FILE* addFile(const char* givenName, const char* actualName, const char* mode, FILE* stream);
};
