#pragma once
// BasicSettingsWindow (软件设置): the four on/off settings, written on
// "保存", and the start-with-the-system entry, made or removed at once with
// its check box "开机启动".
#include "chrome/FramedWindow.h"

class QCheckBox;

namespace moquan {

class BasicSettingsWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit BasicSettingsWindow(QWidget *parent = nullptr);

    // The autostart entry: ~/.config/autostart/墨泉进销存.desktop.
    static QString autostartEntryPath();

public Q_SLOTS:
    void save(); // "保存"
    void setStartWithSystem(bool on); // "开机启动" ticked or unticked

private:
    QCheckBox *autoBackup_ = nullptr;
    QCheckBox *autoUpgrade_ = nullptr;
    QCheckBox *askPassword_ = nullptr;
    QCheckBox *autoShortcut_ = nullptr;
    QCheckBox *startWithSystem_ = nullptr;
};

} // namespace moquan
