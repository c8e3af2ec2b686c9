#pragma once
// The placement preview: the pieces of a multi (or of a server-given object list) shown as
// translucent ghosts under the mouse while the player chooses where to place it. The pieces
// exist only while a frame is drawn: Show makes them, Hide deletes them again.
#include <cstdint>
#include <string>
#include <vector>

struct PreviewComponent {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dz = 0;
    uint16_t graphic = 0;
    uint16_t extra = 0;
    uint32_t reserved = 0;
};

struct PreviewSet {
    std::string kind; // "multi" or "objlist"
    std::vector<PreviewComponent> pComponents;
    int32_t count = 0;
};

// One object of an object list: {graphic, extra, x, y, z} widened to 32 bits.
struct PreviewObjRecord {
    int32_t graphic = 0;
    int32_t extra = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class CMultiPreview {
public:
    CMultiPreview();
    ~CMultiPreview();
    CMultiPreview(const CMultiPreview&) = delete;
    CMultiPreview& operator=(const CMultiPreview&) = delete;

    bool LoadMulti(int multiNumber, int x0, int y0, int z0);
    void LoadObjList(int count, const PreviewObjRecord* records, int x0, int y0, int z0);
    void Show(int x, int y);
    void Hide();
    void Clear();

    bool IsActive() const { return active != 0; }
    void SetActive(bool on) { active = on ? 1 : 0; }
    const PreviewSet* Set() const { return pPreviewSet; }

private:
    int32_t active = 0;
    PreviewSet* pPreviewSet = nullptr;
};

// The preview made at start-up.
extern CMultiPreview* pMultiPreview;
