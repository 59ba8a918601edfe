#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

// The answers a message box can give.
enum class MessageBoxResult { Ok, Cancel, Yes, No };
enum class MessageBoxButtons { Ok, YesNo };

// Shows a modal message box with the program's caption and waits for the answer. Every
// message box of the program goes through here, so tests (and a headless run) can answer
// them: while a handler is set, it is called instead and its answer returned.
MessageBoxResult ShowMessageBox(QWidget* owner, const std::string& text,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);

using MessageBoxHandler =
    std::function<MessageBoxResult(const std::string& text, MessageBoxButtons buttons)>;
// Replaces the visible message box (an empty handler restores it). Process-wide, because a
// message box is: any window may raise one.
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
