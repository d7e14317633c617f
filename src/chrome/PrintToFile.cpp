#include "chrome/PrintToFile.h"

#include "chrome/DialogService.h"
#include "platform/CheckedWrite.h"

#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPrinter>

namespace moquan {

namespace {

// Qt ends a PDF with "%%EOF" and a line end; a few bytes more allow for a
// writer that adds white space.
constexpr qint64 kTailBytes = 64;

void tellFailure(QWidget *parent, const QString &file, const QString &why)
{
    dialogs().messageBox(parent,
                         QStringLiteral("打印失败：PDF 文件“%1”没有写成（%2）。\n原来的文件没有改动。")
                             .arg(QDir::toNativeSeparators(file), why),
                         QStringLiteral("失败"), DialogIcon::Warning, DialogButtons::Ok);
}

} // namespace

bool isWholePdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    if (!f.read(5).startsWith("%PDF-"))
        return false;
    if (!f.seek(std::max<qint64>(0, f.size() - kTailBytes)))
        return false;
    return f.read(kTailBytes).trimmed().endsWith("%%EOF");
}

bool paintPrinted(QWidget *parent, QPrinter *printer, const std::function<bool(QPrinter *)> &paint)
{
    // The preview paints onto pictures of its own (its engine is not the PDF
    // writer's), and a printer takes the pages through its queue.
    const QString target = printer->outputFileName();
    if (printer->outputFormat() != QPrinter::PdfFormat || target.isEmpty()
        || !printer->paintEngine() || printer->paintEngine()->type() != QPaintEngine::Pdf)
        return paint(printer);

    CheckedWrite file(target);
    if (!file.open()) {
        tellFailure(parent, target, file.result().reason);
        return false;
    }
    printer->setOutputFileName(file.pathForWriter());
    const bool painted = paint(printer);
    // The printer keeps the user's name for the next print.
    printer->setOutputFileName(target);
    if (!painted) {
        file.cancel();
        return false;
    }
    // Qt's writer reports no failed write: a full disk shows only as a file
    // that stops short of its end.
    if (!isWholePdf(file.pathForWriter())) {
        file.cancel();
        tellFailure(parent, target, QStringLiteral("写出的文件不完整，可能是磁盘已满"));
        return false;
    }
    const WriteResult done = file.commit();
    if (!done) {
        tellFailure(parent, target, done.reason);
        return false;
    }
    return true;
}

} // namespace moquan
