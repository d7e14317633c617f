#pragma once
// The program's look: the 9-point Chinese font (so the forms' pixel sizes
// hold), the Fusion style with a light blue palette, the program icon, and
// Qt's own texts in Chinese.
class QApplication;

namespace moquan {

// The family of the application font.
inline constexpr const char *kApplicationFontFamily = "WenQuanYi Zen Hei";
// The font that draws what the application font lacks: emoji, in colour.
inline constexpr const char *kEmojiFontFamily = "Noto Color Emoji";

void applyApplicationLook(QApplication &app);

// Makes Chinese (China) the locale of every widget made from now on, so that
// calendars, dates and numbers read Chinese whatever the system's locale
// (under LANG=C.UTF-8 a calendar would otherwise read "December").  Part of
// applyApplicationLook; the widget tests call it too.
void useChineseLocale();

// Installs Qt's own Chinese texts (Debian's qt6-translations-l10n), so the
// file dialogs, standard buttons and edit-box menus that Qt draws read in
// Chinese; false when they are not installed.
bool loadQtChineseTexts(QApplication &app);

} // namespace moquan
