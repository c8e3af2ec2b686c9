#pragma once
// The colour texts of the settings files: "#RRGGBB", a decimal 0xRRGGBB value, or a negative hue
// number ("-5") that is passed through.

// A 15-bit 5:5:5 colour, or the negative number itself.
int ParseColor(const char* text);

// Decimal text read like atoi: leading white space, an optional sign, digits; 0 when there are
// none. Values beyond the int range are clamped instead of overflowing.
int ConfigAtoi(const char* text);
