#pragma once
// The fixed-sheet import window, one design for consignors, bidders and registrations.

#include "fixedimport.h"
#include "workbook.h"

#include <QDialog>
#include <QDateTime>
#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

class TfrmFixedLoadIn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFixedLoadIn(TFixedImport kind, QWidget* parent = nullptr);

    // The clock that numbers new registrations (tests set it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    void Button6Click();   // choose the workbook
    void Button1Click();   // import

    TFixedImport m_kind;
    std::optional<TSheet> m_sheet;
    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
};
