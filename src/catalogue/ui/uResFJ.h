#pragma once
// The lot picture dialog "新增/修改拍品附件": a JPEG picture with its name and the main-picture
// mark. A confirmed new picture is copied into DB/FJImage/ under a new name through the lot
// editor's attachment store, so the lot editor's save or cancel decides whether it stays.

#include "attachmentstore.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmResFJ : public QDialog {
    Q_OBJECT
public:
    // `readOnly`: the picture is only shown (a lot opened for viewing).
    TfrmResFJ(int id, const QString& fjName, const QString& fileName, bool asMainMap, TAttachmentStore& files,
              bool readOnly = false, QWidget* parent = nullptr);

    // Fills the controls and, for a stored picture, the preview (empty when the file cannot be read).
    void ReadyData();

    void sbPickClick();      // the pick button or a double click on the name
    void cmdOKClick();       // "确认(&E)"
    // Loads a chosen file as the picture to store; false (with its message) when it is no picture.
    bool ChoosePicture(const QString& path);

    bool Confirmed() const { return m_confirmed; }
    QString FJName() const { return m_fjName; }
    QString FileName() const { return m_fileName; }
    bool AsMainMap() const { return m_asMain; }
    // Where the preview draws the picture inside its panel (empty rectangle: no picture).
    QRect PictureRect() const;

    // Seam: the open-picture dialog (tests answer without one).
    std::function<QString(QWidget*)> ChooseFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPicture(const QImage& image);

    QLineEdit* EditPath = nullptr;
    QPushButton* sbPick = nullptr;
    QCheckBox* chkAsMainMap = nullptr;
    QFrame* PanelPIC = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    TAttachmentStore& m_files;
    int m_id;
    bool m_readOnly;
    QString m_fjName;
    QString m_fileName;
    bool m_asMain;
    QString m_source;   // the picture to store; the stored file until another is chosen
    bool m_confirmed = false;
};

// Opens the dialog for attachment `id` (-1: a new picture); true when the user confirmed, with
// the name, the file name and the mark given back.
bool EditResFJ(int id, QString& fjName, QString& fileName, bool& asMainMap, TAttachmentStore& files,
               QWidget* parent = nullptr, bool readOnly = false);
