#pragma once
// Tests: puts every global of the rendering layer back to its state before start-up (sizes,
// tables, hooks, the program's settings, back buffer, dirty list, span state, replaced art, display state and
// record sources).
void ResetRenderForTests();
