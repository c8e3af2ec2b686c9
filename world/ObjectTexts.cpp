// Item names with their articles and plurals, the flesh and blood graphics, and the overhead
// texts (barks) of an object.
#include "world/CObj.h"
#include "world/ObjectBehaviour.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <cstring>
#include <vector>

namespace {

// Both ends are inclusive; a single graphic is written with equal ends, such as {3616, 3616}.
struct GraphicRange {
    int first;
    int last;
};

constexpr GraphicRange kFlesh[] = {{6941, 6942}, {7389, 7408}, {7583, 7588}, {7597, 7602}};
constexpr GraphicRange kBlood[] = {{3616, 3616}, {3618, 3619}, {4379, 4385}, {4622, 4630},
                                   {4650, 4656}, {4677, 4685}, {4702, 4705}, {4719, 4722},
                                   {4728, 4731}, {7367, 7388}, {7409, 7442}, {7570, 7582}};

template <size_t N> bool InRanges(const GraphicRange (&ranges)[N], int graphic) {
    for (const GraphicRange& r : ranges) {
        if (graphic >= r.first && graphic <= r.last) {
            return true;
        }
    }
    return false;
}

// The chain of an object's texts, newest first.
std::vector<CBarkGump*> BarkChain(CBarkGump* head) {
    // The pointers are copied out first, so callers can delete texts while going through the
    // result without following links of a deleted one.
    std::vector<CBarkGump*> chain;
    const auto& next = GetWorldHooks().NextBark;
    // The cap of 10000 ends a chain that loops. Without a NextBark hook the result holds just the
    // head.
    for (CBarkGump* b = head; b && chain.size() < 10000; b = next ? next(b) : nullptr) {
        chain.push_back(b);
    }
    return chain;
}

// With no hook installed, every text counts as unpinned and may be removed.
bool IsPinned(CBarkGump* b) {
    return GetWorldHooks().IsBarkPinned && GetWorldHooks().IsBarkPinned(b);
}

void DeleteBark(CBarkGump* b, bool deletingAll) {
    if (GetWorldHooks().DeleteBark) {
        GetWorldHooks().DeleteBark(b, deletingAll);
    }
}

} // namespace

std::string GetItemName(int graphic, bool plural) {
    const ItemTileData& item = TileData::Item(graphic);
    std::string out;
    if (!plural) {
        // Plural names get no article. The full mask is a case of its own and gives "the"; no
        // article bit gives nothing.
        switch (item.flags & TileFlags::ArticleMask) {
        case TileFlags::ArticleA:
            out = "a ";
            break;
        case TileFlags::ArticleAn:
            out = "an ";
            break;
        case TileFlags::ArticleMask:
            out = "the ";
            break;
        default:
            break;
        }
    }
    // The length is capped at 20 because a name that fills its field need not end in a zero byte.
    const std::string name(item.name, strnlen(item.name, 20));
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            out += name[i];
            continue;
        }
        // A %plural/singular% section; one left open runs to the end of the name.
        size_t end = name.find('%', i + 1);
        if (end == std::string::npos) {
            end = name.size();
        }
        // With "loa%ves/f%" the section is "ves/f": the plural takes the part before the slash and
        // gives "loaves", the singular takes the rest and gives "loaf". Without a slash, as in
        // "arrow%s%", the section is plural only.
        const std::string section = name.substr(i + 1, end - i - 1);
        const size_t slash = section.find('/');
        if (plural) {
            out += section.substr(0, slash);
        } else if (slash != std::string::npos) {
            out += section.substr(slash + 1);
        }
        // Stops on the closing percent sign, which the loop's own increment then skips.
        i = end;
    }
    return out;
}

bool IsFleshGraphic(int graphic) {
    return InRanges(kFlesh, graphic);
}

bool IsBloodGraphic(int graphic) {
    return InRanges(kBlood, graphic);
}

std::string CObj::GetName() const {
    const int g = graphic + graphicInc;
    // The amount makes a plural only for stackable tiles; others keep the singular whatever their
    // amount.
    return GetItemName(g, (TileData::Item(g).flags & TileFlags::Stackable) && amount > 1);
}

bool CObj::IsFlesh() const {
    return IsFleshGraphic(graphic + graphicInc);
}

bool CObj::IsBlood() const {
    return IsBloodGraphic(graphic + graphicInc);
}

CBarkGump* CObj::AddBark(const char* text, int barkHue, int font, CGump* parentGump, bool pinned) {
    // Makes room first, leaving at most two texts unless pinned ones prevent it, so the new one is
    // normally the third.
    RemoveOldBarks();
    const auto& create = GetWorldHooks().CreateBark;
    return create ? create(this, text, barkHue, font, parentGump, pinned) : nullptr;
}

CBarkGump* CObj::AddBarkReplacing(const char* text, int barkHue, int font, CGump* parentGump) {
    // Pinned texts survive this, and the new text is itself created unpinned.
    RemoveBarks();
    const auto& create = GetWorldHooks().CreateBark;
    return create ? create(this, text, barkHue, font, parentGump, false) : nullptr;
}

void CObj::RemoveOldBarks() {
    std::vector<CBarkGump*> chain = BarkChain(pBarks);
    size_t count = chain.size();
    // Counts pinned texts but never deletes them. With four texts of which the oldest is pinned,
    // the next two oldest go, leaving the newest and the pinned one.
    while (count >= 3) {
        // The oldest text that is not pinned (the chain runs newest first).
        auto oldest = chain.rend();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (*it && !IsPinned(*it)) {
                oldest = it;
                break;
            }
        }
        // Only pinned texts are left; without this exit the loop would never end.
        if (oldest == chain.rend()) {
            return;
        }
        CBarkGump* doomed = *oldest;
        *oldest = nullptr;
        DeleteBark(doomed, false);
        --count;
    }
}

void CObj::RemoveBarks() {
    for (CBarkGump* b : BarkChain(pBarks)) {
        if (!IsPinned(b)) {
            DeleteBark(b, false);
        }
    }
}

void CObj::DeleteAllBarks() {
    if (!pBarks) {
        return;
    }
    // Unlike RemoveBarks this takes pinned texts too, and the flag tells the hook that the whole
    // chain is going.
    for (CBarkGump* b : BarkChain(pBarks)) {
        DeleteBark(b, true);
    }
    pBarks = nullptr;
}
