#pragma once
// The mouse manager's shared state between its source files: what both threads read, under the
// position, kind and image locks or as atomics.
#include "gump/MouseManager.h"
#include "platform/Geometry.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

struct MouseState {
    // Guarded by positionLock: the cursor image's top-left corner in client pixels.
    std::mutex positionLock;
    int cursorX = 0;
    int cursorY = 0;
    // Guarded by kindLock.
    std::mutex kindLock;
    int curKind = -1;
    // Guarded by imageLock: the art shown and the record's size.
    std::mutex imageLock;
    int curImage = -1;
    int curWidth = 0;
    int curHeight = 0;

    std::atomic<int> forcedKind{0};
    std::atomic<bool> cursorChanged{true};
    std::atomic<int> waitCount{0};
    std::atomic<bool> softwareCursor{false};
    std::atomic<int> drawCount{0};

    // Published by the main thread for the cursor choice.
    std::atomic<bool> warMode{false};
    std::atomic<int> mapNumber{0};
    std::atomic<int> viewLeft{0};
    std::atomic<int> viewTop{0};
    std::atomic<int> viewWidth{640};
    std::atomic<int> viewHeight{480};

    // Built by LoadCursors before the cursor thread starts; read-only afterwards, except the
    // one-time map recolouring, which happens under the display lock.
    std::array<MouseManager::CursorRecord, MouseManager::kCursorKinds> records{};
    std::array<MouseManager::CursorImage, MouseManager::kCursorImages> images{};

    // Under the display lock: the front image and the pixels the drawn cursor covers there.
    platform::FrontImage* surface = nullptr;
    bool saved = false;
    int savedX = 0;
    int savedY = 0;
    int savedW = 0;
    int savedH = 0;
    const Bitmap16* savedPicture = nullptr; // the picture drawn there
    std::vector<uint16_t> saveUnder;
    // Taken away for a presented frame without being marked dirty yet: when it is drawn again
    // at the same place with the same picture, nothing on the screen changed.
    bool takenUnmarked = false;
    platform::Rect taken;
    const Bitmap16* takenPicture = nullptr;
};

MouseState& Mouse();
// The cursor must be drawn again: the flag is set and a resting cursor timer is woken.
void MarkCursorChanged(MouseState& s);
// The cursor art ranges of MouseManager::startup.
void FillCursorRecords();
// The popup help hover machine back to state 0.
void ResetHelpHover();
