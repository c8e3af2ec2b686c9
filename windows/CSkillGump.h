#pragma once
// CSkillGump: the player's skills listed under the player's own groups (SkillGroups.h). A group
// is a header line that opens and closes; a skill line shows the name, the value with one
// decimal, a lock button and, for a usable skill, a use button. Skills are dragged between
// groups; groups are added, selected, renamed (click a selected header) and deleted (the Delete
// key); "Show Real" switches between modified and base values; the total of the base values
// stands at the bottom. The window scrolls, resizes and minimises. One window for the player.
//
// SkillStateButton: a skill's lock button, whose art follows the skill's lock state; a click
// steps the state 0 -> 1 -> 2 -> 0 and sends the skill-lock request.
#include "gump/CGump.h"

#include <cstdint>
#include <vector>

class CInputControlGump;
class CThumbGump;
class CToggleControlGump;

class SkillStateButton : public CGump {
public:
    // Writes the state into the skill's lock entry and takes the size of the state's art.
    SkillStateButton(int x, int y, int skill, uint8_t state);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    // The next lock state, and the request to the server.
    void HandleLButtonUp(int x, int y) override;
    bool IsSkillStateButton() const override { return true; }

    // The art of the skill's current lock state.
    int StateArt() const;

    int skill = 0;
};

class CSkillGump : public CGump {
public:
    static constexpr int kLineHeight = 17;
    // The lines the list can hold: every group header and every skill.
    struct Line {
        bool header = true;
        int group = 0;
        int skill = -1; // a skill line's skill number
    };

    CSkillGump(int x, int y);
    // Commits a pending rename and saves the groups; clears the window pointer.
    ~CSkillGump() override;

    void Draw(const Rect& clip) override;
    // A non-zero pixel of the current frame, or a child.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    void HandleScroll(int position, int range, CGump* source) override;
    // The width rounded up to a multiple of 8; children of the right and lower halves follow.
    void Resize(int newWidth, int newHeight, int flag) override;
    // Delete removes the selected group.
    void HandleKey(int code) override;
    // The "Show Real" box.
    void HandleChildChanged(CGump* child) override;
    void HandleEnter() override;
    bool IsDropTarget() const override { return true; }
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return true; }
    bool IsSkillGump() const override { return true; }

    // Redraws frame 0 and remakes the line buttons.
    void RefreshList();
    // Every line of the list as it stands (open groups show their skills in name order; a skill
    // being dragged shows in its drop group).
    std::vector<Line> Lines() const;
    // The index of the top line in Lines().
    int TopIndex() const;
    void ScrollUp();
    void ScrollDown();
    void NewGroup();
    void CommitGroupRename();
    void StartRename(int group, int headerTop);
    // The line under a window point: its index in Lines(), or -1.
    int HitTestList(int x, int y) const;
    void SingleClick(int x, int y);

    bool open[12] = {};
    Line top;
    int selectedGroup = -1;
    CInputControlGump* renameField = nullptr;
    int renameGroup = -1;
    // The press state.
    int buttonHeld = 0;
    int pressX = 0;
    int pressY = 0;
    int pressLine = -1; // index in Lines() at the press
    Line pressed;
    int clickState = 0;
    uint32_t firstClickTick = 0;
    int dragging = 0;
    int draggedSkill = -1;
    int dropGroup = -2;
    int mouseX = 0;
    int mouseY = 0;
    bool showReal = false;
    CToggleControlGump* showRealBox = nullptr;
    CThumbGump* thumb = nullptr;
    int listBottom = 0;

private:
    void StartDragging();
    void SetThumb();
    void DeleteLineButtons();
    void AddLineButtons(const std::vector<Line>& lines, const std::vector<int>& tops);
};

// The player's skills window, or null.
extern CSkillGump* pSkillGump;
// The next full skill list opens (or raises) the skills window.
void SetSkillGumpRequested(bool requested);
bool IsSkillGumpRequested();
// Asks the server for the skill list with the request flag set, so that the window opens.
void RequestSkillsWindow();
// The skill the macro executor repeats: the last one used from the window (-1 none).
extern int LastUsedSkill;
// The use button's and the window's callbacks.
void UseSkillCallback(CGump* button);
void SkillListScrollUpCallback(CGump* window);
void SkillListScrollDownCallback(CGump* window);
void NewSkillGroupCallback(CGump* window);
// Closes the window and clears the request (tests).
void ResetSkillsWindowForTests();
