#include "gump/CInputWindow.h"

CInputWindow* pInputWindow = nullptr;
ServerPrompt serverPrompt;

CInputWindow::CInputWindow() = default;
CInputWindow::~CInputWindow() = default;

bool CInputWindow::HandleKeyDown(int, unsigned) {
    return false;
}

void CInputWindow::HandleChar(int code) {
    if (code >= 32 && code <= 255) {
        line.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    }
}

void CInputWindow::SendPromptReply(int, const std::string&) {
    serverPrompt.pending = false;
    line.clear();
    ++repliesSent;
}

void CInputWindow::SendRequest() {}

void CInputWindow::SetFocus() {}
