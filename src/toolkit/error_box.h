#pragma once

#include <string>
#include <utility>

#include "toolkit/services.h"

namespace toolkit {

// The program's error box: the text, an OK button and the error icon, titled "エラー" unless
// a title is given (an empty one shows the program's name).
inline void showError(Desktop& desktop, std::string text, std::string title = "エラー") {
    desktop.messageBox({.text = std::move(text),
                        .title = std::move(title),
                        .icon = MsgIcon::Error,
                        .buttons = MsgButtons::Ok});
}

} // namespace toolkit
