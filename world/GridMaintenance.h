#pragma once
// Keeping the drawn world in step with changed art and tile data, and the hooks the shell
// installs for the world's drawing.
// Dirties every listed land cell whose map land number (low 15 bits) is the graphic.
void InvalidateLandGraphic(int graphic);
// Lists again every listed object (not a mobile) whose graphic + increment is the graphic.
void ReAddGraphic(int graphic);
// The animation-list hooks and the purge's party test.
void InstallWorldDrawingHooks();
