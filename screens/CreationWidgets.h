#pragma once
// The small widgets of the profession window: the notification interface they report through, a
// three-state art button, the horizontal sliders with their thumbs, the slider groups that hold a
// fixed total, the profession buttons, the skill list and the skill picker lines.
#include "gump/CGump.h"
#include "gump/CInputControlGump.h"
#include "gump/CScrollChoiceGump.h"

#include <vector>

struct ProfessionRecord;
class ProfessionGump;
class SliderGroup;

// One operation carrying an integer code; the base does nothing.
class NotifyTarget {
public:
    virtual ~NotifyTarget() = default;
    virtual void Notify(int code) { (void)code; }
};

class SimpleButton : public CGump {
public:
    SimpleButton(int normalArt, int hoverArt, int pressedArt, NotifyTarget* target, int code);
    // Every field zero, for subclasses that fill them.
    SimpleButton();

    // The current state's art straight at the button's screen position.
    void Draw(const Rect& clip) override;
    // Strictly inside: the edge rows and columns are no hit.
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void HandleRButtonDown(int, int) override {}
    void HandleRButtonUp(int, int) override {}
    bool IsColorKeyed() const override { return true; }
    void Render();
    int CurrentArt() const;

    int normalArt = 0;
    int hoverArt = 0;
    int pressedArt = 0;
    NotifyTarget* target = nullptr;
    int code = 0;
    int pressed = 0;
    int hover = 0;
};

class SliderGump;

class SliderThumbGump : public CGump {
public:
    explicit SliderThumbGump(SliderGump* slider);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Moves along the track within 0 .. the slider's width - 5; reports a changed x.
    void HandleMouseDrag(int x, int y) override;
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return false; }

    SliderGump* slider = nullptr;
    int dragging = 0;
    int grabX = 0;
};

class SliderGump : public CGump, public NotifyTarget {
public:
    // The thumb's travel that maps onto min .. max, whatever the track's width.
    static constexpr int kThumbTravel = 96;

    SliderGump();

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return false; }
    // Thumb moves arrive here with the thumb's new x.
    void Notify(int thumbX) override { OnThumbMoved(thumbX); }

    void RenderTrack();
    void OnThumbMoved(int thumbX);
    // The thumb's x from the value.
    void PlaceThumb();

    SliderThumbGump* thumb = nullptr;
    int code = 0;
    SliderGroup* group = nullptr;
    int min = 0;
    int max = 100;
    int value = 0;
};

// Keeps the values of a group's sliders at a fixed total: the moved slider stays as it is, the
// others give or take the difference within the shared limits.
class SliderGroup : public NotifyTarget {
public:
    SliderGroup(int total, NotifyTarget* target, int notifyCode);

    void Add(SliderGump* slider);
    // A slider of the group moved.
    void Notify(int sliderCode) override;
    int Sum() const;

    int total = 0;
    int fillTotal = 0;
    int notifyCode = 0;
    NotifyTarget* target = nullptr;
    int movedCode = 0;
    std::vector<SliderGump*> sliders;
};

// The balancing of one move on plain values (the moved one is index moved). The two halving
// passes and the deficit fill of the slider rules, then a last settling step that keeps the
// total and every limit whatever the values were before; the moved value changes only when no
// other arrangement can reach the total.
void BalanceSliderValues(std::vector<int>& values, size_t moved, int min, int max, int total);
void BalanceSliderGroup(SliderGroup& group, SliderGump* moved);

class ProfessionButton : public CGump {
public:
    // record null: the custom button.
    ProfessionButton(const ProfessionRecord* record, ProfessionGump* owner);

    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    bool IsColorKeyed() const override { return true; }
    bool IsDisposable() const override { return false; }
    void Render();

    const ProfessionRecord* record = nullptr;
    ProfessionGump* owner = nullptr;
    int pressed = 0;
};

class ProfessionList : public CScrollChoiceGump {
public:
    ProfessionList(CGump* owner, int backgroundArt, int width, int height);

    void Draw(const Rect& clip) override;
    // The row under the point hides the list and is reported.
    void ChooseAt(int x, int y) override { HandleChoose(x, y); }
    void HandleChoose(int x, int y);
    // The entry id of a row, -1 outside.
    int EntryIdOfRow(int row) const;

    NotifyTarget* target = nullptr;
    int code = 0;
    int chosenRow = -1;
    int asker = 0; // the picker line (1 to 3) that opened the list
};

class SkillPickerLine : public CSelectableLineGump {
public:
    SkillPickerLine(int x, int y, NotifyTarget* target, int code);

    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleKey(int) override {}
    int GetToolTipId(int, int) override { return -1; }

    NotifyTarget* target = nullptr;
    int code = 0;
};
