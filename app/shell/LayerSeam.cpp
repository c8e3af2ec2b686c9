#include "app/shell/LayerSeam.h"

namespace layerseam {

void MemoryManagerStart() {}
void MemoryManagerShutdown() {}
void CreatePointerList() {}
void DeletePointerList() {}

void FileManagerStartup() {}
void FileManagerShutdown() {}
std::string GetHDPath() {
    return {};
}
std::string GetCDPath() {
    return {};
}
bool ReadExePath(std::string&) {
    return false;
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
