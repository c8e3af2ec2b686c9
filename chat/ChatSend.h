#pragma once
// What the chat sends on the game connection: nothing while there is no connection object.
#include <string>

// The chat open request with the chat name (empty: "open my chat").
void SendChatOpen(const std::u16string& name);
// A chat command: its letter and arguments.
void SendChatCommand(const std::u16string& command);

// Raises the chat window when there is one, else asks the server to open the chat.
void RequestChatOpen();
