/*
 * Opens, reads and tracks the program's files, keeping the install folders apart from the player's
 * config folder. startup takes the install and CD folders from the registry and builds an ordered
 * list of search paths. open reads from the player's copy first and then from the first search
 * path that has the name, while its writes go to the config folder; openAbsolute uses a path as
 * given. Both leave a record per name in one shared state, and later opens, seeks, size queries
 * and closes go through it. Records outlive their streams and are dropped at shutdown, so callers
 * should close their files before that.
 */
#include "app/FileManager.h"

#include "app/KVReport.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <system_error>

namespace {

// One name as a caller gave it, with the place it was last opened. The record stays when its last
// stream is closed, so a later open can go straight to actualName and timesOpened keeps counting.
// All streams of the name share size and numReads.
struct OpenFileRecord {
    std::string givenName;
    std::string actualName;
    std::string mode;
    std::vector<FILE*> streams; // every stream of this file still open
    int timesOpened = 0;
    long long size = 0;
    int numReads = 0;
    bool isOpen() const { return !streams.empty(); }
};

// The two "set" flags tell a folder that was never looked up from one that was looked up and is
// empty. starting is true only while startup runs and keeps the getters and openers from starting
// it a second time.
struct FileManagerState {
    bool started = false;
    bool starting = false;
    bool hdPathSet = false;
    bool cdPathSet = false;
    std::string hdPath;
    std::string cdPath;
    std::vector<FileManager::SearchPathInfo> searchPaths;
    std::vector<OpenFileRecord> records;
};

// A function-local static is built on first use, so the state is ready even for a caller that runs
// during static initialisation.
FileManagerState& State() {
    static FileManagerState state;
    return state;
}

// The files the program writes into the player's config folder.
constexpr const char* USER_FILE_NAMES[] = {"kv.cfg",       "chardata.mul", "ignore.lst",
                                           "kvbscene.lst", "macros.txt",   "skillgrp.mul"};
constexpr const char* USER_DESKTOP_FOLDER = "Desktop";
// An install file copied into the config folder to be changed there is at most this large.
constexpr size_t MAX_COPY_BYTES = 64u << 20;

const char* INSTALL_MESSAGE =
    "Korvane does not appear to be installed correctly on your system. Please re-install KV by "
    "running the setup.exe program located on your KV CD-ROM";

// "r+" counts as writing as well, so a file opened for update is also redirected to the config
// folder; "r" and "rb" do not.
bool IsWriteMode(const char* mode) {
    return std::strpbrk(mode, "wa+") != nullptr;
}

// True for "a", "a+" and "r+", which need the old contents in place first. "w" and "w+" empty the
// file, so a copy would be wasted work.
bool KeepsContents(const char* mode) {
    return std::strpbrk(mode, "a+") != nullptr && !std::strchr(mode, 'w');
}

std::string WithSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', FileManager::SEPARATOR);
    return text;
}

// An error gives 0, the same as an empty file; load treats both as a failure.
long long FileSizeOf(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(size);
}

// Works on the text of the paths only: nothing has to exist and symbolic links are not followed.
// For root "/cfg", "/cfg/a/../../x" normalises to "/x", whose relative form starts with "..", so
// it is outside. The root itself counts as under.
bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// The pointer leads into the records vector and is invalid after addFile adds another record; use
// it at once and do not keep it.
OpenFileRecord* RecordOf(FILE* stream) {
    for (OpenFileRecord& r : State().records) {
        if (std::find(r.streams.begin(), r.streams.end(), stream) != r.streams.end()) {
            return &r;
        }
    }
    return nullptr;
}

// Letter case is ignored, so "KV.CFG" and "kv.cfg" share one record. The same lifetime rule holds
// as for RecordOf.
OpenFileRecord* RecordNamed(const char* name) {
    for (OpenFileRecord& r : State().records) {
        if (::strcasecmp(r.givenName.c_str(), name) == 0) {
            return &r;
        }
    }
    return nullptr;
}

// The file a search path holds for a name: the path glued to the name, found exactly or
// without regard to letter case below the search path's last separator.
std::optional<std::string> FindOnSearchPath(const std::string& searchPath, const std::string& name) {
    std::string candidate = searchPath + WithSlashes(name);
    if (platform::IsRegularFile(candidate)) {
        return candidate;
    }
    // Only the part after the last separator is matched without regard to case; the folder itself
    // must be spelled correctly. With "/" as separator, "/kv/tutorial/" and "Maps\a.mul" give base
    // "/kv/tutorial/" and rest "Maps/a.mul". A search path that does not end in a separator acts
    // as a name prefix: "/kv/x" and "a.mul" look for "xa.mul" in "/kv/".
    size_t cut = searchPath.rfind(FileManager::SEPARATOR);
    std::string base = cut == std::string::npos ? std::string(".") : searchPath.substr(0, cut + 1);
    std::string rest = cut == std::string::npos ? candidate : candidate.substr(cut + 1);
    auto found = platform::FindPathNoCase(base, rest);
    if (found && platform::IsRegularFile(*found)) {
        return found->string();
    }
    return std::nullopt;
}

// True for the names the program itself writes into the config folder: the settings copy, the
// lists, the character data, the macros, the skill groups and everything below "Desktop". Only
// these are looked for there before the search paths, so a stray data file in the config folder
// (a HUES.MUL, say) never replaces the install's.
bool IsUserFileName(const std::string& name) {
    auto parts = platform::SplitRelativeName(name);
    if (!parts || parts->empty()) {
        return false;
    }
    // A name with folders qualifies only when the first folder is "Desktop"; a single part must
    // match the list, so "Desktop" alone does not qualify.
    if (parts->size() > 1) {
        return ::strcasecmp(parts->front().c_str(), USER_DESKTOP_FOLDER) == 0;
    }
    // A file written under a name that is not listed here is not looked for in the config folder
    // by a later run, so a new file of the player's has to be added to the list.
    for (const char* userName : USER_FILE_NAMES) {
        if (::strcasecmp(parts->front().c_str(), userName) == 0) {
            return true;
        }
    }
    return false;
}

// The player's own copy of a name in the config folder, when there is one and the name is one
// the program writes there.
std::optional<std::string> FindUserCopy(const std::string& name) {
    if (!IsUserFileName(name)) {
        return std::nullopt;
    }
    auto found = platform::FindPathNoCase(platform::ConfigDir(), name);
    if (found && platform::IsRegularFile(*found)) {
        return found->string();
    }
    return std::nullopt;
}

// The path to write a name to: an existing copy in the config folder, else a new one there.
std::optional<std::string> WritePathFor(const std::string& name) {
    // Looking for an existing copy first keeps its spelling: writing "KV.CFG" reuses a "kv.cfg"
    // instead of making a second file beside it.
    if (auto existing = FindUserCopy(name)) {
        return existing;
    }
    auto path = FileManager::userPath(name.c_str());
    if (!path) {
        return std::nullopt;
    }
    // The error is dropped on purpose of the flow: if the folder cannot be made, the open that
    // follows fails and is reported there.
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    return path->string();
}

// Gives a mode that keeps a file's contents a copy of the file to work on.
void CopyForWriting(const std::string& from, const std::string& to) {
    // An existing target is the player's own version and must not be overwritten by the install's;
    // with no source there is nothing to copy.
    if (from == to || platform::IsRegularFile(to) || !platform::IsRegularFile(from)) {
        return;
    }
    bool cut = false;
    auto bytes = platform::ReadFileHead(from, MAX_COPY_BYTES, cut);
    std::string_view text;
    if (bytes) {
        text = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    // A source above MAX_COPY_BYTES sets cut and is not copied at all, since a shortened copy
    // would later pass for the whole file. A failure here only warns, and the caller still tries
    // its open.
    if (!bytes || cut ||
        platform::WriteUserFile(platform::ConfigDir(), to, text) != platform::WriteStatus::Written) {
        KVReport::warning("FileManager::open: cannot copy '%s' to '%s'.\n", from.c_str(), to.c_str());
    }
}

void ListSearchPaths() {
    for (const auto& sp : State().searchPaths) {
        KVReport::print(" %s\n", sp.path.c_str());
    }
}

// The stream must belong to r: erasing the end iterator of a missing one would be undefined. The
// record itself stays for later opens.
void CloseStream(OpenFileRecord& r, FILE* stream) {
    KVReport::print("FileManager::close: closing file '%s'.\n", r.actualName.c_str());
    std::fclose(stream);
    r.streams.erase(std::find(r.streams.begin(), r.streams.end(), stream));
}

// Opens a file: for writing only inside the config folder and never through a symbolic link.
FILE* OpenStream(const std::string& path, const char* mode) {
    if (IsWriteMode(mode)) {
        return platform::OpenUserFileForWriting(platform::ConfigDir(), path, mode);
    }
    return std::fopen(path.c_str(), mode);
}

// Opens a file recorded before once more, at path; null when that fails. A name found through
// the search paths is written only in the config folder; an absolute path as given.
FILE* Reopen(OpenFileRecord& r, const std::string& path, const char* name, const char* mode,
             const char* caller, bool inConfigFolder) {
    // The record is changed only after the open succeeds, so a failed attempt leaves the earlier
    // path, mode and size in place.
    FILE* stream = inConfigFolder ? OpenStream(path, mode) : std::fopen(path.c_str(), mode);
    if (!stream) {
        return nullptr;
    }
    r.actualName = path;
    r.mode = mode;
    r.streams.push_back(stream);
    // Measured after the open, so a file just emptied by "w" counts as 0.
    r.size = FileSizeOf(path);
    r.timesOpened++;
    KVReport::print("%s: file '%s' now open %d times.\n", caller, name, r.timesOpened);
    KVReport::print("%s: finished searching list of opened files.\n", caller);
    KVReport::print("%s: seeking to start of file.\n", caller);
    return stream;
}

void ReopenFailed(const char* caller, const char* name) {
    KVReport::fatal("%s: file '%s' was opened before, but cannot be opened again. check for illegal access "
                    "mode.\n",
                    caller, name);
}

// The getters and openers start the manager on first use, which the start-up order should
// have done already.
void StartIfNeeded(const char* caller) {
    // The check of starting matters for calls made while startup itself is running, which would
    // otherwise enter it again.
    FileManagerState& s = State();
    if (!s.started && !s.starting) {
        FileManager::startup();
        KVReport::warning("%s: had to startup FileManager. KV startup code needs to be re-designed!\n",
                          caller);
    }
}

} // namespace

// Does nothing when already started. The order of the calls sets the search order: install folder,
// CD folder, then the "tutorial" folder of each. A name present in several of them is taken from
// the first.
void FileManager::startup() {
    FileManagerState& s = State();
    KVReport::print("FileManager::startup: starting...\n");
    if (s.started || s.starting) {
        return;
    }
    s.starting = true;
    queryExePath();
    setCDPath();
    addSearchPath((s.hdPath + "tutorial" + SEPARATOR).c_str());
    // Without a CD folder there is no CD "tutorial" folder either (not one relative to the
    // working folder).
    if (!s.cdPath.empty()) {
        addSearchPath((s.cdPath + "tutorial" + SEPARATOR).c_str());
    }
    KVReport::print("FileManager::startup: search paths are:\n");
    ListSearchPaths();
    s.started = true;
    s.starting = false;
}

// Derives the install folder from the registry's path of the program file. On failure hdPathSet
// stays false, which getHDPath reports.
void FileManager::queryExePath() {
    FileManagerState& s = State();
    if (!platform::IsRegularFile(platform::Registry::FilePath())) {
        KVReport::fatal("%s\n", INSTALL_MESSAGE);
        return;
    }
    auto exePath = platform::Registry::Get("ExePath");
    if (!exePath) {
        KVReport::fatal("%s.\n", INSTALL_MESSAGE);
        return;
    }
    std::string path = WithSlashes(*exePath);
    size_t cut = path.rfind(SEPARATOR);
    // Keeps the last separator, because names are glued directly to the folder: "C:\KV\kv.exe"
    // ends up as the folder part "C:\KV\" with its separators converted. A path without a
    // separator gives an empty folder, which searches the working folder.
    path = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    s.hdPath = path;
    s.hdPathSet = true;
    KVReport::print("FileManager::setHDPath: set HDPath to '%s'\n", s.hdPath.c_str());
    addSearchPath(s.hdPath.c_str());
}

// "client" is glued to the registry value without a separator between them, so the value has to
// end in one.
void FileManager::setCDPath() {
    FileManagerState& s = State();
    std::string value = WithSlashes(platform::Registry::Get("InstCDPath").value_or(""));
    // Set even when the value is empty: having no CD folder is a valid outcome, and getCDPath then
    // returns an empty text without a fatal report.
    s.cdPathSet = true;
    if (value.empty()) {
        s.cdPath.clear();
        KVReport::error("FileManager::setCDPath: CDPath not set\n");
        return;
    }
    std::string temp = value + "client" + SEPARATOR;
    // A text of exactly MAX_CD_PATH_LENGTH characters is refused too, which leaves room for a
    // closing zero. cdPath then keeps its previous value and no search path is added.
    if (temp.size() >= MAX_CD_PATH_LENGTH) {
        KVReport::fatal("FileManager::setCDPath: temp >= MAX_CD_PATH_LENGTH.\n");
        return;
    }
    s.cdPath = temp;
    KVReport::print("FileManager::setCDPath: set CDPath to '%s'\n", s.cdPath.c_str());
    addSearchPath(s.cdPath.c_str());
}

void FileManager::shutdown() {
    FileManagerState& s = State();
    KVReport::print("FileManager::shutdown: stopping...\n");
    if (!s.started) {
        return;
    }
    // Must come before the records are cleared. Streams still open are listed but not closed, and
    // close no longer recognises them afterwards.
    reportOpenFiles();
    s.hdPath.clear();
    s.cdPath.clear();
    s.hdPathSet = s.cdPathSet = false;
    s.searchPaths.clear();
    s.records.clear();
    s.started = false;
    KVReport::print("FileManager::shutdown: stopped.\n");
}

bool FileManager::isStarted() {
    return State().started;
}

// The pointer refers to the shared state and holds only until the folder is set again or cleared
// by shutdown or a reset.
const char* FileManager::getHDPath() {
    FileManagerState& s = State();
    StartIfNeeded("FileManager::getHDPath");
    if (!s.hdPathSet) {
        KVReport::fatal(
            "FileManager::getHDPath: HDPath is not set. maybe you have not called FileManager::startup?\n");
    }
    return s.hdPath.c_str();
}

const char* FileManager::getCDPath() {
    FileManagerState& s = State();
    StartIfNeeded("FileManager::getCDPath");
    if (!s.cdPathSet) {
        KVReport::fatal(
            "FileManager::getCDPath: CDPath is not set. maybe you have not called FileManager::startup?\n");
    }
    return s.cdPath.c_str();
}

// Appends a path after the ones already known, so it is searched last. The text is kept as given
// apart from its backslashes, and the caller supplies the closing separator of a folder.
void FileManager::addSearchPath(const char* directory) {
    FileManagerState& s = State();
    if (!directory) {
        return;
    }
    if (std::strlen(directory) >= SearchPathInfo::MAX_PATH_LENGTH) {
        KVReport::fatal(
            "FileManager::addSearchPath: strlen(new_path) >= SearchPathInfo::MAX_PATH_LENGTH. KV startup "
            "code needs to be re-designed so we can allocate memory here!\n");
        return;
    }
    std::string path = WithSlashes(directory);
    // The settings are read again at every entry into the world; a path already known is not
    // added a second time.
    for (const auto& sp : s.searchPaths) {
        // Compared after the conversion of backslashes and with regard to case, so two spellings
        // that differ only in their slashes are one path.
        if (sp.path == path) {
            return;
        }
    }
    s.searchPaths.push_back(SearchPathInfo{path});
    // The path is already in the list when the limit is reported; the report comes with the entry
    // that brings the count up to MAX_SEARCH_PATHS, not with the one after it.
    if (static_cast<int>(s.searchPaths.size()) >= MAX_SEARCH_PATHS) {
        KVReport::fatal(
            "FileManager::addSearchPath: numSearchPaths >= MAX_SEARCH_PATHS. KV startup code needs to be "
            "re-designed so we can allocate memory here!\n");
        return;
    }
    KVReport::print("FileManager::addSearchPath: search paths are:\n");
    ListSearchPaths();
}

// Starts the record of a name and hands the stream back. The three texts must not be null, and the
// name should have no record yet, since RecordNamed finds only the first. The length checks report
// but do not leave the function.
FILE* FileManager::addFile(const char* givenName, const char* actualName, const char* mode, FILE* stream) {
    FileManagerState& s = State();
    if (std::strlen(givenName) > SearchPathInfo::MAX_FILENAME_LENGTH - 1) {
        KVReport::fatal(
            "FileManager::addFile: strlen(given_filename) > SearchPathInfo::MAX_PATH_LENGTH. KV startup "
            "code needs to be re-designed so we can allocate memory here!\n");
    }
    if (std::strlen(actualName) > SearchPathInfo::MAX_FILENAME_LENGTH - 1) {
        KVReport::fatal(
            "FileManager::addFile: strlen(actual_filename) > SearchPathInfo::MAX_PATH_LENGTH. KV startup "
            "code needs to be re-designed so we can allocate memory here!\n");
    }
    if (std::strlen(mode) > SearchPathInfo::MAX_ACCESS_MODE_LENGTH - 1) {
        KVReport::fatal(
            "FileManager::addFile: strlen(access_mode) > SearchPathInfo::MAX_ACCESS_MODE_LENGTH. KV "
            "startup code needs to be re-designed so we can allocate memory here!\n");
    }
    OpenFileRecord r;
    r.givenName = givenName;
    r.actualName = actualName;
    r.mode = mode;
    r.streams.push_back(stream);
    r.timesOpened = 1;
    r.size = FileSizeOf(actualName);
    s.records.push_back(std::move(r));
    KVReport::print("FileManager::addOpenFile: file '%s' added to list. size is %d.\n", givenName,
                    static_cast<int>(s.records.back().size));
    // Counts recorded names rather than open streams: closing a file frees no place, while opening
    // the same name again takes none.
    if (static_cast<int>(s.records.size()) >= MAX_OPEN_FILES) {
        KVReport::fatal(
            "FileManager::addOpenFile: numOpenFiles >= MAX_OPEN_FILES. KV startup code needs to be "
            "re-designed so we can allocate memory here!\n");
    }
    return stream;
}

// Returns a new stream for each call, to be given back through close. A name with a record takes
// the short way through Reopen; any other name is resolved from the start and recorded by addFile.
// Null comes back for a null argument or a failed open.
FILE* FileManager::open(const char* name, const char* mode) {
    FileManagerState& s = State();
    StartIfNeeded("FileManager::open");
    if (!name || !mode) {
        return nullptr;
    }
    KVReport::print("FileManager::open: begin. filename='%s'\n", name);
    const bool writing = IsWriteMode(mode);
    if (OpenFileRecord* r = RecordNamed(name)) {
        // A file opened before is opened again where it was found. An earlier stream stays open:
        // each open gives a stream of its own. A write, or a read once the player has a copy of
        // the file, goes to the player's copy in the config folder.
        std::string path = r->actualName;
        // Once the recorded file lies in the config folder, reads and writes both stay with it and
        // the lookup is skipped.
        if (!IsUnder(path, platform::ConfigDir())) {
            if (writing) {
                if (auto target = WritePathFor(name)) {
                    // Example: "macros.txt" was read from the install folder and is now opened
                    // with "a". The install's file is copied to the config folder first, the text
                    // is appended to the copy, and Reopen moves the record there.
                    if (KeepsContents(mode)) {
                        CopyForWriting(path, *target);
                    }
                    path = *target;
                }
            } else if (auto copy = FindUserCopy(name)) {
                path = *copy;
            }
        }
        if (FILE* stream = Reopen(*r, path, name, mode, "FileManager::open", true)) {
            return stream;
        }
        // A failed write is only a warning, as the folder may not be writable; a failed read of a
        // file that opened before is reported as fatal.
        if (writing) {
            KVReport::warning(
                "FileManager::open: failed to open '%s' with given mode '%s' on any of paths in "
                "searchPaths.\n",
                name, mode);
            return nullptr;
        }
        ReopenFailed("FileManager::open", name);
        return nullptr;
    }
    KVReport::print("FileManager::open: finished searching list of opened files.\n");
    KVReport::print("FileManager::open: looking for file with name 'as-is' on all search paths.\n");
    FILE* stream = nullptr;
    if (writing) {
        if (auto target = WritePathFor(name)) {
            // The copy is taken from the first search path that has the file, the same one a read
            // would use, and the loop ends there even if the copying fails.
            if (KeepsContents(mode)) {
                for (const auto& sp : s.searchPaths) {
                    if (auto found = FindOnSearchPath(sp.path, name)) {
                        CopyForWriting(*found, *target);
                        break;
                    }
                }
            }
            KVReport::print("FileManager::open: trying to open '%s' with mode '%s'.\n", target->c_str(),
                            mode);
            stream = OpenStream(*target, mode);
            if (stream) {
                addFile(name, target->c_str(), mode, stream);
                KVReport::print("FileManager::open: opened '%s' with mode '%s'.\n", target->c_str(), mode);
            }
        }
    } else {
        // Records the file only when it really opened, so a candidate that exists but cannot be
        // opened leaves no trace and the search goes on with the next path.
        auto tryOpen = [&](const std::string& candidate) {
            stream = std::fopen(candidate.c_str(), mode);
            if (stream) {
                addFile(name, candidate.c_str(), mode, stream);
                KVReport::print("FileManager::open: opened '%s' with mode '%s'.\n", candidate.c_str(), mode);
            }
            return stream != nullptr;
        };
        // The player's own copy comes first, then the search paths in order.
        auto copy = FindUserCopy(name);
        if (!copy || !tryOpen(*copy)) {
            for (const auto& sp : s.searchPaths) {
                KVReport::print("FileManager::open: trying to open '%s' with mode '%s'.\n",
                                (sp.path + name).c_str(), mode);
                auto found = FindOnSearchPath(sp.path, name);
                if (found && tryOpen(*found)) {
                    break;
                }
            }
        }
    }
    if (!stream) {
        KVReport::warning("FileManager::open: failed to open '%s' with given mode '%s' on any of paths in "
                          "searchPaths.\n",
                          name, mode);
        return nullptr;
    }
    KVReport::print("FileManager::open: seeking to start of file.\n");
    return stream;
}

// Bypasses the search paths and the config folder, for reading and for writing. quiet lowers the
// report for a path without a record only; failing to reopen a recorded one is reported
// regardless.
FILE* FileManager::openAbsolute(const char* path, const char* mode, bool quiet) {
    StartIfNeeded("FileManager::openAbsolute");
    if (!path || !mode) {
        return nullptr;
    }
    KVReport::print("FileManager::openAbsolute: begin. filename='%s'\n", path);
    if (OpenFileRecord* r = RecordNamed(path)) {
        if (FILE* stream = Reopen(*r, r->actualName, path, mode, "FileManager::openAbsolute", false)) {
            return stream;
        }
        if (IsWriteMode(mode)) {
            KVReport::warning("FileManager::openAbsolute: failed to open '%s'.\n", path);
            return nullptr;
        }
        ReopenFailed("FileManager::openAbsolute", path);
        return nullptr;
    }
    KVReport::print("FileManager::openAbsolute: finished searching list of opened files.\n");
    KVReport::print("FileManager::openAbsolute: looking for file with name 'as-is'.\n");
    KVReport::print("FileManager::openAbsolute: trying to open '%s' with mode '%s'.\n", path, mode);
    FILE* stream = nullptr;
    // fopen can succeed on a folder in read mode on some systems, so reading asks for a regular
    // file first. A write may create the file and skips this check.
    if (IsWriteMode(mode) || platform::IsRegularFile(path)) {
        stream = std::fopen(path, mode);
    }
    if (!stream) {
        if (quiet) {
            KVReport::print("FileManager::openAbsolute: failed to open '%s'.\n", path);
        } else {
            KVReport::warning("FileManager::openAbsolute: failed to open '%s'.\n", path);
        }
        return nullptr;
    }
    addFile(path, path, mode, stream);
    KVReport::print("FileManager::openAbsolute: opened '%s' with mode '%s'.\n", path, mode);
    KVReport::print("FileManager::openAbsolute: seeking to start of file.\n");
    return stream;
}

void FileManager::close(FILE* stream) {
    if (!stream) {
        return;
    }
    // A stream without a record is left alone: it may have been closed before, and closing it
    // again would be undefined.
    if (OpenFileRecord* r = RecordOf(stream)) {
        CloseStream(*r, stream);
        return;
    }
    KVReport::warning("FileManager::close: trying to close unopened or unknown file!\n");
}

// Returns fseek's result, 0 on success, or -1 for a stream that has no record. Unlike read, it
// refuses such streams.
int FileManager::seek(FILE* stream, long offset, int whence) {
    if (!stream || !RecordOf(stream)) {
        KVReport::fatal("FileManager::seek: trying to seek into unopened or unknown file!\n");
        return -1;
    }
    return std::fseek(stream, offset, whence);
}

// The result counts whole items, not bytes: with 22 bytes left, asking for 10 items of 4 bytes
// returns 5 and warns. A stream without a record is still read, just not counted.
size_t FileManager::read(void* buffer, size_t itemSize, size_t count, FILE* stream) {
    if (!stream) {
        return 0;
    }
    if (OpenFileRecord* r = RecordOf(stream)) {
        r->numReads++;
    }
    size_t got = std::fread(buffer, itemSize, count, stream);
    if (got != count) {
        KVReport::warning("FileManager::read: items_read(%d) != count(%d)\n", static_cast<int>(got),
                          static_cast<int>(count));
    }
    return got;
}

// Returns the items accepted. The data may still sit in the stream's buffer until it is closed,
// and the recorded size is not updated.
size_t FileManager::write(const void* buffer, size_t itemSize, size_t count, FILE* stream) {
    if (!stream) {
        return 0;
    }
    return std::fwrite(buffer, itemSize, count, stream);
}

long long FileManager::getOpenFileSize(FILE* stream) {
    OpenFileRecord* r = RecordOf(stream);
    if (!r) {
        KVReport::fatal("FileManager::getOpenFileSize: file not found.\n");
        return 0;
    }
    // The size as of the latest open of this name, so bytes written since then are not included.
    return r->size;
}

// Reads a whole file into buffer and returns the number of bytes, with 0 for failure. An empty
// file counts as a failure. The buffer keeps its old contents until the size is known to be at
// least 1.
size_t FileManager::load(const char* name, std::vector<uint8_t>& buffer) {
    FILE* stream = open(name, "rb");
    if (!stream) {
        KVReport::warning("FileManager::load: failed to load '%s'.\n", name);
        return 0;
    }
    long long len = getOpenFileSize(stream);
    if (len < 1) {
        KVReport::error("FileManager::load: len=%d.\n", static_cast<int>(len));
        close(stream);
        KVReport::warning("FileManager::load: failed to load '%s'.\n", name);
        return 0;
    }
    if (buffer.empty()) {
        KVReport::print("FileManager::load: file '%s'. allocating %d bytes of memory\n", name,
                        static_cast<int>(len));
    }
    // Replaces the old contents and fills with zeros, so after a short read the buffer still has
    // the full length, with zeros behind the bytes that arrived.
    buffer.assign(static_cast<size_t>(len), 0);
    size_t got = read(buffer.data(), 1, buffer.size(), stream);
    if (got != buffer.size()) {
        KVReport::fatal("FileManager::load: file '%s'. loaded(%d) != len(%d)\n", name, static_cast<int>(got),
                        static_cast<int>(len));
    }
    close(stream);
    return got;
}

// Lists closed files too, with "no" in the first column, because their records remain. Both
// formats must take the same arguments in the same order.
void FileManager::reportOpenFiles() {
    KVReport::print("FileManager::reportOpenFiles:\n");
    KVReport::print(" open timesOpened         size numreads            givenName actualName\n");
    for (const OpenFileRecord& r : State().records) {
        KVReport::print(r.isOpen() ? "  yes %11d %12lld %8d %20s %s\n" : "   no %11d %12lld %8d %20s %s\n",
                        r.timesOpened, r.size, r.numReads, r.givenName.c_str(), r.actualName.c_str());
    }
}

std::optional<std::filesystem::path> FileManager::findFile(const char* name) {
    FileManagerState& s = State();
    if (!name) {
        return std::nullopt;
    }
    if (!s.started && !s.starting) {
        startup();
    }
    // Comes before the record, which can still point to the install's file although the player has
    // a copy by now.
    if (auto copy = FindUserCopy(name)) {
        return std::filesystem::path(*copy);
    }
    // A recorded name is answered without looking at the disk again, so the file may have been
    // removed since it was opened.
    if (OpenFileRecord* r = RecordNamed(name)) {
        return std::filesystem::path(r->actualName);
    }
    for (const auto& sp : s.searchPaths) {
        if (auto found = FindOnSearchPath(sp.path, name)) {
            return std::filesystem::path(*found);
        }
    }
    return std::nullopt;
}

// Only builds the path and creates nothing. A null, empty or unsplittable name, or one that would
// lead out of the config folder, gives nullopt.
std::optional<std::filesystem::path> FileManager::userPath(const char* name) {
    if (!name) {
        return std::nullopt;
    }
    auto parts = platform::SplitRelativeName(name);
    if (!parts || parts->empty()) {
        return std::nullopt;
    }
    std::filesystem::path root = platform::ConfigDir();
    std::filesystem::path path = root;
    for (const std::string& part : *parts) {
        path /= part;
    }
    if (!IsUnder(path, root)) {
        return std::nullopt;
    }
    return path;
}

int FileManager::getNumSearchPaths() {
    return static_cast<int>(State().searchPaths.size());
}

// An index out of range gives null, so callers can walk the list until then. The text belongs to
// the list and the pointer must not be kept across a change to it.
const char* FileManager::getSearchPath(int index) {
    const auto& paths = State().searchPaths;
    if (index < 0 || index >= static_cast<int>(paths.size())) {
        return nullptr;
    }
    return paths[static_cast<size_t>(index)].path.c_str();
}

// Counts the recorded names, including files with no stream open at the moment.
int FileManager::getNumOpenFiles() {
    return static_cast<int>(State().records.size());
}

int FileManager::getTimesOpened(const char* name) {
    OpenFileRecord* r = name ? RecordNamed(name) : nullptr;
    return r ? r->timesOpened : 0;
}

// The place of the latest successful open, which can move from the install folder to the config
// folder after a write; empty for a null or unknown name.
std::string FileManager::getActualName(const char* name) {
    OpenFileRecord* r = name ? RecordNamed(name) : nullptr;
    return r ? r->actualName : std::string();
}

// Unlike shutdown this closes the streams that are still open, then puts back a fresh state, so
// the next use runs startup again.
void FileManager::ResetForTests() {
    FileManagerState& s = State();
    for (OpenFileRecord& r : s.records) {
        for (FILE* f : r.streams) {
            std::fclose(f);
        }
    }
    s = FileManagerState{};
}
