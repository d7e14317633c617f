#pragma once
#include "chrome/FramedWindow.h"

namespace moquan {

// "使用说明": author, version, completion date and the introduction.
class HelpWindow : public FramedWindow {
    Q_OBJECT
public:
    // Shown from the help menu the version and the completion date are
    // filled in; elsewhere they stay empty.
    enum class Mode { Plain, Full };
    explicit HelpWindow(Mode mode, QWidget *parent = nullptr);
    static QString introduction();
};

} // namespace moquan
