#pragma once

#include "core/messages.h"

// Shows the program's messages in message boxes owned by the active window.
class MessageBoxSink : public MessageSink
{
public:
    MsgResult show(const MessageRequest &request) override;
};
