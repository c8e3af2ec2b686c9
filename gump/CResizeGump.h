#pragma once
// CResizeGump: the white outline that follows the mouse while the player resizes a window and
// hands the final size to that window. It covers the largest size allowed, draws only its four
// edges, takes the mouse capture and deletes itself on release. Widths are always even.
#include "gump/CGump.h"

#include <cstdint>

class CDumbGump;

class CResizeGump : public CGump {
public:
    static constexpr int kEdgeThickness = 2;

    CResizeGump(int x, int y, int initialWidth, int initialHeight, int minimumWidth, int minimumHeight,
                int maximumWidth, int maximumHeight, CGump* target, int userValue);
    ~CResizeGump() override;

    // The children's only.
    void PreDraw(const Rect& clip) override;
    void Draw(const Rect& clip) override;
    // Never hit.
    bool HitTest(int x, int y) override;
    // Releases the capture, resizes the target once and deletes the outline.
    void HandleLButtonUp(int x, int y) override;
    // Nothing (the cursor is not changed).
    void HandleMouseMove(int x, int y) override;
    // The outline follows the point, held to the limits.
    void HandleMouseDrag(int x, int y) override;
    bool IsDisposable() const override { return false; }

    // The outline that refers to this target, if any: the target is being destroyed.
    static void ForgetTarget(const CGump* target);

    int32_t curWidth = 0;
    int32_t curHeight = 0;
    int32_t prevWidth = 0;
    int32_t prevHeight = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    CGump* pTarget = nullptr;
    int32_t userValue = 0;

private:
    void DrawEdges();
    CDumbGump* edges[4] = {};
};
