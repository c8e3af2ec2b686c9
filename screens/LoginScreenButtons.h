#pragma once
// The bottom row of the login screens (web pages, quit, credits and, on the account panel, log
// out) and the callbacks of its buttons.
class CGump;
class CButtonGump;

// Adds the row to the window; the log-out button only when the window is the account panel.
void AddLoginScreenButtons(CGump* window);
CButtonGump* AddAccountPageButton(CGump* window);
CButtonGump* AddHomePageButton(CGump* window);
CButtonGump* AddQuitButton(CGump* window);
CButtonGump* AddRegistrationPageButton(CGump* window);
CButtonGump* AddSupportPageButton(CGump* window);
CButtonGump* AddLogOutButton(CGump* window);
CButtonGump* AddCreditsButton(CGump* window);

void AccountPageCallback(CGump* unused);
void HomePageCallback(CGump* unused);
void RegistrationPageCallback(CGump* unused);
void SupportPageCallback(CGump* unused);
void QuitCallback(CGump* unused);
void CreditsCallback(CGump* unused);
void LogOutCallback(CGump* unused);

// Draws a login window: its frame with the transparent pixels left out, then its children; nothing
// while the window is hidden.
void LoginScreenDraw(CGump* window, const struct Rect& clip);
// A picture of gump art into a window picture at (x, y), its zero pixels left out.
void DrawGumpArtInto(int art, int x, int y, class Bitmap16& picture);
// An 8-bit text into a window picture with its top at y.
void DrawLabelInto(const char* text, int x, int y, int width, int height, int font, int hue,
                   class Bitmap16& picture);
