#pragma once
class QWidget;

namespace moquan {

// The dialogue behind 登陆设置(&L): asks for the current password (or the
// default one), then the new one twice, and stores its hash.  A write that
// fails is reported instead of the success message.
void runLoginSettings(QWidget *parent);

} // namespace moquan
