/*
 * Starts the client up, runs its per-frame tick and sends the war-mode and item-target commands.
 * startup sets defaults, finds the install path, reads the configuration and loads character data
 * and macros, and only then sets started. Update is called over and over and uses elapsed
 * milliseconds to decide which groups of work are due: input, barks and gumps in the 33 ms group,
 * movement, sound, drawing and the keep-alive in the 76 ms group. Commands that need an answer
 * keep their state here in the meantime: pendingWarMode until SetWarMode, and the item-target
 * values until CompleteItemTarget.
 */
#include "shell/CApp.h"

#include "app/CharData.h"
#include "app/Config.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/CSequence.h"
#include "gump/Macros.h"
#include "gump/MouseManager.h"
#include "gump/WeatherManager.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/ActionBuilders.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "render/BackBuffer.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "shell/IdleFrames.h"
#include "windows/CBarkGump.h"
#include "windows/SpeechQueue.h"
#include "world/AnimationLists.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/WorldServices.h"

#include <cstdio>
#include <cstdlib>
#include <new>

bool CApp::started = false;
uint32_t CApp::frameInterval = 50;
std::string CApp::installPath;
int CApp::gameHour = 0;
int CApp::gameMinute = 0;
int CApp::gameSecond = 0;
uint64_t CApp::keepAliveTime = 0;
uint32_t CApp::stamp33 = 0;
uint32_t CApp::stampSecond = 0;
uint32_t CApp::stamp76 = 0;
uint32_t CApp::currentTickCount = 0;
int64_t CApp::currentTime = 0;
int CApp::pendingWarMode = -1;
bool CApp::targeting = false;
int CApp::drawFrameCount = 0;

uint8_t fightingStyle[3] = {4, 0, 0};

namespace {

// startup publishes this mutex through pBusyLock and shutdown withdraws the pointer, so users of
// pBusyLock must expect null outside that span.
std::mutex busyLock;

// The pending item-target command.
std::string itemTargetWord;
// Mode 0 means that no command is waiting for a target, and CompleteItemTarget returns early on
// it.
int itemTargetMode = 0;
// A nonzero value selects text command 47 with the number; zero selects command 39 with the word.
int itemTargetValue = 0;

// Installed with set_new_handler, so it runs when operator new cannot get memory. It must not
// return, because new would then simply try again. _Exit ends the process without running static
// destructors or atexit handlers.
void OutOfMemoryHandler() {
    if (Display().fullScreenActive) {
        EnterWindowedMode();
    }
    platform::ShowMessageBox(
        "Out of memory",
        "There is not enough memory to continue execution.  If you do not have virtual memory "
        "enabled, this could be the problem. Otherwise, you may be low on disk space, or may need "
        "to increase the amount of space allocated for virtual memory.");
    std::_Exit(1);
}

// One step of the game clock: 20 steps make a game minute.
void AdvanceGameClock() {
    // Update calls this about once a second, so a game hour lasts 20 real minutes and a game day 8
    // real hours. From 23:59 with gameSecond at 19, one step carries through all three fields to
    // 0:00 and 0.
    if (++CApp::gameSecond < 20) {
        return;
    }
    CApp::gameSecond = 0;
    if (++CApp::gameMinute < 60) {
        return;
    }
    CApp::gameMinute = 0;
    if (++CApp::gameHour >= 24) {
        CApp::gameHour = 0;
    }
}

bool IsConnectedToWorld() {
    return inGameFlag || (pClientSock && pClientSock->gameMode != 0);
}

} // namespace

// When ExePath is missing the function returns with started still false, so a later call goes
// through the whole setup again. By then the new handler, pBusyLock and the defaults are already
// in place.
void CApp::startup() {
    if (started) {
        return;
    }
    std::set_new_handler(OutOfMemoryHandler);
    pBusyLock = &busyLock;

    // Defaults.
    settings.CacheSize = 0;
    settings.CdRomDataPath.clear();
    settings.Password.clear();
    settings.PlayerName = "KV Player";
    settings.FilterPassword.clear();
    settings.AcctID.clear();
    settings.AcctLastName.clear();
    settings.AcctPassword.clear();
    settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
    settings.LoginServerFile.clear();
    speechFont = 3;
    emoteFont = 3;
    characterHues.speechHue = CharacterHues::STARTUP_HUE;
    characterHues.emoteHue = CharacterHues::STARTUP_HUE;
    gameHour = 0;
    gameMinute = 0;
    gameSecond = 0;
    frameInterval = 50;
    // The tick's groups count from the start.
    uint32_t now = platform::GetClock().TickCount();
    stamp33 = now;
    stampSecond = now;
    stamp76 = now;
    ResetSpeechBudget(now);
    keepAliveTime = platform::GetClock().MonotonicMs();

    std::optional<std::string> exePath = platform::Registry::Get("ExePath");
    if (!exePath) {
        platform::ShowMessageBox("ERROR",
                                 "Korvane does not appear to be installed correctly on your system.\n\n"
                                 "Please re-install KV by running the setup.exe program located on your KV "
                                 "CD-ROM");
        return;
    }
    size_t cut = exePath->find_last_of("\\/");
    // The separator is kept, so "C:\KV\client.exe" gives "C:\KV\". A path without any separator
    // gives an empty install path.
    installPath = cut == std::string::npos ? std::string() : exePath->substr(0, cut + 1);

    settings.NextLoginKey = 0;
    settings.DefaultChar = 0;
    readConfig("kv.cfg", true);
    // kv.cfg has to be read first because it can name the login file. The name is copied so that
    // the pointer passed to the second readConfig stays valid even if that read changes the
    // setting.
    std::string loginFile = settings.LoginServerFile;
    readConfig(loginFile.empty() ? "login.cfg" : loginFile.c_str(), false);
    // The game area takes the size the settings name (only 640 x 480 and 800 x 600 are allowed).
    GraphicManager::setGameplayWindowPixelWidthAndHeight(settings.GamePlayWindowWidth,
                                                         settings.GamePlayWindowHeight);
    LoadCharData();
    LoadMacros();

    fightingStyle[0] = 4;
    fightingStyle[1] = 0;
    fightingStyle[2] = 0;

    ResetSpeechBudget(platform::GetClock().TickCount());
    started = true;
}

void CApp::shutdown() {
    KVReport::message("CApp::shutdown: begin.\n");
    if (started) {
        pBusyLock = nullptr;
        started = false;
    }
    ClearSpeechQueue();
    FreeMacros();
}

void CApp::Update(int noDraw) {
    platform::Clock& clock = platform::GetClock();
    uint32_t now = clock.TickCount();
    currentTickCount = now;
    currentTime = clock.UnixTime();

    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: now = 5 with
    // a stamp of 0xFFFFFFF0 gives 21 ms, which is not yet due. The stamp is set to now rather than
    // moved on by 33, so a late call runs the group once and does not make up missed passes.
    if (static_cast<uint32_t>(now - stamp33) >= 33) {
        stamp33 = now;
        bool clockAdvanced = false;
        // This is checked only inside the 33 ms group, so a step can come slightly late, and a
        // long stall still advances the clock by a single step.
        if (static_cast<uint32_t>(now - stampSecond) >= 1000) {
            stampSecond = now;
            AdvanceGameClock();
            clockAdvanced = true;
        }
        MouseManager::Update();
        UpdateBarks(now);
        CGumpManager::Update();
        if (clockAdvanced) {
            CObjectManager::ExpireSavedBarks();
        }
    }

    if (static_cast<uint32_t>(now - stamp76) >= 76) {
        stamp76 = now;
        DecaySpeechBudget(clock.TickCount());

        ReleaseQueuedSpeech();
        CMapGump::UpdatePathWalk();
        MusicManager::Update();
        SoundManager::Update();
        UpdateWalk();
        CObjectManager::UpdateMovement();
        WeatherManager::Update();
        UpdateMacro();

        // The delay counts passes of this group, not milliseconds: a value of 10 takes about 760
        // ms to run out.
        if (macroActionDelay > 0) {
            --macroActionDelay;
        }

        if (noDraw == 0) {
            // The mobiles' action animations step once per drawn frame.
            UpdateAnimations();
            if (IdleFrames::ShouldDraw()) {
                // Both counters are read before the draw so that their change can be judged after
                // it. If presents goes from 10 to 11 and unchanged from 4 to 5, the frame is noted
                // as unchanged; if unchanged stays at 4, it is noted as a change.
                const uint64_t presents = PresentFrameCount();
                const uint64_t unchanged = UnchangedPresentCount();
                GraphicManager::DrawFrame();
                // A frame that presented nothing measurable counts as a change.
                IdleFrames::NoteDrawn(PresentFrameCount() == presents ||
                                      UnchangedPresentCount() == unchanged);
            }
            // Counts every pass that was allowed to draw, including those where IdleFrames held
            // the drawing back.
            ++drawFrameCount;
        }

        // Keep-alive, timed on the monotonic clock so that a step of the wall clock cannot stop it.
        uint64_t mono = clock.MonotonicMs();
        if (IsConnectedToWorld()) {
            // The division drops the fraction, so 60,999 ms still counts as 60 and the ping goes
            // out from 61,000 ms on.
            if ((mono - keepAliveTime) / 1000 > 60) {
                keepAliveTime = mono;
                SendPingPacket(0);
            }
        } else {
            // Without a connection the stamp follows the clock, so a new connection starts with a
            // full interval before its first ping.
            keepAliveTime = mono;
        }

        if (CGumpManager::IsReopenQueueActive()) {
            CGumpManager::UpdateReopenQueue();
        }
    }
}

void CApp::LoadPlayerFile() {
    pPlayerObject = new CPlayerMobile(0, 0, 0);
    if (!pPlayerObject) {
        KVReport::error(
            "CApp::LoadPlayerFile: either pointer 'pPlayerObject' is not valid, or the data it points to "
            "is not valid. the program may crash!\n");
    }
}

// A separator is added only if the folder lacks one: "data" and "a.txt" give "data/a.txt". An
// empty folder leaves the bare name, and a null name gives the folder alone.
const char* CApp::get_HDpath(const char* name) {
    static std::string buffer;
    buffer = FileManager::getHDPath();
    if (!buffer.empty() && buffer.back() != '\\' && buffer.back() != '/') {
        buffer += '/';
    }
    buffer += name ? name : "";
    return buffer.c_str();
}

// Joins the parts as get_HDpath does but in a buffer of its own, so one result of each function
// can be held at the same time. The fatal report comes only when folder and name are both empty.
const char* CApp::get_CDpath(const char* name) {
    static std::string buffer;
    buffer = FileManager::getCDPath();
    if (!buffer.empty() && buffer.back() != '\\' && buffer.back() != '/') {
        buffer += '/';
    }
    buffer += name ? name : "";
    if (buffer.empty()) {
        KVReport::fatal(
            "CApp::get_CDpath: currently no code support for this hardware version of the client.\n");
    }
    return buffer.c_str();
}

void CApp::ResetForTests() {
    started = false;
    frameInterval = 50;
    installPath.clear();
    gameHour = gameMinute = gameSecond = 0;
    speechFont = emoteFont = 3;
    ResetSpeechBudget(0);
    keepAliveTime = 0;
    stamp33 = stampSecond = stamp76 = 0;
    currentTickCount = 0;
    currentTime = 0;
    pendingWarMode = -1;
    targeting = false;
    drawFrameCount = 0;
    fightingStyle[0] = 4;
    fightingStyle[1] = 0;
    fightingStyle[2] = 0;
    itemTargetWord.clear();
    itemTargetMode = 0;
    itemTargetValue = 0;
    ClearSpeechQueue();
    pBusyLock = nullptr;
}

void ResetWorldState() {
    ResetEffectsForANewWorld();
    globalLightLevel = 0;
    personalLightLevel = 0;
    season = 1;
    BackBuffer::SetRingStart(0);
    BackBuffer::ringRow = 0;
    BackBuffer::ringCol = 0;
    CObjectManager::ClearWorld();
    MapManager::Invalidate();
    ResetWalkQueue();
}

// This only asks; the player's warMode changes in SetWarMode. A toggle is worked out from the
// present warMode, so two toggles sent before the answer request the same mode. A ghost sends
// death choice 0 ahead of the war-mode packet.
void RequestWarMode(int mode) {
    if (pPlayerObject && pPlayerObject->IsGhost()) {
        SendDeathChoicePacket(0);
    }
    if (mode == -1) {
        mode = (pPlayerObject && pPlayerObject->warMode) ? 0 : 1;
    }
    CApp::pendingWarMode = mode;
    SendWarModePacket(static_cast<uint8_t>(mode), fightingStyle);
    FreeObjectNodes();
    CMapGump::DropHoverHighlight();
}

// An answer equal to the request clears it. A different one leaves pendingWarMode standing, but
// the player takes the given mode in both cases.
void SetWarMode(int mode) {
    if (mode == CApp::pendingWarMode) {
        CApp::pendingWarMode = -1;
    }
    if (pPlayerObject) {
        pPlayerObject->warMode = mode;
    }
    // The player's status windows and paperdoll war buttons follow once those windows exist.
}

void SendTextCommand(int type, const std::string& text) {
    SendTextCommandPacket(static_cast<uint8_t>(type), text);
}

void SendSpellbookRequest() {
    SendTextCommand(67, "");
}

void BeginTargeting() {
    CApp::targeting = true;
    MouseManager::SetCursorKind(19);
}

void EndTargeting() {
    CApp::targeting = false;
    MouseManager::SetCursorKind(17);
}

// Mode 0 sends the command at once and ends targeting. Any other mode arms the cursor, and the
// stored word, mode and value wait for CompleteItemTarget.
void SendItemTargetCommand(const std::string& nameWord, int mode, int value) {
    itemTargetWord = nameWord;
    itemTargetMode = mode;
    itemTargetValue = value;
    if (mode == 0) {
        char text[64];
        if (value != 0) {
            std::snprintf(text, sizeof text, "%d", value);
            SendTextCommand(47, text);
        } else {
            SendTextCommand(39, nameWord);
        }
        EndTargeting();
        return;
    }
    RestoreDefaultCursor(39);
    // The cursor asks for a location (mode 1) or an object (mode 2), with no harm or help to
    // warn about; what it picks is answered with the text command, not a target response.
    pendingTarget.type = mode == 1 ? 1 : 0;
    pendingTarget.flags = 0;
    // The lambda captures nothing and the command is read from the stored values when the pick
    // arrives, so a second item-target command issued before the pick replaces the first.
    pendingTarget.answer = [](const TargetPick& pick) {
        CompleteItemTarget(false, pick.kind == TargetPick::Kind::Dynamic, pick.serial, pick.x, pick.y,
                           pick.z);
    };
    BeginTargeting();
}

// Does nothing unless a target is armed and a command is waiting. A cancel, or a mode 2 pick that
// is not a dynamic object, sends no command but still clears the mode and ends targeting.
void CompleteItemTarget(bool isCancel, bool isDynamicObject, uint32_t serial, int x, int y, int z) {
    if (!CApp::targeting || itemTargetMode == 0) {
        return;
    }
    // The numbers after the value or the name word.
    char numbers[64];
    if (itemTargetMode == 1 && !isCancel) {
        std::snprintf(numbers, sizeof numbers, " %d %d %d", x, y, z);
    } else if (itemTargetMode == 2 && !isCancel && isDynamicObject) {
        std::snprintf(numbers, sizeof numbers, " %d", static_cast<int>(serial));
    } else {
        numbers[0] = '\0';
    }
    // In mode 1 a pick at 1000, 2000, 5 with the value 12 sends command 47 with "12 1000 2000 5".
    // With value 0 and the word "axe" it sends command 39 with "axe 1000 2000 5".
    if (numbers[0]) {
        if (itemTargetValue != 0) {
            SendTextCommand(47, std::to_string(itemTargetValue) + numbers);
        } else {
            SendTextCommand(39, itemTargetWord + numbers);
        }
    }
    itemTargetMode = 0;
    EndTargeting();
}

// The result lies in 0 to n - 1, so 6 gives 0 to 5. The test on n also keeps zero away from the
// modulo.
int RandomInt(int n) {
    return n > 0 ? std::rand() % n : 0;
}
