/*
 * Each public callback chooses one family of size limits, and the family's helper works out the
 * largest size from the client area and the window's position. OpenOutline then creates the
 * outline with those limits, adds it at top level and remembers it for LastResizeOutline. A null
 * or dead window opens nothing and leaves the remembered outline as it was.
 */
#include "screens/ResizeCallbacks.h"

#include "gump/CGumpManager.h"
#include "gump/CResizeGump.h"
#include "render/GraphicManager.h"

namespace {

constexpr int kTextMinimumHeight = 220;
constexpr int kBulletinMinimumHeight = 260;
constexpr int kBottomGap = 20;
constexpr int kChatMinimumWidth = 93;
constexpr int kChatMinimumHeight = 98;

CResizeGump* lastOutline = nullptr;

void OpenOutline(CGump* window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    if (!window || !IsLiveGump(window)) {
        return;
    }
    auto* outline = new CResizeGump(window->x, window->y, window->width, window->height, minWidth, minHeight,
                                    maxWidth, maxHeight, window, 0);
    CGumpManager::AddGump(outline, nullptr);
    lastOutline = outline;
}

// The height only: the width stays the window's.
void HeightOnly(CGump* window, int minHeight) {
    if (window) {
        // Passing the current width as both minimum and maximum is what pins it. With a client
        // height of 600 and a window at y = 100, the greatest height is 600 - 100 - 20 = 480.
        OpenOutline(window, window->width, minHeight, window->width,
                    GraphicManager::GetClientHeight() - window->y - kBottomGap);
    }
}

void ToScreenEdges(CGump* window) {
    if (window) {
        OpenOutline(window, kChatMinimumWidth, kChatMinimumHeight,
                    GraphicManager::GetClientWidth() - window->x,
                    GraphicManager::GetClientHeight() - window->y);
    }
}

} // namespace

void SkillResizeCallback(CGump* window) {
    HeightOnly(window, kTextMinimumHeight);
}
void TextResizeCallback(CGump* window) {
    HeightOnly(window, kTextMinimumHeight);
}
void BulletinMessageResizeCallback(CGump* window) {
    HeightOnly(window, kBulletinMinimumHeight);
}
void GMChatResizeCallback(CGump* window) {
    ToScreenEdges(window);
}
void MessengerResizeCallback(CGump* window) {
    ToScreenEdges(window);
}
void ChatResizeCallback(CGump* window) {
    ToScreenEdges(window);
}

// The stored pointer is not cleared when the outline goes away, so it has to pass IsLiveGump
// before it is handed out.
CResizeGump* LastResizeOutline() {
    return lastOutline && IsLiveGump(lastOutline) ? lastOutline : nullptr;
}
