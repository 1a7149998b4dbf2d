#pragma once
// The registration editor "新增/修改竞价方报名记录": a bidder registered for an announcement with
// deposit, paddle, lots, joint bidders and a picture of the papers. Unlike the other record
// editors it is modeless and stays on top, since a bidder may pick a paddle on the second screen
// while it is open; several may be open at once.

#include "paddlechoice.h"
#include "recordeditor.h"
#include "registrationstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <functional>

class NumberEdit;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimer;
class QToolButton;
class TfrmScanDialog;
class TSaneScanner;

// What the editor asks of other windows. The console fills in the second-screen part when it
// starts; the pickers default to the program's own, and tests answer in their place.
struct TRegisterEditHooks {
    // The bidder picker: true with the chosen bidder's ID and name.
    std::function<bool(QWidget* parent, int& id, QString& name)> SelectClient;
    // The announcement picker: true with its ID and PubCode.
    std::function<bool(QWidget* parent, int& id, QString& pubCode)> SelectPub;
    // The paddle picker for announcement `pubId`: true with the chosen paddle.
    std::function<bool(QWidget* parent, int pubId, QString& paddle)> SelectHP;
    // The picture file chooser; empty when nothing was chosen.
    std::function<QString(QWidget* parent)> ChoosePictureFile;
    // Second screen and mouse limit (the console's).
    std::function<bool()> UseScreen2;
    std::function<void()> SetFBL;
    std::function<void()> ReadySelectHP;
    std::function<void()> ConfineToDual;
    std::function<void()> ConfineToPrimary;
    // Closes the self-selection window (set while it is open).
    std::function<void()> CloseSelectHP;
    // How long the self-selection window gets to come up before it is sent the announcement.
    int SelectWindowStartMs = 1000;
    // The clock of the registration time and number.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};
TRegisterEditHooks& RegisterEditHooks();

class TfrmRegisterEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmRegisterEdit(int id, QWidget* parent = nullptr);
    ~TfrmRegisterEdit() override;

    bool ReadyData() override;
    bool SaveData() override;

    void SpeedButton3Click();   // the bidder
    void SpeedButton1Click();   // the announcement
    void SpeedButton6Click();   // "选择": the lots
    void SpeedButton2Click();   // "指定牌号"
    void SpeedButton4Click();   // "竞买人自主选号"
    void SpeedButton5Click();   // "增加": a joint bidder
    void SpeedButton7Click();   // "删除": the current joint bidder
    void Button1Click();        // "选择文件"
    void Button2Click();        // "获取图象"
    void TimerGetHPTimer();

    // The picture the box holds (null without one).
    QImage Picture() const { return m_picture; }
    // Puts a scanned picture into the box, as JPEG.
    void SetScannedPicture(const QImage& image);
    // The scanner of this editor (made on the first "获取图象").
    TSaneScanner* Scanner() const { return m_scanner; }

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkAllPPClick();
    void ShowLots();
    void ShowUnions();
    void SetPicture(const QByteArray& jpeg, bool changed);
    TRegistration FromControls() const;

    QLineEdit* EditDvpName = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLineEdit* EditPubNo = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* chkAllPP = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QDateTimeEdit* dtReg = nullptr;
    NumberEdit* EditEarnestmoney = nullptr;
    QLineEdit* EditSaleSn = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QLineEdit* EditRegNo = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* TimerGetHP = nullptr;

    int m_dvpId = -1;
    int m_pubId = -1;
    QList<TRegLot> m_lots;
    QList<TRegUnion> m_unions;
    QImage m_picture;
    QByteArray m_pictureJpeg;
    bool m_pictureChanged = false;
    TPaddleSelfSelect m_selfSelect;
    TSaneScanner* m_scanner = nullptr;
    QPointer<TfrmScanDialog> m_scanDialog;
    bool m_closing = false;
};

// Opens the editor for registration `id` (-1: a new one) and returns at once without waiting:
// always false, as the page learns of a save through the notifier. A registration that cannot be
// read shows "读取数据发生错误！" and nothing opens.
bool EditARegister(int id, QWidget* parent = nullptr);

// The lot tick list "公告[...]的可报名拍品" of announcement `pubId`: on "确认" `lots` becomes the
// ticked lots in sale order and the result is true; on "取消" `lots` stays as it was.
bool SelectPubRes(int pubId, const QString& pubCode, QList<TRegLot>& lots, QWidget* parent = nullptr);
