/*
 * Calls each rendering module's own reset in turn, then clears the pointers that tests may have
 * aimed at their own objects: the record sources and the span target.
 */
#include "render/RenderReset.h"

#include "app/Settings.h"
#include "render/BackBuffer.h"
#include "render/DirtyRects.h"
#include "render/FrameDamage.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/LightFiles.h"
#include "render/LightManager.h"
#include "render/RecordSource.h"
#include "render/RenderHooks.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "render/TransparencyCircle.h"

void ResetRenderForTests() {
    ResetSettingsForTests();
    GraphicManager::ResetForTests();
    HueManager::ResetForTests();
    ResetRenderHooks();
    BackBuffer::ResetForTests();
    ResetDirtyRects();
    ResetSpanState();
    ClearReplacedArt();
    ResetDisplayForTests();
    FrameDamage::ResetForTests();
    // Null sends the readers back to the data-file cache, so a source owned by a finished test is
    // no longer reached.
    SetArtRecordSource(nullptr);
    SetGumpArtRecordSource(nullptr);
    // Drops the pointer to a test's pixel buffer; with no pixels set, the rotated blitters write
    // nothing.
    SetSpanTarget(nullptr, 0, 0);
    thelightthingie::ResetForTests();
    ResetLightManagerForTests();
    ResetCircleTransForTests();
}
