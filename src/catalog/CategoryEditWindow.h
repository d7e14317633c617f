#pragma once
// CategoryEditWindow (增加修改删除类别): adds a category, or edits or deletes
// the one its opener names.  It closes accepted when it changed the
// categories, so the opener lists them again.
#include "catalog/CatalogStore.h"
#include "chrome/FramedWindow.h"

class QComboBox;
class QPushButton;

namespace moquan {

class LineEdit;

class CategoryEditWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode { Edit = 1, Add = 2 };
    // `categoryName` is the category to edit (Edit); unused in Add.
    CategoryEditWindow(Mode mode, const QString &categoryName, QWidget *parent = nullptr);

    Mode mode() const { return mode_; }

public Q_SLOTS:
    void save();            // "保存"
    void deleteCategory();  // "删除"
    void openBrands();      // "+" beside 所属品牌

private:
    Mode mode_;
    // The category being edited, as loaded (mode 1): a save is checked
    // against it, so that another desk's change is never written over unseen.
    QString oldName_;
    Category shown_;
    void showCategory(const Category &category);
    QComboBox *brand_ = nullptr;
    LineEdit *name_ = nullptr;
    LineEdit *ratio_ = nullptr;
    QPushButton *delete_ = nullptr;
};

} // namespace moquan
