#pragma once
// The resize-button callbacks of the resizable windows: each opens the resize outline over the
// window with the window's current size and the limits of its family; the outline hands the new
// size to the window's Resize when the button comes up.
class CGump;
class CResizeGump;

// Skills, profile, journal and tips windows: the height only, from 220 pixels down to 20 pixels
// above the screen's bottom.
void SkillResizeCallback(CGump* window);
void TextResizeCallback(CGump* window);
// The bulletin message window: the height only, from 260 pixels.
void BulletinMessageResizeCallback(CGump* window);
// GM chat, messenger, party chat and chat windows: from 93 x 98 up to the screen's right and
// bottom edges.
void GMChatResizeCallback(CGump* window);
void MessengerResizeCallback(CGump* window);
void ChatResizeCallback(CGump* window);

// The outline the last callback opened (tests).
CResizeGump* LastResizeOutline();
