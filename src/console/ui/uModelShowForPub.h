#pragma once
// "显示模板实时显示选择": a small stay-on-top window beside the live page from which the operator
// puts one of the announcement's general templates, or a picture or document of the current lot,
// onto the audience display. It follows the console's current lot and closes when the console
// chooses another announcement. At most one is open.

#include <QDialog>
#include <QString>

class DataGrid;
class QPushButton;
class QTimer;

class TfrmModelShowForPub : public QDialog {
    Q_OBJECT
public:
    TfrmModelShowForPub(QWidget* parent = nullptr);

    // Reads the announcement's templates and the lot's attachments; false when either fails.
    bool ReadyData(int pubId, int lotId, int saleNumber, const QString& mainImage);

    void cmdShowModelClick();   // "显示(&S)[可鼠标双击]" of "基本模板"
    void cmdShowFJClick();      // "显示(&S)[可鼠标双击]" of "图片附件"
    // Every 300 ms: the close request of the console, and its current lot.
    void Timer1Timer();

    int LotID() const { return m_lotId; }

private:
    void ReadyAttachments();
    void CloseRequested();

    DataGrid* gridModel = nullptr;
    DataGrid* gridFJ = nullptr;
    QPushButton* cmdShowModel = nullptr;
    QPushButton* cmdShowFJ = nullptr;
    QPushButton* cmdClose = nullptr;
    QTimer* Timer1 = nullptr;
    int m_pubId = -1;
    int m_lotId = -1;
    int m_saleNumber = 0;
    QString m_mainImage;
};

// Opens the chooser for the announcement and its current lot, or brings the open one forward
// with these. False when its lists could not be read (nothing is shown then).
bool ShowModelForPub(int pubId, int lotId, int saleNumber, const QString& mainImage, QWidget* parent = nullptr);
// The open chooser, or nullptr.
TfrmModelShowForPub* OpenModelShowForPub();
