/*
 * Lets the user load a picture file into a PictureBox, or write its bytes to a file, through the
 * dialog service's file choosers. Every failure is reported in a message box and leaves the box or
 * the disk unchanged.
 */
#include "chrome/PictureFiles.h"

#include "chrome/DialogService.h"
#include "chrome/PictureBox.h"
#include "platform/CheckedWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace moquan::pictureFiles {

namespace {
const QString kPictureFilter = QStringLiteral("图像文件 (*.jpg *.jpeg *.bmp *.gif)");
} // namespace

bool open(PictureBox *box, QWidget *parent)
{
    const QString path =
        dialogs().openFileName(parent, QStringLiteral("请选择打开文件："), kPictureFilter);
    // An empty path means the chooser was cancelled; false is returned without a message.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().messageBox(parent, QStringLiteral("无法读取文件：") + path,
                             QStringLiteral("失败"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The bytes are only test-decoded here; the box is given the file's own bytes, not a
    // re-encoded image.
    if (QImage::fromData(bytes).isNull()) {
        dialogs().messageBox(parent, QStringLiteral("不是可以显示的图像文件：") + path,
                             QStringLiteral("失败"));
        return false;
    }
    box->setBytes(bytes);
    return true;
}

void save(const PictureBox *box, QWidget *parent)
{
    const QByteArray bytes = box->bytes();
    // An empty box is reported without opening a chooser.
    if (bytes.isEmpty()) {
        dialogs().messageBox(parent, QStringLiteral("没有可以保存的图片"), QStringLiteral("提示"));
        return;
    }
    QString path = dialogs().saveFileName(parent, QStringLiteral("请请输入文件名："),
                                          kPictureFilter, QString());
    if (path.isEmpty())
        return;
    // Only a name with no suffix gets ".jpg"; the bytes are written exactly as stored.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg");
    // The write result converts to false on failure, and its reason is shown under the native-form
    // path.
    if (const WriteResult written = writeFileChecked(path, bytes); !written)
        dialogs().messageBox(
            parent,
            QStringLiteral("保存失败：%1\n%2").arg(QDir::toNativeSeparators(path), written.reason),
            QStringLiteral("失败"));
}

} // namespace moquan::pictureFiles
