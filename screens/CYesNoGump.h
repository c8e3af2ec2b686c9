#pragma once
// CYesNoGump: the shared yes/no question, centred on the screen, answered only by its two
// buttons (Enter, Escape and the right button change nothing). While it exists it is the modal
// window; a question opened over another one becomes modal in its turn, and closing it gives the
// modal state back to the one below (a stack of questions loses none).
// Also here: the small callbacks the buttons of many windows share, and the answers to the world
// view's attack and criminal-action questions.
#include "gump/CButtonGump.h"
#include "gump/CGump.h"

#include <cstdint>
#include <functional>

class CYesNoGump : public CGump {
public:
    static constexpr int kArt = 2070;

    CYesNoGump(const char* message, ButtonCallback yes, ButtonCallback no, int userValue);
    ~CYesNoGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    // Drags the question by any point that is not a button.
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleEnter() override {}
    void HandleEscape() override {}
    bool IsDisposable() const override { return false; }

    int userValue = 0;
    int dragging = 0;
    CButtonGump* yesButton = nullptr;
    CButtonGump* noButton = nullptr;
    // The modal window this question covered.
    CGump* pPrevModal = nullptr;
};

// Opens a question at top level.
CYesNoGump* OpenYesNoQuestion(const char* message, ButtonCallback yes, ButtonCallback no, int userValue);

// The key and button actions of the play and delete dialogs: Escape closes the window.
void EscapeClosesDialog(CGump* window);

// The world view's questions. The attack question remembers the serial; the criminal-action
// question remembers the serial and the action to run on it.
inline constexpr const char* kCriminalWarningText = "This may flag you criminal!";
inline constexpr const char* kNotorietyWarningText = "This will lower notoriety !";
// The wording follows attackWarningWording (world/CObj.h).
CYesNoGump* AskAttack(uint32_t serial);
CYesNoGump* AskCriminalAction(uint32_t serial, std::function<void(uint32_t serial)> action);
// Yes to the attack: packet 0x05 with the serial, the question closes.
void AttackConfirmedCallback(CGump* dialog);
// Yes to the criminal action: the action runs on the serial, the question closes.
void CriminalActionConfirmedCallback(CGump* dialog);
// No to the criminal action: the target cursor is cancelled, the question closes.
void CriminalActionCancelledCallback(CGump* dialog);
