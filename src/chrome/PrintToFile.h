#pragma once
// Printing that may write a PDF file.  Qt's PDF writer writes straight onto
// the file it is given: on a full disk it leaves a cut-off file in place of
// the user's old one and says nothing.  Here the pages go to the checked
// write's temporary file beside the target, which must come out whole
// before it is renamed over the old file.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace moquan {

// Whether the file at `path` reads as a finished PDF: it begins with the
// PDF header and its last bytes hold the end-of-file mark.
bool isWholePdf(const QString &path);

// Runs `paint` onto `printer` (it returns false when it painted nothing or
// the user stopped it).  When the printer prints to a PDF file, the file is
// replaced only by a whole new PDF; on any failure the old file stays byte
// for byte and the user is told why, in Chinese, through the dialog
// service.  A preview's painting and a real printer are painted directly.
// True when printed.
bool paintPrinted(QWidget *parent, QPrinter *printer, const std::function<bool(QPrinter *)> &paint);

} // namespace moquan
