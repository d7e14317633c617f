#pragma once
// SalesListWindow (销售窗口): the sales of one month, of all time, of a date
// range or of one product, with their totals; from here sales are recorded,
// changed, looked for and deleted (the stock restored by the stock rule).
#include "stock/MonthListWindow.h"

namespace moquan {

class SalesListWindow : public MonthListWindow {
    Q_OBJECT
public:
    explicit SalesListWindow(QWidget *parent);
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); without it the window keeps its own.
    SalesListWindow(ListSortMemory &sorting, QWidget *parent);
    ~SalesListWindow() override;

public Q_SLOTS:
    void sell(); // "销   售": a new sale

protected:
    Done readRows(const ListFilter &view, ReportRows &rows, MonthListSums &sums) override;
    Done deleteRow(qint64 id) override;
    Done deleteRows(const QList<qint64> &ids) override;
    ExportQuery exportQuery(const ListFilter &view) const override;
    int editRow(int row) override;

private:
    SalesListWindow(ListSortMemory *sorting, QWidget *parent);
};

} // namespace moquan
