#include "app/shell/LayerSeam.h"

#include "app/FileManager.h"
#include "platform/Registry.h"

namespace layerseam {

void MemoryManagerStart() {}
void MemoryManagerShutdown() {}
void CreatePointerList() {}
void DeletePointerList() {}

void FileManagerStartup() {
    FileManager::startup();
}
void FileManagerShutdown() {
    FileManager::shutdown();
}
std::string GetHDPath() {
    const char* path = FileManager::getHDPath();
    return path ? path : "";
}
std::string GetCDPath() {
    const char* path = FileManager::getCDPath();
    return path ? path : "";
}
bool ReadExePath(std::string& path) {
    std::optional<std::string> value = platform::Registry::Get("ExePath");
    if (!value) {
        return false;
    }
    path = *value;
    return true;
}
void ReadConfig(const char*, bool) {}
std::string LoginServerFile() {
    return {};
}
void LoadCharData() {}
void LoadLists() {}
void SaveClientFirstLaunchOff() {}

void GraphicManagerStartup() {}
void GraphicManagerShutdown() {}
void CreateGameViews() {}
void DrawFrame() {}
void HueManagerStartup() {}
void SkipDrawHandlerStartup() {}
void FontManagerStartup() {}
void FontManagerShutdown() {}
void LoadAnimData() {}
void LightStartup() {}
void LightShutdown() {}
void PlayIntroMovie() {}
void ToggleFullScreen() {}
void ResetBackBufferRing() {}

void CDHDCacheStartup() {}
void CDHDCacheShutdown() {}
void CDHDCacheInit() {}
void LoadVersionFile() {}

void LanguageManagerStartup() {}
void LanguageManagerShutdown() {}
void TranslationServerUpdate() {}

} // namespace layerseam
