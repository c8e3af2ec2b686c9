#pragma once
// The calls the shell makes into managers of other libraries that are not yet part of this
// build. Each function names the call it stands for; once the library is merged, the function
// makes that call. Until then each does nothing and says so where doing nothing matters.
#include <string>

namespace layerseam {

// Reporting and memory checks.
void MemoryManagerStart();    // MemoryManager::start
void MemoryManagerShutdown(); // MemoryManager::shutdown
void CreatePointerList();     // new CPointerList
void DeletePointerList();     // DeletePointerList

// Files and settings.
void FileManagerStartup();  // FileManager::startup
void FileManagerShutdown(); // FileManager::shutdown
std::string GetHDPath();    // FileManager::getHDPath
std::string GetCDPath();    // FileManager::getCDPath
// The registry value "ExePath"; false when the key or the value is missing.
bool ReadExePath(std::string& path);
void ReadConfig(const char* name, bool perCharacterAllowed); // CApp::readConfig
std::string LoginServerFile();                               // the LoginServerFile setting
void LoadCharData();                                         // CApp::LoadCharData
void LoadLists();                                            // CApp::LoadLists
// saveConfigDirective (ClientFirstLaunch, "no").
void SaveClientFirstLaunchOff();

// Pictures.
void GraphicManagerStartup();  // GraphicManager::startup
void GraphicManagerShutdown(); // GraphicManager::shutdown
void CreateGameViews();        // GraphicManager::CreateGameViews
void DrawFrame();              // GraphicManager::DrawFrame
void HueManagerStartup();      // HueManager::startup
void SkipDrawHandlerStartup(); // SkipDrawHandler::startup
void FontManagerStartup();     // FontManager::startup
void FontManagerShutdown();    // FontManager::shutdown
void LoadAnimData();           // LoadAnimData
void LightStartup();           // thelightthingie::startup
void LightShutdown();          // thelightthingie::shutdown
void PlayIntroMovie();         // PlayIntroMovie
void ToggleFullScreen();       // the full-screen switch of command 40089
// The back buffer's ring start, row and column go back to 0.
void ResetBackBufferRing();

// Data files.
void CDHDCacheStartup();  // CDHDCache::startup
void CDHDCacheShutdown(); // CDHDCache::shutdown
void CDHDCacheInit();     // CDHDCache::Init
void LoadVersionFile();   // LoadVersionFile
// The data-file cache refuses work from now on.
void SetShutdownSequenceStarted();

// Language.
void LanguageManagerStartup();  // LanguageManager::startup
void LanguageManagerShutdown(); // LanguageManager::shutdown
void TranslationServerUpdate(); // LanguageTranslationServer::Packet::update

} // namespace layerseam
