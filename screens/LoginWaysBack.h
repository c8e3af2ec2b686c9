#pragma once
// The ways back from the login road to a fresh main menu: Escape on the account panel and on the
// character list, the log-out button, the lost connection, and the closing of the login windows
// when the world is entered. The full reset itself is ResetToMainMenu (LoginFlow.h).
#include <cstdint>
#include <functional>

class CGump;

// How long the disconnect notice may take to leave before the socket is closed anyway.
inline constexpr uint32_t kDisconnectFlushMs = 2000;

// What the ways back need of screens and services that later parts of the program provide. An
// unset hook is skipped with a log line saying what was not done.
struct WaysBackHooks {
    std::function<void()> playIntroMovie;    // the log-out plays it again (blocking)
    std::function<void()> clearParty;        // the full reset empties the party
    std::function<void()> clearMessageStore; // the full reset frees the stored messages and addresses
    std::function<void()> clearPlayerFields; // the full reset forgets the player's serial fields
};
WaysBackHooks& GetWaysBackHooks();

// Queues the disconnect notice (0x01) on an open connection and sends it, waiting at most
// kDisconnectFlushMs; the connection is then closed. Nothing happens without an open connection.
void SendDisconnectNotice();

// Escape on the account panel: the panel and the connection go, a new main menu opens with the
// stored account name.
void CancelToMainMenuCallback(CGump* panel);
// Escape on the character list: the list goes with a disconnect notice; a new main menu opens.
void BackToMainMenuCallback(CGump* list);
// The log-out button: the disconnect notice, a fresh connection object, the intro again, then a
// new main menu.
void LogOutToMainMenu();
// The quit question of the world ("Quit", nine blanks, "Korvane?"), asked by the paperdoll's
// quit button: the desktop is saved, then the question opens; yes is QuitConfirmedCallback, no
// closes the question and play goes on.
inline constexpr const char* kQuitQuestionText = "Quit         Korvane?";
void QuitQuestionCallback(CGump* unused = nullptr);
// Yes to the quit question: the full reset to a fresh main menu.
void QuitConfirmedCallback(CGump* question);
// Yes to the quit question the Quit macro asks: the desktop is saved, the world and the game
// windows go, and the program ends with status 0.
void SaveAndQuitCallback(CGump* question);
// The full reset's parts that belong to later screens (party, message store, player fields).
void RunFullResetHooks();

// Login confirmed (0x1B): the waiting window, the character list and the creation windows go.
void CloseLoginScreens();
// Entering the world: every window of the login road goes, the main menu included.
void CloseLoginRoad();

// Wires the lost-connection message and the log-out into the road.
void InstallWaysBackHooks();
// Tests: no hooks.
void ResetWaysBackHooksForTests();
