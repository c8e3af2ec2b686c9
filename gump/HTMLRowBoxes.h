#pragma once
// The rows of the messenger's message and address lists: containers of one to three single-line,
// read-only HTML boxes that report a press to their list. The lists themselves live above the
// gump framework; the rows know them through the two small bases below, which hold the fields a
// press changes and the redraw it asks for.
#include "gump/ChatControl.h"
#include "gump/HTMLBox.h"

#include <string>

// Row boxes in the read look, and in the unread look (the same, italic).
constexpr uint32_t kRowBoxReadFlags = 439;
constexpr uint32_t kRowBoxUnreadFlags = 4535;
constexpr int kRowHeight = 18;
// The window button a second press on a selected row asks for: open the message.
constexpr int kRowOpenCommand = 49;

// What a message row or a group row changes: a selection range of message indexes.
class MessageRowList : public ChatControl {
public:
    int selectionStart = -1;
    int selectionEnd = -1;
    virtual void Redraw() = 0;
    bool IsMessengerListBox() const override { return true; }
};

// What an address row changes: the chosen address.
class AddressRowList : public ChatControl {
public:
    int selectedIndex = -1;
    virtual void Redraw() = 0;
    bool IsMessengerListBox() const override { return true; }
};

// The row boxes draw their picture with colour key 0, then their children.
class RowBoxBase : public ChatControl {
public:
    void Draw(const Rect& clip) override;

protected:
    // A read-only box child in the read or unread look.
    HTMLBox* MakeCell(int userId, const std::u16string& text, bool plain);
    // Clears the row's picture at the current size.
    Bitmap16* ClearPicture();
};

// One message of the open group: From, Subject and Date cells.
class MessageRowBox : public RowBoxBase {
public:
    MessageRowBox(MessageRowList* list, int rowIndex, const std::u16string& from,
                  const std::u16string& subject, const std::u16string& date, bool plain);
    // The row at the rectangle, its cells from x1, x2 and x3 (row coordinates).
    void SetColumns(const Rect& rect, int x1, int x2, int x3);
    void HandleLButtonDown(int x, int y) override;

    int rowIndex = 0;
    HTMLBox* cells[3] = {};
    Rect rect;
    int columns[3] = {};
    bool selected = false;

private:
    MessageRowList* list;
};

// A group row ("2 Messages from Ann") or a header row.
class TextRowBox : public RowBoxBase {
public:
    TextRowBox(MessageRowList* list, int rowIndex, const std::u16string& text, bool plain);
    void SetRect(const Rect& rect);
    void HandleLButtonDown(int x, int y) override;

    int rowIndex = 0;
    HTMLBox* box = nullptr;
    Rect rect;
    // The open group's row: a press closes the group.
    bool headerRow = false;

private:
    MessageRowList* list;
};

// One address of the address book or picker.
class AddressRowBox : public RowBoxBase {
public:
    AddressRowBox(AddressRowList* list, int rowValue, const std::u16string& text);
    void SetRect(const Rect& rect);
    void HandleLButtonDown(int x, int y) override;

    int rowValue = 0;
    HTMLBox* box = nullptr;
    Rect rect;
    bool selected = false;

private:
    AddressRowList* list;
};

// Whether Shift is held without Ctrl or Alt (tests replace it through the HTML boxes' hook).
bool RowShiftHeld();
