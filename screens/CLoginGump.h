#pragma once
// CLoginGump: the "Character Selection" window after the relay to a game server: five rows with
// the account's characters (filled from the top, each row remembering its slot), New and Delete,
// the Play arrow and the Back arrow. Play sends the play-character packet (after the character
// password dialog for a character that has one); Delete asks first and sends the delete packet.
#include "gump/CGump.h"

#include <array>

class CButtonGump;
class CSelectableLineGump;

class CLoginGump : public CGump {
public:
    static constexpr int kRows = 5;

    // Built empty; the selected row is the current character slot (row 0 for any other value).
    CLoginGump();
    ~CLoginGump() override;

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    // Redraws the rows (their hover looks), then the standard cursor.
    void HandleMouseMove(int x, int y) override;
    // The window holds the keyboard focus: Enter plays, Escape goes back to the main menu.
    void HandleKey(int code) override;
    void HandleEnter() override;
    void HandleEscape() override;
    void HandleChildSelected(CGump* child) override;
    // A double click: plays the row, or starts a new character on an empty one.
    void HandleChildActivated(CGump* child) override;
    bool IsGameViewRelative() const override { return true; }
    bool IsDisposable() const override { return false; }

    // Adds a character in the next free row (ignored for an empty name); the password is not used.
    void AddCharacter(const char* name, const char* password, int slot);
    // Removes the row of this slot; the later rows move up.
    void RemoveCharacter(int slot);
    // The text of a row ("" for an empty one).
    const char* RowName(int row) const;
    void SelectRow(int row);

    int count = 0;
    int selectedRow = 0;
    std::array<int, kRows> slotOfRow{};
    std::array<CSelectableLineGump*, kRows> rows{};
    CButtonGump* playButton = nullptr;
    CButtonGump* backButton = nullptr;
};

// The five slots of LoginFlow into a new list (not yet added); listed is the number of characters.
CLoginGump* MakeCharacterList(int& listed);

void PlayCharacterCallback(CGump* list);
void NewCharacterCallback(CGump* list);
void DeleteCharacterCallback(CGump* list);
// The Back arrow: a new account login on the login server, which answers with a new server list.
void CharacterListBackCallback(CGump* list);

// The live character list, or null.
CLoginGump* LiveCharacterList();
// Plays the character of a row with this character password (empty for none): the name and
// slot are saved as PlayerName and DefaultChar and the play-character packet goes out.
void PlayCharacterInRow(CLoginGump* list, int row, const char* characterPassword);

// Wires the road's character-list hooks to this window.
void InstallCharacterListHooks();
