#pragma once
// The program's settings: one process-wide object whose fields are named after the keys of the
// settings files, read directly by every part of the program. The values before any file is
// read are the defaults given here.
#include <cstdint>
#include <string>
#include <vector>

// One entry of a login-server list: a numeric address (IPv4 in host order and a port) or the
// text of the line (a host name, optionally followed by a comma and a port).
struct LoginServerEntry {
    bool numeric = false;
    uint32_t address = 0;
    uint16_t port = 0;
    std::string text;
};

struct KVSettings {
    // Fixed text fields: the longest text each one holds.
    static constexpr size_t NAME_LENGTH = 31; // PlayerName, Password, AcctID, AcctLastName, AcctPassword
    static constexpr size_t FILTER_PASSWORD_LENGTH = 35; // FilterPassword
    static constexpr size_t RESOLUTION_LENGTH = 511;     // FullScreenRes, GamePlayWindowSize
    static constexpr size_t TEXT_LENGTH = 255; // the other texts (a line holds at most 255 characters)
    static constexpr int MAX_LOGIN_SERVERS = 8;

    static constexpr int HD_USAGE_CACHED_CD = 0;
    static constexpr int HD_USAGE_MAX_HD = 1;

    // Texts.
    std::string CdRomDataPath;
    std::string PlayerName = "KV Player";
    std::string Password;
    std::string FilterPassword;
    std::string AcctID;
    std::string AcctLastName;
    std::string AcctPassword;
    std::string FullScreenRes = "640x480";
    std::string GamePlayWindowSize = "640x480";
    int GamePlayWindowWidth = 640; // GamePlayWindowSize read with "%dx%d"
    int GamePlayWindowHeight = 480;
    std::string LoginServerFile = "login.cfg";
    std::string JournalSaveFile;
    bool SaveJournal = false; // journal logging; giving JournalSaveFile turns it on
    std::string TranslationServerTranslatorName;
    std::string TranslationServerSystranNFWMarker;
    std::string TranslationServerSystranTopicalGlossaries;
    std::string TranslationServerSystranDocumentType;
    std::string OrderCache;

    // Numbers.
    int CacheSize = 0;
    int HdUsage = HD_USAGE_MAX_HD;
    int SoundVol = 255;
    int MusicVol = 255;
    int LastTip = -1;
    int CurrentVer = -1;
    int BarkTimeModifier = 100;
    int ChatFontNumber = 2;
    int ChatSpaceWidth = 6;
    int BarkFontNumber = 0;
    int ToolTipFont = 1;
    int PopupHelpTextFont = 1;
    int ToolTipPreDelay = 1000;
    int PopupHelpPreDelay = 1000;
    int PartyMessageColor = 368;
    int SpamLimit = 30;
    int SkillReportDiff = 1;
    int LastServerID = 0;
    int CircleTransRadius = 64;
    int CircleTransPosX = 0;
    int CircleTransPosY = 0;
    int NextLoginKey = 0; // only the low byte is used
    int DefaultChar = 0;  // character slot 0 to 4
    int AltKeyModNum = 0;

    // Colours (15-bit 5:5:5, or a negative hue number).
    int CombatHueColor = 0;
    int ChatColorSelfText = 32767;
    int ChatColorSelfName = 15855;
    int ChatColorOpsText = 31775;
    int ChatColorOpsName = 15375;
    int ChatColorMutedText = 31;
    int ChatColorMutedName = 15;
    int ChatColorText = 32736;
    int ChatColorName = 15840;
    int ChatColorMenuOption = 32736;
    int ChatColorInput = 31710;
    int ChatColorSystemMessage = 992;
    int ChatColorConferenceMenuBackground = 3171;
    int ChatColorCommandMenuBackground = 3171;
    int ChatColorUserListBackground = 0;
    int ChatColorTextBackground = 0;
    int ChatColorInputBackground = 0;
    int ChatColorDialogBackground = 0;
    int ProfileColor1 = 2144;
    int ProfileColor2 = 2144;
    int ToolTipTextColor = 32767;
    int PopupHelpTextColor = 32767;
    int CensoredBloodColor = 992;

    // The notoriety highlight table, entries 1 (innocent) to 6 (murderer); entry 0 is unused. The
    // colour column has bit 0 set once a key has set the entry.
    int HighlightColor[7] = {0, 0, 0, 0, 0, 0, 0};
    int HighlightHue[7] = {0, 89, 63, 946, 946, 144, 34};

    // On/off settings.
    bool Sound = true;
    bool Music = true;
    bool ObscenityFilter = true;
    bool UseVerData = true;
    bool NotorietyQuery = true;
    bool Footsteps = true;
    bool ShowTips = true;
    bool ScaleBarkTimes = true;
    bool AllowPathfind = true;
    bool HoldTabForCombat = true;
    bool OffsetGumps = true;
    bool AutoArrangeMinimized = true;
    bool UseToolTips = true;
    bool ColoredLighting = true;
    bool ClientFirstLaunch = true;
    bool ShowIncomingNames = true;
    bool StatReport = true;
    bool Desolation = true;
    bool FrameCounter = false;
    bool FullScreen = false;
    bool ShowIntroAnim = false;
    bool autoLogIn = false;
    bool OrderCacheOnStartup = false;
    bool RememberAcctPW = false;
    bool JournalSaveUnicode = false;
    bool UseCircleTrans = false;
    bool FilterPWOn = false;
    bool FrameSkipping = false;
    bool UnicodeSpeech = false;
    bool ReverseSpeakers = false;
    bool ChatAntiAlias = false;
    bool CensorFlesh = false;
    bool CensorBlood = false;
    bool ShadedFonts = false;
    bool DarkNights = false;
    bool AlwaysRun = false;
    bool FilterWeather = false;
    bool TreeCanopies = false;
    bool UserCentral = false;
    bool AssumePlayAsGhost = false;
    bool Sound8Bit = false;
    bool PageFlip = true;
    bool GDIFullScreen = false;
    bool GDIFullScreenRead = false; // GDIFullScreen has been read from a file
    bool use565 = false;
    bool EnableMessenger = true;
    bool KVMessengerPing = true;
    bool PopupHelpEnabled = true;
    bool PopupHelpSticky = false;
    bool PopupHelpPersistant = true;
    bool TranslationServer = true;
    bool TranslationServerAutomatic = true;
    bool TranslationServerManual = false; // the reverse of the automatic mode
    bool AllowWindowResize = true;
    bool GlobalQueue = false;
    bool MouseThread = true;

    // The translation link's address (TranslationServerIPAddress).
    std::string TranslationServerAddress = "127.0.0.1";
    int TranslationServerPort = 28888;

    // Login-server lists (8 entries each at most) and their current indices.
    std::vector<LoginServerEntry> LoginServer;
    std::vector<LoginServerEntry> BackupLoginServer;
    int currentLoginServer = -1;
    int currentBackupLoginServer = -1;

    // Set by the account-login panel when the account password is not to be remembered.
    bool forgetAccountPassword = false;
};

extern KVSettings settings;

// Tests: every setting back to its default.
void ResetSettingsForTests();
