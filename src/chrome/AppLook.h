#pragma once
// The program's look: the 9-point Chinese font (so the forms' pixel sizes
// hold), the Fusion style with a light blue palette, the program icon, and
// Qt's own texts in Chinese.
class QApplication;

namespace moquan {

// The family of the application font.
inline constexpr const char *kApplicationFontFamily = "WenQuanYi Zen Hei";

void applyApplicationLook(QApplication &app);

// Installs Qt's own Chinese texts (Debian's qt6-translations-l10n), so the
// file dialogs, standard buttons and edit-box menus that Qt draws read in
// Chinese; false when they are not installed.
bool loadQtChineseTexts(QApplication &app);

} // namespace moquan
