#pragma once
// The world view. So far only the per-tick path-walk step and the hover reset exist; the view
// itself comes with the gump framework.

class CMapGump {
public:
    // Every 100 ms: one step of click-to-walk.
    static void UpdatePathWalk();
    // Drops the mouse-over highlight of a mobile (war-mode requests do this).
    static void DropHoverHighlight();
};
