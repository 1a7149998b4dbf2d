#pragma once
// "系统参数设置": the organiser's particulars, the fee style and catalogue fee, the switches of
// the live auction and the look of the paddle self-selection screen (grid colour, background
// picture), all in the one parameter row.

#include "parastore.h"

#include "recordeditor.h"

#include <QColor>
#include <QPixmap>
#include <functional>

class NumberEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmpara : public TRecordEditor {
    Q_OBJECT
public:
    explicit Tfrmpara(QWidget* parent = nullptr);

    // Fills the controls from the row (the defaults stay when the table is empty) and shows the
    // background picture when there is one. False after "读取数据库发生错误！".
    bool ReadyData() override;
    // Stores every control into the row (made when there is none), then writes a newly chosen
    // picture. False after the message of what failed; the dialog stays open.
    bool SaveData() override;

    void SpeedButton1Click();   // "重新选择背景图片"
    void SpeedButton2Click();   // "设置号牌网格背景色"

    // The pickers the two buttons open; tests put stand-ins here. An empty file name or an
    // invalid colour means the user cancelled.
    static std::function<QString(QWidget* parent)> ChoosePictureFile;
    static std::function<QColor(const QColor& initial, QWidget* parent)> ChooseColor;

    static const QString MsgPictureUnreadable;
    static const QString MsgPictureNotWritten;

private:
    void ShowPicture();
    void ShowColor();

    QLineEdit* EditEntName = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditOrderCity = nullptr;
    QLineEdit* EditOrderCitySmp = nullptr;
    QLineEdit* EditBankName = nullptr;
    QLineEdit* EditBankNo = nullptr;
    QComboBox* cmbServerCustStyle = nullptr;
    NumberEdit* EditTLCust = nullptr;
    QCheckBox* chkCheckZCRInfo = nullptr;
    QCheckBox* chkSHowHisPubOnStart = nullptr;
    QCheckBox* chkCanUseDec = nullptr;
    QCheckBox* chkJJHPNoReg = nullptr;
    QCheckBox* chkHintAutoBakOnClose = nullptr;
    QLabel* ImageBMBack = nullptr;
    QLabel* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    QPixmap m_picture;
    QString m_newPicture;   // chosen in this dialog, written on save
    QColor m_gridColor;
};

// Opens the dialog; true only when the user saved.
bool EditSysPara(QWidget* parent = nullptr);
