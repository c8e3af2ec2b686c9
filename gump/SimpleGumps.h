#pragma once
// Three small gumps that other code creates directly: CDumbGump, a picture that is drawn and
// never hit; CSignGump, a movable picture with a text written into it; and CWaitingGump, the
// message box with one button used for progress messages, errors and notices. Plus the routine
// that tiles a gump art along a row.
#include "gump/CGump.h"
#include "gump/CWaitingGump.h"

class CDumbGump : public CGump {
public:
    // The parent is not stored. Source pixels (width x height) are copied when given; a gump
    // art other than -1 is drawn in at 0, 0 with its zero pixels.
    CDumbGump(int x, int y, CGump* parent, int width, int height, int artId, const uint16_t* source,
              int gumpArtId);

    // The picture (or the static art in art mode) without children.
    void Draw(const Rect& clip) override;
    // Never found under the mouse.
    bool HitTest(int x, int y) override;
    bool IsDisposable() const override { return false; }

    int useArt = 0;
    int blend = 0;
    int artId = 0;
};

class CSignGump : public CGump {
public:
    // The title is not used; the text goes into the art's container item area.
    CSignGump(int x, int y, int signArt, const char* title, const char* text, CObj* owner);

    // The picture only, no children.
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    // Releases the capture and deletes the sign.
    void HandleRButtonUp(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    bool IsSignGump() const override { return true; }

    int dragging = 0;
};

// Repeats the art from (x, y) along the row while x is at most the clip's right edge; the last
// piece is clipped.
void DrawGumpArtRow(int x, int y, int gumpArtId, Bitmap16& destination, const Rect& clip);
