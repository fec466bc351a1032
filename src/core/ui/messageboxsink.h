#pragma once

#include "core/messages.h"

// The narrowest message box: room for its caption in the window manager's
// title bar beside the title-bar buttons.
constexpr int kMessageBoxMinimumWidth = 280;

// Shows the program's messages in message boxes owned by the active window,
// never narrower than kMessageBoxMinimumWidth.
class MessageBoxSink : public MessageSink
{
public:
    MsgResult show(const MessageRequest &request) override;
};
