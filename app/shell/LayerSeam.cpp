/*
 * Passes the shell's start-up, frame and shut-down calls on to the managers that do the work, so
 * that the shell depends on this one namespace. It keeps no state of its own. A few functions do
 * more than forward: the path getters turn null into an empty string, and CDHDCacheInit copies
 * settings into the cache before starting it.
 */
#include "app/shell/LayerSeam.h"

#include "app/CDHDCache.h"
#include "app/CPointerList.h"
#include "app/CharData.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/LanguageManager.h"
#include "app/MemoryManager.h"
#include "app/Settings.h"
#include "app/Verdata.h"
#include "app/WordLists.h"
#include "platform/Registry.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/StaticArt.h"

namespace layerseam {

void MemoryManagerStart() {
    MemoryManager::start();
}
void MemoryManagerShutdown() {
    MemoryManager::shutdown();
}
// The leading :: in the body picks the global function; without it the name would resolve to this
// wrapper, which would call itself without end. The same holds for the other wrappers that share a
// global function's name.
void CreatePointerList() {
    ::CreatePointerList();
}
void DeletePointerList() {
    ::DeletePointerList();
}

void FileManagerStartup() {
    FileManager::startup();
}
void FileManagerShutdown() {
    FileManager::shutdown();
}
std::string GetHDPath() {
    const char* path = FileManager::getHDPath();
    // Building a std::string from a null pointer is undefined, so null becomes an empty string.
    return path ? path : "";
}
std::string GetCDPath() {
    const char* path = FileManager::getCDPath();
    return path ? path : "";
}
// When the value is missing, path keeps what the caller put in it.
bool ReadExePath(std::string& path) {
    std::optional<std::string> value = platform::Registry::Get("ExePath");
    if (!value) {
        return false;
    }
    path = *value;
    return true;
}
void ReadConfig(const char* name, bool perCharacterAllowed) {
    ::readConfig(name, perCharacterAllowed);
}
std::string LoginServerFile() {
    return settings.LoginServerFile;
}
void LoadCharData() {
    ::LoadCharData();
}
void LoadLists() {
    ::LoadLists();
}
void SaveClientFirstLaunchOff() {
    saveConfigDirective(ConfigKey::ClientFirstLaunch, "no");
}

void GraphicManagerStartup() {
    GraphicManager::startup();
}
void GraphicManagerShutdown() {
    GraphicManager::shutdown();
}
void CreateGameViews() {
    GraphicManager::CreateGameViews();
}
void DrawFrame() {
    GraphicManager::DrawFrame();
}
void HueManagerStartup() {
    HueManager::startup();
}
void SkipDrawHandlerStartup() {
    SkipDrawHandler::startup();
}
void FontManagerStartup() {
    FontManager::startup();
}
void FontManagerShutdown() {
    FontManager::shutdown();
}
void LoadAnimData() {}
void LightStartup() {}
void LightShutdown() {}
void PlayIntroMovie() {
    ::PlayIntroMovie();
}
void ToggleFullScreen() {
    ::ToggleFullScreen();
}
// All three values go back together, so that the ring start agrees with the row and column.
void ResetBackBufferRing() {
    BackBuffer::SetRingStart(0);
    BackBuffer::ringRow = 0;
    BackBuffer::ringCol = 0;
}

void CDHDCacheStartup() {
    CDHDCache::startup();
}
void CDHDCacheShutdown() {
    CDHDCache::shutdown();
}
void CDHDCacheInit() {
    // Starts from the current settings and replaces three fields, so the others keep their values.
    // They must be stored before Init is called, for it to run with them.
    CDHDCacheSettings cache = CDHDCache::getSettings();
    cache.maxHD = settings.HdUsage == KVSettings::HD_USAGE_MAX_HD;
    cache.cacheSize = settings.CacheSize;
    cache.useVerData = settings.UseVerData;
    CDHDCache::setSettings(cache);
    CDHDCache::Init();
}
void LoadVersionFile() {
    ::LoadVersionFile();
}

void LanguageManagerStartup() {
    LanguageManager::startup();
}
void SetShutdownSequenceStarted() {
    CDHDCache::setShutdownSequenceStarted(true);
}

void LanguageManagerShutdown() {
    LanguageManager::shutdown();
}
void TranslationServerUpdate() {}

} // namespace layerseam
