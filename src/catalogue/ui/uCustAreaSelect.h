#pragma once
// "全国区县选择": picks a province and one of its cities for a bidder's seat; the cities can be
// added, renamed and deleted here.

#include <QDialog>
#include <QString>

class DataGrid;
class QPushButton;

class TfrmCustAreaSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustAreaSelect(QWidget* parent = nullptr);
    // Loads the provinces and the cities of the first; shows "读取数据发生错误！" and returns
    // false when the provinces cannot be read.
    bool ReadyData();
    // province + "\" + city once chosen; empty otherwise.
    QString Area() const { return m_area; }

private:
    void LoadCities(int keepId = -1);
    QString currentProvinceID() const;
    void cmdEnsureClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

    DataGrid* DBGridEh1 = nullptr;   // provinces
    DataGrid* DBGridEh2 = nullptr;   // cities
    QString m_area;
};

// The chosen province + "\" + city, or an empty text when the user cancelled or the provinces
// could not be read.
QString SelectCustArea(QWidget* parent = nullptr);
