#pragma once
// A small process-wide list whose pointer test destructors use on their member pointers before
// deleting what they point to (only while the list exists: see GetPointerList).
class CValidatedObject;

class CPointerList {
public:
    CPointerList() = default;
    ~CPointerList() { Clear(); }
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    void Add(const void* pointer);
    // Deletes every node.
    void Clear();
    int Count() const;

    // True when the pointer is neither null nor the freed-memory pattern.
    bool IsValid(const void* pointer) const;
    // For a checked object, it must also still be alive (looked up, never read), so a member
    // pointer to an object that is gone already is not deleted twice.
    bool IsValid(const CValidatedObject* object) const;

private:
    struct Node {
        const void* pointer;
        Node* next;
    };
    Node* head = nullptr;
};

// The process's list: created in the start-up order, deleted by its exit registration.
void CreatePointerList();
void DeletePointerList();
// Null before CreatePointerList and after DeletePointerList.
CPointerList* GetPointerList();
