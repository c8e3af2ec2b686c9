#pragma once
// The world's object classes: map statics and multi pieces (CObj), preview pieces, items known
// by a server serial (CDynamicObj), charts, containers, corpses, mobiles and the player
// (world/CPlayerMobile.h). Land cells are in world/LandTiles.h, the pools in world/ObjectPools.h,
// what the objects do in the world in the ObjectPlacement, ObjectTexts and MobileActions files.
//
// Links between objects are plain pointers cleared to null when the other end goes; whether an
// object still exists is asked of the live-object registry, never of its memory.
#include <cstdint>
#include <string>

#include "render/CDrawItem.h"
#include "render/RecordSource.h"

class CBarkGump;
class CGump;
class CContainerObj;
class CMobile;
class CSequence;
struct MultiComponents;

// Graphic ranges and numbers the object classes test.
constexpr uint16_t kGraphicMask = 0x3FFF;
constexpr uint16_t kMultiGraphicBase = 0x4000;
constexpr uint16_t kCorpseGraphic = 8198;
constexpr uint16_t kSpellbookGraphic = 3834;
constexpr uint16_t kSpellbookGraphic2 = 3643;
constexpr uint16_t kAmountArtGraphic1 = 654;
constexpr uint16_t kAmountArtGraphic2 = 3821;
constexpr uint32_t kItemSerialBit = 0x40000000;
constexpr uint32_t kDyingSerialBit = 0x80000000;
constexpr uint32_t kArtItemBase = 0x4000;
constexpr int kMaxMovableWeight = 90;
constexpr int kLayerCount = 30;

// Server status-flag bits.
constexpr uint8_t kStatusMovable = 0x20;
constexpr uint8_t kStatusWarMode = 0x40;
constexpr uint8_t kStatusHidden = 0x80;

class CObj : public CDrawItem {
public:
    CObj();
    ~CObj() override;

    // CDrawItem slots.
    void Release() override;
    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    void AddToDrawList() override;
    bool IsObject() const override { return true; }
    bool RectStaysWhileListed() const override { return true; }
    uint32_t GetTileFlags() const override;
    int GetStandZ() const override;
    bool IsHidden() const override;
    void RemoveFromWorld() override;
    // Drawing (world/ObjectDrawing.cpp): the object key, the art pixel test, the faint draw of
    // a front-hiding object.
    int ComputeDrawKey() const override;
    bool HitTest(int px, int py) const override;
    void DrawHidden(const Rect& clip) override;

    // Object slots, in order.
    virtual bool IsCorpse() const { return false; }
    virtual bool IsEquipped() const { return false; }
    virtual bool IsMovable() const { return false; }
    virtual bool IsMapItem() const { return false; }
    virtual bool IsSpellbook() const { return false; }
    bool IsMultiComponent() const { return (multiBits & 1) != 0; }
    void SetMultiComponent() { multiBits |= 1; }
    virtual int GetHeight() const;
    virtual int GetTileValue() const;
    // The art id this object is drawn with (an item art id is 0x4000 + graphic), -1 for none.
    virtual int GetArtId() const;
    // The art record of GetArtId (null data when there is none).
    DataRecord GetArt() const;
    bool IsPile() const;
    bool HasAmountArt() const { return graphic == kAmountArtGraphic1 || graphic == kAmountArtGraphic2; }

    // Placement (ObjectPlacement.cpp).
    void AddToWorld(int x, int y, int z);
    void AddToContainer(CContainerObj* container, int x, int y, int z);
    void Equip(CMobile* mobile, int layer);
    bool IsInside(const CContainerObj* container) const;
    void DeleteContents();
    bool InRange(int range) const;
    bool IsReachable() const;
    // Light source: tile flag 0x800000 or one of the lit graphic ranges.
    bool IsLightSource() const;

    // Names and texts (ObjectTexts.cpp).
    std::string GetName() const;
    bool IsFlesh() const;
    bool IsBlood() const;
    CBarkGump* AddBark(const char* text, int hue, int font, CGump* parentGump, bool pinned);
    CBarkGump* AddBarkReplacing(const char* text, int hue, int font, CGump* parentGump);
    void RemoveOldBarks();
    void RemoveBarks();
    // Deletes every text of the object (when it goes).
    void DeleteAllBarks();

    virtual void SetStatusFlags(uint8_t flags);

    bool IsInWorld() const { return notInWorld == 0; }
    // Sets the graphic, and the amount and hue a static takes from its tile data.
    void SetStaticGraphic(uint16_t newGraphic);

    uint16_t graphic = 0;
    int8_t graphicInc = 0;
    uint16_t amount = 0;
    uint16_t hue = 0;
    CObj* worldNext = nullptr;
    CObj* worldPrev = nullptr;
    CObj* lightNext = nullptr;
    CObj* lightPrev = nullptr;
    CObj* animDataNext = nullptr;
    CObj* animDataPrev = nullptr;
    CObj* foliageNext = nullptr;
    CObj* foliagePrev = nullptr;
    CObj* multiNext = nullptr;
    CObj* multiPrev = nullptr;
    CBarkGump* pBarks = nullptr;
    uint8_t notInWorld = 1;
    uint8_t inLightList = 0;
    uint8_t direction = 0;
    uint8_t present = 1;
    int32_t foliageCovers = 0;
    uint8_t multiBits = 0;

protected:
    // The list work of RemoveFromWorld shared by every class.
    void UnlinkSideLists();
    bool fromStaticPool = false;
    friend class ObjectPools;
};

// A translucent piece of a placement preview, standing on the top surface of its cell.
class CPreviewObj : public CObj {
public:
    CPreviewObj(uint16_t graphic, int x, int y);
    ~CPreviewObj() override;
    void Release() override { delete this; }
    // Drawn translucent, whatever its tile data says (world/ObjectDrawing.cpp).
    void Draw(const Rect& clip) override;

    CPreviewObj* previewNext = nullptr;
    CPreviewObj* previewPrev = nullptr;
};

class CDynamicObj : public CObj {
public:
    CDynamicObj();
    CDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicInc);
    ~CDynamicObj() override;

    void Release() override;
    bool IsDynamic() const override { return true; }
    bool IsHidden() const override;
    void RemoveFromWorld() override;
    bool IsEquipped() const override;
    bool IsMovable() const override;

    // The screen point texts and bars hang from: the centre of the screen rect.
    virtual void GetAnchorPoint(int& outX, int& outY) const;

    // The outermost holder (the object itself when it lies on the ground).
    const CObj* OutermostHolder() const;
    // Resets the dynamic fields as a new object of the pool.
    void ResetDynamic(uint32_t serial, uint16_t graphic, int8_t graphicInc);

    uint32_t serial = 0;
    CObj* pContainer = nullptr;
    CDynamicObj* dynNext = nullptr;
    CDynamicObj* dynPrev = nullptr;
    CGump* pGump = nullptr;
    CGump* pGump2 = nullptr;
    CObj* pAttached = nullptr;
    MultiComponents* pMultiComps = nullptr;
    uint8_t statusFlags = 0;
    uint8_t layer = 0;
    int32_t personalLight = 0;
    void* pExtra = nullptr; // from MemoryManager::GetMem, freed with the object
    // Windows that show this item and clear these pointers when they close: the amount picker
    // of a pile, a bulletin message's line and message windows, a book's window.
    CGump* amountPicker = nullptr;
    CGump* pLineGump = nullptr;
    CGump* pMessageGump = nullptr;
    CGump* pBookGump = nullptr;
    // A vendor's sale item: its unit price and name (set by the sale-list packet).
    uint32_t salePrice = 0;
    std::string saleName;

protected:
    // The release work of a dynamic object before it goes back to its pool or is deleted.
    void ReleaseDynamicParts();
    bool fromDynamicPool = false;
    bool dynamicReleased = false;
    friend class ObjectPools;
};

struct ChartPin {
    int16_t x = 0;
    int16_t y = 0;
    ChartPin* next = nullptr;
};

// Pin operations of a chart.
enum class PinOperation { Append = 1, Insert = 2, Move = 3, Remove = 4, RemoveAll = 5 };

class CMapObj : public CDynamicObj {
public:
    CMapObj(uint32_t serial, uint16_t graphic, int8_t graphicInc);
    ~CMapObj() override;
    void Release() override { delete this; }
    bool IsMapItem() const override { return true; }

    // Returns the new pin count; for Move, the index of the moved pin (-1 when none moved). An
    // index that names no pin changes nothing.
    int EditPins(int operation, int index, int x, int y);
    const ChartPin* PinAt(int index) const;

    ChartPin* pPins = nullptr;
    int32_t pinCount = 0;
    CObj* pAttachment = nullptr;
    CGump* pCourseGump = nullptr; // the open course window, cleared by it when it closes
};

class CBigMobComponent;

class CContainerObj : public CDynamicObj {
public:
    CContainerObj();
    CContainerObj(uint32_t serial, uint16_t graphic, int8_t graphicInc);
    ~CContainerObj() override;
    void Release() override { delete this; }
    bool IsContainer() const override { return true; }
    int CellOffset() const override { return cellOffset; }
    bool IsSpellbook() const override {
        return graphic == kSpellbookGraphic || graphic == kSpellbookGraphic2;
    }

    CObj* pContents = nullptr;
    CGump* pContainerGump = nullptr;
    CDrawItem* bigMobComponents = nullptr;
    int32_t anchorY = 0; // the feet line of a tall figure (world pixel Y), set with the rect
    int32_t cellOffset = 0;
};

class CCorpse : public CContainerObj {
public:
    CCorpse(uint32_t serial, uint16_t graphic);
    bool IsCorpse() const override { return true; }
    uint32_t GetTileFlags() const override { return 0; }
    int GetHeight() const override { return 6; }
    // Drawing (world/MobileDrawing.cpp).
    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    int ComputeDrawKey() const override { return z + 1; }
    bool HitTest(int px, int py) const override;

    uint32_t layerSerials[26] = {};
};

struct StepRecord {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t body = 0;
    uint8_t direction = 0; // bit 7: run
    uint8_t statusFlags = 0;
};

class CMobile : public CContainerObj {
public:
    CMobile();
    CMobile(uint32_t serial, uint16_t body, int8_t graphicInc);
    ~CMobile() override;

    bool IsMobile() const override { return true; }
    bool RectStaysWhileListed() const override { return false; } // its rect follows its frame
    uint32_t GetTileFlags() const override { return 0; }
    // Drawing (world/MobileDrawing.cpp).
    void Draw(const Rect& clip) override;
    void ComputeScreenRect() override;
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    int ComputeDrawKey() const override;
    bool HitTest(int px, int py) const override;
    bool IsHidden() const override;
    // Dirties the light areas of the worn light sources.
    void InvalidateLights();
    bool IsMovable() const override { return false; }
    int GetHeight() const override { return 15; }
    int GetTileValue() const override { return 1; }
    // A few bodies are drawn as figurines; -1 for every other.
    int GetArtId() const override;
    void GetAnchorPoint(int& outX, int& outY) const override;
    virtual int GetAnimAction() const { return animRunning ? animFrame : -1; }
    virtual int GetDrawZ() const { return drawZ; }
    virtual bool IsGhost() const { return graphic == 402 || graphic == 403; }
    virtual void PlayStepSound();
    virtual void SetNotoriety(int value);
    virtual bool MayHarmSafely() const;
    virtual bool MayHelpSafely() const;

    void SetStatusFlags(uint8_t flags) override;

    // Mobile actions (MobileActions.cpp).
    int GetNotoriety() const;
    void SetPersonalLight(int level);
    void StartAnimation(int action, int frameCount, int delay, int repeatCount, bool reverse, bool repeat);
    void StopAnimation();
    int MovesPerTile();
    void PlayDeath(uint32_t corpseSerial, int fallFlag);
    // The walking action and frame (or the running action animation's).
    void ChooseAnimation(int& action, int& frame) const;
    bool IsDying() const { return dying; }

    CMobile* mobileNext = nullptr;
    CMobile* mobilePrev = nullptr;
    CObj* layers[kLayerCount] = {};
    int32_t framesToNextTile = 0;
    int32_t walkFrame = 0;
    int32_t running = 0;
    int32_t standing = 1;
    uint32_t lastActionTime = 0;
    int32_t warMode = 0;
    StepRecord steps[4];
    int16_t prevX = 0;
    int16_t prevY = 0;
    int16_t prevZ = 0;
    int32_t stepCount = 0;
    int32_t drawOffsetX = 0;
    int32_t drawOffsetY = 0;
    int32_t drawZ = 0;
    int32_t hasMount = 0;
    int32_t falling = 0;
    int32_t fallHeight = 0;
    uint8_t hasHandItem = 0;
    int32_t animRunning = 0;
    int16_t animFrame = 0;
    int16_t animFrameCount = 0;
    int16_t animAction = 0;
    int16_t animElapsed = 0;
    int16_t animDelay = 0;
    int16_t animReverse = 0;
    int16_t animRepeat = 0;
    int16_t animRepeatCount = 0;
    int16_t animCycle = 0;
    int32_t marked = 0;
    // The effects drawn with the mobile (the first of their chain), and the effect sequence whose
    // record started the running animation.
    CGump* pEffects = nullptr;
    CSequence* pAnimSequence = nullptr;
    int32_t onAnimList = -1;
    CGump* pTradeGump = nullptr;
    int32_t notoriety = 0;

protected:
    // Set first thing in the destructor: the mobile takes part in no list any more.
    bool dying = false;
};

// The class choice for a server serial and graphic (graphic as sent, before masking).
enum class ObjectClass { Multi, Mobile, Corpse, Chart, Container, Dynamic };
ObjectClass ChooseObjectClass(uint32_t serial, uint16_t graphic);
// Makes the object of the chosen class; a multi becomes a dynamic object of graphic 1 and its
// multi number is given back in multiNumber (-1 otherwise).
CDynamicObj* CreateObjectForSerial(uint32_t serial, uint16_t graphic, int8_t graphicInc, int* multiNumber);

// Pool entries (world/ObjectPools.cpp).
CObj* NewStaticObj(uint16_t graphic);
CDynamicObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicInc);

void AddMultiComp(CObj* obj);
void RemoveMultiComp(CObj* obj);

// The attack-warning wording flag: set at start, cleared by a notoriety test that reads a
// value of 100 or more.
extern bool attackWarningWording;
