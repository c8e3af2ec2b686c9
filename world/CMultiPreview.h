#pragma once
// The placement preview of a multi under the cursor. Created by the start-up and deleted after
// the main loop; showing and hiding the preview come with the multi code.

class CMultiPreview {
public:
    CMultiPreview();
    ~CMultiPreview();
    CMultiPreview(const CMultiPreview&) = delete;
    CMultiPreview& operator=(const CMultiPreview&) = delete;

    bool IsActive() const { return active; }

private:
    bool active = false;
};
