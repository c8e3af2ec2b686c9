#pragma once
// CStringPickerGump: the server's menu of text answers as a modal window with the question, one
// check box per answer (exactly one can be ticked), and OK and Cancel. OK answers with the ticked
// entry (packet 0x7D); Cancel and the right button answer with index 0. Only these two actions
// answer: deleting the window otherwise sends nothing.
#include "gump/CGump.h"
#include "windows/SharedWindowHandlers.h"

#include <cstdint>
#include <string>
#include <vector>

class CButtonGump;

class CStringPickerGump : public CGump {
public:
    static constexpr int kFrameArt = 5100;
    static constexpr int kWidth = 400;
    static constexpr int kBoxClearArt = 5002;
    static constexpr int kBoxTickedArt = 5003;
    static constexpr const char* kNothingTickedText = "Must choose one to continue.";

    // Centred on the screen (its top kept on the screen) and made the modal window. The arrays
    // are copied; the count is the graphics' count.
    CStringPickerGump(const char* question, uint32_t serial, int menuId,
                      const std::vector<uint16_t>& graphics, const std::vector<std::string>& texts);
    // Gives the modal state back to the window this one covered.
    ~CStringPickerGump() override;

    void Draw(const Rect& clip) override;
    // A non-zero pixel of the frame.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // Ends a press; a double click restores nothing.
    void HandleLButtonUp(int x, int y) override;
    // The cancel action, then the capture is released.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseTick() override;
    // Keeps exactly one box ticked.
    void HandleChildChanged(CGump* child) override;

    // OK: the first ticked box answers, or the message opens and the picker stays.
    void Choose();
    // Cancel: index 0.
    void Cancel();
    // The 1-based index of the first ticked box, 0 when none is.
    int TickedIndex() const;
    const std::vector<CButtonGump*>& Boxes() const { return boxes; }

    uint32_t serial = 0;
    int menuId = 0;
    std::vector<uint16_t> graphics;
    DragClickState drag;
    CButtonGump* cancelButton = nullptr;
    CButtonGump* okButton = nullptr;

private:
    std::vector<CButtonGump*> boxes;
    // The modal window this one covered.
    CGump* pPrevModal = nullptr;
};

void StringPickerCancelCallback(CGump* picker);
void StringPickerChooseCallback(CGump* picker);
