#include "chrome/AppLook.h"

#include "chrome/ChromePictures.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace moquan {

namespace {

// The file dialogs' 类型 column names folders and drives under a context
// that Qt 6 renamed and its Chinese translation has not caught up with.
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("驱动器");
        return {};
    }
};

} // namespace

bool loadQtChineseTexts(QApplication &app)
{
    // Chinese whatever the user's locale: every other text of the program is.
    auto *qtTexts = new QTranslator(&app);
    if (!qtTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    app.installTranslator(qtTexts);
    app.installTranslator(new FileTypeTexts(&app));
    return true;
}

void useChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

void applyApplicationLook(QApplication &app)
{
    useChineseLocale();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // The Chinese font has no emoji, and the first font the system's
    // fallback offers for some of them (DejaVu Sans) draws them as black
    // outlines: the colour emoji font comes first.
    QFont::insertSubstitution(QString::fromLatin1(kApplicationFontFamily),
                              QString::fromLatin1(kEmojiFontFamily));
    QFont font(QString::fromLatin1(kApplicationFontFamily));
    font.setPointSize(9);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    QPalette pal = app.style()->standardPalette();
    const QColor face(0xEE, 0xF3, 0xFA);
    const QColor text(0x1A, 0x2C, 0x4E);
    pal.setColor(QPalette::Window, face);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF8, 0xFE));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, QColor(0xF3, 0xF7, 0xFD));
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Highlight, QColor(0x3D, 0x7B, 0xD9));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE6));
    pal.setColor(QPalette::ToolTipText, text);
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Midlight, QColor(0xDC, 0xE6, 0xF4));
    pal.setColor(QPalette::Mid, QColor(0xA9, 0xBD, 0xDB));
    pal.setColor(QPalette::Dark, QColor(0x86, 0x9F, 0xC7));
    pal.setColor(QPalette::Shadow, QColor(0x5A, 0x6E, 0x90));
    pal.setColor(QPalette::Link, QColor(0x1E, 0x5C, 0xC8));
    pal.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x96, 0xAA));
    const QColor grey(0x8A, 0x96, 0xAA);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    pal.setColor(QPalette::Disabled, QPalette::Text, grey);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF2, 0xF4, 0xF8));
    app.setPalette(pal);

    app.setWindowIcon(programIcon());
    // Without them (the package that holds them is missing) Qt's dialogs
    // still work, in English.
    loadQtChineseTexts(app);
}

} // namespace moquan
