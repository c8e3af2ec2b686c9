#pragma once
// The pages a book window keeps. A writable book keeps every page the server says it has (up to a
// thousand); most are never opened, so a page takes its memory only when it is first written and
// until then reads as an empty page. A long book costs the pages that are used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One page: its lines in use and the lines, each zero-terminated.
struct BookPage {
    static constexpr int kLines = 20;
    static constexpr int kLineBytes = 80;
    static constexpr int kMaxLineLength = kLineBytes - 1;
    uint16_t lineCount = 0;
    char lines[kLines][kLineBytes] = {};
    int modified = 0;
};

class BookPageStore {
public:
    // Reading through a const store: pages never written are the empty page.
    class ConstIterator {
    public:
        ConstIterator(const BookPageStore* store, size_t at) : store_(store), at_(at) {}
        const BookPage& operator*() const { return (*store_)[at_]; }
        ConstIterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const ConstIterator& other) const = default;

    private:
        const BookPageStore* store_;
        size_t at_;
    };

    // count empty pages in place of the ones held.
    void resize(size_t count) {
        pages_.clear();
        pages_.resize(count);
    }
    size_t size() const { return pages_.size(); }
    bool empty() const { return pages_.empty(); }
    // The page for writing, made empty on first use; its address stays while the store lives.
    BookPage& operator[](size_t i) {
        std::unique_ptr<BookPage>& page = pages_[i];
        if (!page) {
            page = std::make_unique<BookPage>();
        }
        return *page;
    }
    // The page for reading.
    const BookPage& operator[](size_t i) const { return pages_[i] ? *pages_[i] : Empty(); }
    // Whether the page has been written (made) at all.
    bool Made(size_t i) const { return pages_[i] != nullptr; }
    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, pages_.size()); }

    static const BookPage& Empty() {
        static const BookPage empty{};
        return empty;
    }

private:
    std::vector<std::unique_ptr<BookPage>> pages_;
};
