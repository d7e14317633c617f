#pragma once
// ProductEditWindow (产品): adds a product or edits the one its opener names,
// deletes it, opens and saves its picture, and shows the quick code of the
// name as it is typed.  It closes accepted after a save or a delete, so the
// opener lists its products again.
#include "chrome/FramedWindow.h"
#include "store/Result.h"

#include <memory>

class QComboBox;
class QPushButton;

namespace moquan {

class LineEdit;
class PictureBox;
class TextEdit;
struct Product;
struct ProductFields;

class ProductEditWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // `productName` is the product to edit (Edit); unused in Add.
    ProductEditWindow(Mode mode, const QString &productName, QWidget *parent = nullptr);

    Mode mode() const { return mode_; }
    // The name the product was loaded under (Edit; empty when no product of
    // the given name exists); a save and a delete address the product by it.
    QString keyName() const { return keyName_; }

    // The fields as typed.
    ProductFields fields() const;
    // Whether the book changed while the editor was open: a save, a delete,
    // or a purchase entered through "+" beside 库存数 (which changes the
    // stock even when the editor is then left with 退出).  An editor that
    // changed data closes accepted whatever closed it, so its opener lists
    // its rows again.
    bool changedData() const { return changed_; }

public Q_SLOTS:
    void save();               // "保  存"
    void deleteProduct();      // "删  除"
    void openPicture();        // "打开图片"
    void savePicture();        // "保存图片"
    void openBrands();         // "+" beside 所属品牌
    void openCategories();     // "+" beside 所属类别
    void enterPurchase();      // "+" beside 库存数

protected:
    void done(int r) override;

private:
    void buildForm();
    // *Open the editor*: brands, the product by its key name, the categories;
    // again after a purchase, which brings the new stock.
    void reopen();
    // These three show a read that failed and return false; the box or the
    // fields are then left empty rather than filled with what was there.
    bool fillBrands();
    // Empties "所属类别" and lists the categories of the brand in "所属品牌".
    bool reloadCategories();
    bool loadProduct(const QString &name);
    // Fills the boxes with a product as stored; a save is checked against it.
    void showProduct(const Product &product);
    void showReadFailure(const QString &what, const Failure &failure);
    void onBrandPicked(int index);

    Mode mode_;
    QString keyName_;
    // The product as read when the boxes were filled (none when there is no
    // such product): a save is checked against it, so that another desk's
    // change is never written over unseen.
    std::shared_ptr<const Product> shown_;
    bool changed_ = false;

    LineEdit *name_ = nullptr;
    QComboBox *brand_ = nullptr;
    QComboBox *category_ = nullptr;
    LineEdit *price_ = nullptr;
    LineEdit *stock_ = nullptr;
    QPushButton *addStock_ = nullptr;
    LineEdit *alertLevel_ = nullptr;
    LineEdit *number_ = nullptr;
    LineEdit *days_ = nullptr;
    TextEdit *introduction_ = nullptr;
    PictureBox *picture_ = nullptr;
    LineEdit *quickCode_ = nullptr;
    QPushButton *delete_ = nullptr;
};

} // namespace moquan
