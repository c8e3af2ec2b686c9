#include "screens/LoginControls.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"

#include <algorithm>

namespace {

constexpr char kPasswordChar = '*';
constexpr char kCaret = '_';
constexpr int kFirstTextChar = 32;
constexpr int kLastTextChar = 255;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kDisabledHue = 960;

} // namespace

CLoginLineGump::CLoginLineGump(int px, int py, int w, int h, const Style& s, int toolTip)
    : CGump(px, py, nullptr, nullptr, 0, w, h), style(s) {
    gumpName = "LoginLine gump";
    toolTipId = toolTip;
}

std::string CLoginLineGump::Shown() const {
    return style.password ? std::string(text.size(), kPasswordChar) : text;
}

void CLoginLineGump::SetText(const std::string& value) {
    text = value.substr(0, static_cast<size_t>(style.maxChars));
}

void CLoginLineGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Rect r = ScreenRect();
    Rect inside;
    if (!RectsOverlap(r, clip)) {
        return;
    }
    RectIntersect(r, clip, &inside);
    std::string shown = Shown();
    if (CGumpManager::pFocus == this) {
        shown.push_back(kCaret);
    }
    const int hue = selected ? style.selectedHue : hovered ? style.hoverHue : style.hue;
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(style.font, shown.empty() ? "A" : shown.c_str(), w, h, baseline);
    GumpScreen& screen = CurrentGumpScreen();
    if (!screen.pixels) {
        return;
    }
    const Rect onScreen{std::max(inside.left, 0), std::max(inside.top, 0),
                        std::min(inside.right, screen.width), std::min(inside.bottom, screen.height)};
    if (onScreen.IsEmpty()) {
        return;
    }
    FontManager::DrawString(r.left + style.leftMargin, r.top + style.topMargin + baseline, style.font, hue,
                            shown.c_str(), screen.pixels + screen.offset, screen.pitch, onScreen);
}

bool CLoginLineGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CLoginLineGump::HandleLButtonDown(int, int) {
    CGumpManager::SetFocus(this);
    if (pParent) {
        pParent->HandleChildSelected(this);
    }
}

void CLoginLineGump::HandleLButtonUp(int, int) {
    MouseManager::SetCapture(nullptr);
}

void CLoginLineGump::HandleMouseMove(int, int) {
    hovered = 1;
    RestoreDefaultCursor(0);
}

void CLoginLineGump::HandleMouseMoveAway() {
    hovered = 0;
}

void CLoginLineGump::HandleKey(int code) {
    switch (code) {
    case kKeyBackspace:
        if (!text.empty()) {
            text.pop_back();
        }
        return;
    case kKeyTab:
        if (pParent) {
            pParent->HandleTab();
        }
        return;
    case kKeyEnter:
        if (pParent) {
            pParent->HandleEnter();
        }
        return;
    case kKeyEscape:
        if (pParent) {
            pParent->HandleEscape();
        }
        return;
    default:
        break;
    }
    if (code >= kFirstTextChar && code <= kLastTextChar && static_cast<int>(text.size()) < style.maxChars) {
        text.push_back(static_cast<char>(code));
    }
}

CLoginCheckGump::CLoginCheckGump(int px, int py, int clear, int ticked, bool on, int toolTip)
    : CGump(px, py, nullptr, nullptr, 0, 0, 0), clearArt(clear), tickedArt(ticked), state(on ? 1 : 0) {
    gumpName = "LoginCheck gump";
    toolTipId = toolTip;
    GetGumpArtSize(static_cast<uint32_t>(clearArt), &width, &height);
}

void CLoginCheckGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = GumpArtPicture(state ? tickedArt : clearArt);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    if (disabled) {
        SetSpanHue(kDisabledHue - 1);
        BlitToGumpScreen(SpanHueOpaque, *picture, r.left, r.top, clip);
    } else {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

bool CLoginCheckGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CLoginCheckGump::HandleLButtonUp(int px, int py) {
    MouseManager::SetCapture(nullptr);
    if (disabled || !HitTest(px, py)) {
        return;
    }
    state = state ? 0 : 1;
    if (pParent) {
        pParent->HandleChildChanged(this);
    }
}
