#include "gump/MouseManager.h"

#include "app/KVReport.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex positionLock;
int mouseX = 0;
int mouseY = 0;
std::atomic<int> cursorKind{-1};
std::atomic<int> forcedKind{0};
std::atomic<bool> cursorChanged{true};
std::atomic<bool> softwareCursor{false};
std::atomic<int> drawCount{0};
} // namespace

void MouseManager::startup() {
    KVReport::message("MouseManager::startup: begin.\n");
    cursorKind = -1;
    forcedKind = 0;
    cursorChanged = true;
    softwareCursor = false;
}

void MouseManager::shutdown() {
    softwareCursor = false;
}

void MouseManager::LoadCursors() {}

void MouseManager::EnableSoftwareCursor(bool on) {
    softwareCursor = on;
}

bool MouseManager::IsSoftwareCursorEnabled() {
    return softwareCursor;
}

void MouseManager::Update() {}

void MouseManager::OnLButtonDown(int x, int y) {
    SetMousePos(x, y);
}

void MouseManager::OnLButtonUp(int x, int y) {
    SetMousePos(x, y);
}

void MouseManager::OnRButtonDown(int x, int y) {
    SetMousePos(x, y);
}

void MouseManager::OnRButtonUp(int x, int y) {
    SetMousePos(x, y);
}

void MouseManager::SetCursorKind(int kind) {
    forcedKind = kind;
}

int MouseManager::GetCursorKind() {
    return forcedKind;
}

void MouseManager::GetMousePos(int& x, int& y) {
    std::lock_guard<std::mutex> hold(positionLock);
    x = mouseX;
    y = mouseY;
}

void MouseManager::SetMousePos(int x, int y) {
    std::lock_guard<std::mutex> hold(positionLock);
    mouseX = x;
    mouseY = y;
}

void MouseManager::ChooseCursor() {
    int kind = forcedKind;
    if (cursorKind.exchange(kind) != kind) {
        cursorChanged = true;
    }
}

bool MouseManager::IsCursorChanged() {
    return cursorChanged;
}

void MouseManager::DrawCursor(int) {
    cursorChanged = false;
    ++drawCount;
}

int MouseManager::DrawCursorCount() {
    return drawCount;
}

void MouseManager::ResetForTests() {
    SetMousePos(0, 0);
    cursorKind = -1;
    forcedKind = 0;
    cursorChanged = true;
    softwareCursor = false;
    drawCount = 0;
}
