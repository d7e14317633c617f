#pragma once
// Opening a picture file into a picture box and saving a box's picture to a
// file, as the product and customer editors do with their 打开 / 保存 buttons.
// The bytes go to the database only when the editor saves.
namespace moquan {

class PictureBox;

} // namespace moquan

class QWidget;

namespace moquan::pictureFiles {

// Asks for a JPEG, BMP or GIF file and shows it in the box.  A file that
// cannot be read or holds no picture is refused with a message and the box
// keeps what it showed.  Returns true when the box took a new picture.
bool open(PictureBox *box, QWidget *parent);

// Asks for a file name and writes the box's picture bytes there unchanged
// (".jpg" added to a name without a suffix), or says that there is nothing to
// save or that the file could not be written.
void save(const PictureBox *box, QWidget *parent);

} // namespace moquan::pictureFiles
