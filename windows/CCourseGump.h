#pragma once
// CCourseGump: the chart of a map item. It shows a rectangle of the world (gump art 5021: a
// density picture of the land from mrizedop.rle on a parchment frame; any larger art: that
// picture) with the item's numbered course of pins. While the server allows editing, the player
// adds pins with a click (on a line: inserted there), drags them to move them, drags them off the
// window to remove them and clears the course with the clear button; every edit goes to the
// server. The pins themselves are the map item's.
#include "gump/CGump.h"
#include "net/Packet.h"
#include "render/Bitmap16.h"

#include <cstdint>
#include <functional>
#include <string>

class CMapObj;
class CButtonGump;

class CCourseGump : public CGump {
public:
    static constexpr int kDensityArt = 5021;
    static constexpr int kMaxPins = 50;
    // The chart's map area starts here inside the window.
    static constexpr int kMapX = 24;
    static constexpr int kMapY = 31;

    CCourseGump(int x, int y, int gumpArtId, CMapObj* mapObj, int x1, int y1, int x2, int y2, int mapWidth,
                int mapHeight);

    // --- virtual operations, in table order ---
    // 0: gives editing back to the server when it was allowed, and the map item forgets the window.
    ~CCourseGump() override;
    void Draw(const Rect& clip) override;
    bool HitTest(int x, int y) override;
    void HandleLButtonDown(int x, int y) override;
    void HandleLButtonUp(int x, int y) override;
    void HandleRButtonUp(int x, int y) override;
    // 9: the insert marker follows the nearest line within reach.
    void HandleMouseMove(int x, int y) override;
    void HandleMouseDrag(int x, int y) override;
    void HandleMouseTick() override;
    bool IsCourseGump() const override { return true; }

    // Draws frame 0 again: the chart, the course, the pins, the marker and the corner art.
    void RenderMap();
    // The server's answer to an edit request: the toggle and the clear button follow it.
    void SetEditing(bool allowed);

    // The segment (0-based index of its first pin) whose line passes within reach of (x, y), or -1;
    // withBox also asks for the point to lie in the segment's box widened by 9 pixels.
    int SegmentNear(int x, int y, bool withBox) const;

    CMapObj* MapObject() const { return chart; }
    int Editing() const { return editing; }
    bool MarkerShown() const { return markerShown; }
    int MarkerX() const { return markerX; }
    int MarkerY() const { return markerY; }
    CButtonGump* ClearButton() const { return pClear; }
    CButtonGump* EditToggle() const { return pToggle; }

    // The pin under a window point (the last in list order), -1 for none.
    int PinAtPoint(int x, int y) const;
    // Adds a pin at a window point (the single click's work).
    void AddPinAt(int x, int y);
    // Sends a 0x56 edit for this chart.
    void SendPlot(int command, int index, int x, int y);

private:
    void DrawChart(Bitmap16& frame);
    void DrawPins(Bitmap16& frame);
    void DrawPinArt(Bitmap16& frame, int x, int y, int number);
    void BeginPinDrag();
    void DrawRubberBands(int x, int y);
    void EraseRubberBands();

    CMapObj* chart;
    int worldX1, worldY1, worldX2, worldY2;
    int mapWidth, mapHeight;
    int artId;
    Bitmap16 backup;
    CButtonGump* pClear = nullptr;
    CButtonGump* pToggle = nullptr;
    int editing = 0;
    // Mouse.
    int pressed = 0;
    int pressX = 0;
    int pressY = 0;
    int clickState = 0;
    uint32_t clickTick = 0;
    int draggingPin = 0;
    int movingWindow = 0;
    // The pin drag.
    int grabbed = -1;   // the grabbed pin's 0-based index
    int dragIndex = -1; // where it was when the drag began
    int hiddenSegment = -1;
    bool segmentHidden = false;
    struct Neighbour {
        int x, y, number;
    };
    Neighbour neighbours[2] = {};
    int neighbourCount = 0;
    bool bandsDrawn = false;
    int bandX = 0;
    int bandY = 0;
    // The insert marker.
    bool markerShown = false;
    int markerX = 0;
    int markerY = 0;
};

// Where the chart's edits and system lines go: the client socket and the text manager unless a
// test sets them.
struct CourseGumpHooks {
    std::function<void(ConstPacketSpan packet)> send;
};
CourseGumpHooks& GetCourseGumpHooks();
void ResetCourseGumpHooks();

// The window a 0x90 packet opens (at 0, 0, at the top level); null when the object is no map
// item or the art is below 5021.
CCourseGump* OpenCourseMap(CObj* mapItem, int gumpArtId, int x1, int y1, int x2, int y2, int mapWidth,
                           int mapHeight);
