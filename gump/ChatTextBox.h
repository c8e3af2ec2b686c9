#pragma once
// ChatTextBox: a list of UTF-16 lines drawn in the chat font, with an optional editable newest
// line, optional word wrap and line selection. It reports scrolling, selected lines and entered
// text to its parent window through the ChatControl operations.
#include "gump/ChatControl.h"

#include <cstdint>
#include <string>

struct ChatLine {
    std::u16string text;
    uint16_t colour = 0;
    uint16_t colour2 = 0;
    int start2 = -1;
    int end2 = -1;
    int height = 0;
    ChatLine* next = nullptr;     // newer
    ChatLine* previous = nullptr; // older
    char language[4] = {};
};

class ChatTextBox : public ChatControl {
public:
    static constexpr int kMinLineHeight = 18;
    static constexpr int kMaxEditCharacters = 1023;
    static constexpr int kScrollStep = 18;
    static constexpr uint16_t kCaretColour = 0x7FFF;

    ChatTextBox(CGump* parent, bool wrap, bool selectable, int maximumLines, int userId, int background);
    ~ChatTextBox() override;

    // Selectable: nothing; otherwise the window's.
    void HandleLButtonDown(int x, int y) override;
    // Selectable: the line under the mouse is reported.
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int x, int y) override;
    void HandleKey(int code) override;
    void KillFocus() override;

    // Places and sizes the box (not CGump::Resize, which takes a new size from a resize frame).
    void Place(int x, int y, int width, int height);
    // Place then SetScrollPos(position), with the picture drawn once.
    void PlaceScrolled(int x, int y, int width, int height, int position);
    void AddLine(const char16_t* text, uint16_t colour, uint16_t colour2, int start, int end,
                 const char* language);
    void UpdateLine(const char16_t* text, uint16_t colour, uint16_t colour2, int start, int end,
                    const char* language);
    void RemoveLine(const char16_t* text);
    void Clear();
    void SetScrollPos(int position);
    void ScrollToThumb(int position, int range);
    void ScrollLine(bool down);
    void Relayout();
    void RemeasureEditLine();
    // The line under the mouse and its top, or null.
    ChatLine* GetLineAtMouse(int* top);
    const char16_t* GetEditText() const;
    int GetEditLineHeight() const;
    int MeasureEditLine();
    void UpdateEditLineWidth();
    void SetEditText(const char16_t* text);
    void AppendEditText(const char16_t* text);
    void Render();
    // The oldest line whose text holds the word without regard to case, or null.
    const ChatLine* FindLineNoCase(const char16_t* word) const;

    int userId = 0;
    int wrap = 0;
    int selectable = 0;
    int maximumLines = 0;
    int lineCount = 0;
    int scrollRange = 0;
    int scrollPos = 0;
    int caret = -1;
    int background = 0;
    ChatLine* newest = nullptr;
    ChatLine* oldest = nullptr;

private:
    void SetBounds(int x, int y, int width, int height);
    void ReportScroll();
    int MeasureLine(const ChatLine& line) const;
    void EditTextChanged(const std::u16string& text);
    void Unlink(ChatLine* line);
};

// Builds the name, a colon, a blank and the text (only the text without a name) and adds it to
// the box in the chat text colour with the current language code. Nothing for a null box or when
// both texts are empty.
void AddTranslatedChatLine(ChatTextBox* box, int userValue, const char16_t* name, const char16_t* text);
