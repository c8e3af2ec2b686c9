#pragma once
// Overhead texts (barks): speech above a head, the label of a clicked item, a line at the bottom
// of the game view. Each is a small top-level gump that stacks above its owner with the owner's
// other barks, follows it, is drawn half-blended while a newer bark covers it, journals its line
// when made, and expires after a lifetime scaled by its height.
//
// Make barks with Create: a bark that cannot be shown (an item's label while its container has
// no open window) is deleted at once and Create answers null, so no caller holds a dangling
// pointer.
#include "gump/CGump.h"

#include <cstdint>
#include <functional>
#include <string>

class CObj;

inline constexpr int kBarkOwnerWrapWidth = 200;
inline constexpr int kBarkSystemWrapWidth = 320;
inline constexpr int kBarkSystemBottomOffset = 45;
inline constexpr int kUnicodeBarkSystemBottomOffset = 48;
inline constexpr int kBarkLineHeight = 15;
inline constexpr uint32_t kBarkBaseLifetime = 4000; // ms per line at BarkTimeModifier 100
inline constexpr int kBarkOwnerTopOffset = 4;
inline constexpr int kTranslatedBarkHue = 53;
inline constexpr uint16_t kBarkOutlineColour = 1;
inline constexpr int kUnicodeBarkColourIndex = 30;

class CBarkGump : public CGump {
public:
    // The owner's new bark (null owner: a system bark). The caller sets the prefix state
    // (SetBarkPrefix) just before; the constructor consumes it. Null when the bark deleted itself.
    static CBarkGump* Create(CObj* owner, const char* text, int hue, int font, CGump* attached, bool pinned);
    ~CBarkGump() override;

    void Draw(const Rect& clip) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseTick() override;
    bool IsGameViewRelative() const override;
    bool IsColorKeyed() const override { return true; }
    // 39: overhead texts outlive the close-all commands.
    bool IsDisposable() const override { return false; }
    bool IsBarkGump() const override { return true; }
    CGump* AttachedWindow() const override { return attachedGump; }
    // Repaints the picture in the given hue.
    virtual void RenderText(int renderHue);

    bool IsPinned() const { return pinned; }
    bool IsExpired(uint32_t now) const { return now - createdTick > lifetime; }
    // Moves the bark with its owner as the view scrolls.
    void FollowOwner();
    // Re-stacks the chain that holds the bark and trims it to the visible height.
    static void LayoutStack(CBarkGump* bark);
    // After the view scrolled: every chain follows its owner and is re-stacked.
    static void RestackAll();
    // After an owner stepped: its barks follow it and are re-stacked.
    static void FollowOwnerChain(CObj* owner);
    // A window is closing: the barks attached to it go with it.
    static void DeleteAttachedTo(const CGump* window);

    uint32_t createdTick = 0;
    uint32_t lifetime = 0;
    int ownerX = 0;
    int ownerY = 0;
    int anchorX = 0;
    int anchorY = 0;
    bool pinned = false;
    CBarkGump* older = nullptr;
    CBarkGump* newer = nullptr;
    CGump* attachedGump = nullptr;
    std::string text;
    uint16_t hue = 0;
    uint16_t font = 0;
    char language[4] = {};
    bool held = false;
    bool buttonDown = false;
    uint32_t clickTick = 0;
    int clickState = 0; // 0 idle, 1 one click pending, 2 double click

protected:
    CBarkGump(CObj* owner, CGump* attached, int hue, int font, bool pinned);
    // Chains, places, measures, renders and times the bark; false when it cannot be shown.
    bool Place(bool label, bool unicode);
    // The text's picture size.
    virtual void Measure(int wrapWidth, int& w, int& h) const;
    int WrapWidth() const;
    bool OwnerAcceptsHover() const;
    void SingleClick();
    // The text sent for translation.
    virtual std::u16string TranslationText() const;
    bool OwnerInContainer() const;
};

class CUnicodeBarkGump : public CBarkGump {
public:
    // Never pinned; language null means "enu".
    static CUnicodeBarkGump* Create(CObj* owner, const char16_t* text, int hue, int font,
                                    const char* language, CGump* attached);
    void RenderText(int renderHue) override;

    std::u16string wideText;

protected:
    std::u16string TranslationText() const override;
    CUnicodeBarkGump(CObj* owner, CGump* attached, int hue, int font);
    void Measure(int wrapWidth, int& w, int& h) const override;
};

// A bark answers clicks for its owner (a mobile or a corpse): the world code sets these.
struct BarkClickHooks {
    // A target cursor is up: the owner becomes the target; false when no target was pending.
    std::function<bool(CObj* owner)> targetOwner;
    // A double click on the bark acts as one on the owner in the world.
    std::function<void(CObj* owner)> doubleClickOwner;
};
BarkClickHooks& GetBarkClickHooks();

inline constexpr int kBarkHoverHue = 53;

// The chain of barks without owner, newest first.
extern CBarkGump* SystemBarkList;

// The bark's lifetime for a picture of this height (ms). A bark is never given less than one
// line, so short barks are not deleted at once.
uint32_t BarkLifetime(int pictureHeight, bool unicode);
// A translation answer for the object of this serial: a bark in hue 53 over it when it still
// exists.
void TranslationArrived(void* userData, int32_t serial, const std::u16string* prefix,
                        const std::u16string& text);
// Deletes every bark whose lifetime has passed.
void UpdateBarks(uint32_t now);
// Whether a bark drawn above this one overlaps it.
bool IsCovered(const CBarkGump* bark);
// Half and half of two pixels, the lowest bit set so that the result is never 0 (colour key).
uint16_t BlendHalf(uint16_t a, uint16_t b, bool use565);
// The world's bark hooks (chain walk, pinned query, deletion, creation) point here.
void InstallBarkHooks();
// Tests: deletes every bark.
void DeleteAllBarksForTests();
