#pragma once
// The lot document editor "拍品文档附件编辑": a rich-text document attached to a lot, with
// pictures, tables, a background picture drawn once at its top left, RTF import and export and
// printing through the document preview. A saved document goes into DB/FJImage/ under a new
// name through the lot editor's attachment store, and the file it replaces is queued for
// removal there, so the lot editor's own save or cancel decides which of the two stays.

#include "attachmentstore.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class RichDocEditor;

class TfrmResFJDocEdit : public QDialog {
    Q_OBJECT
public:
    TfrmResFJDocEdit(int id, const QString& fjName, const QString& fileName, TAttachmentStore& files,
                     QWidget* parent = nullptr);

    // Fills the name box and loads the document; a new one gets its file name here. A file that
    // is missing leaves the document empty without a word; one that cannot be read as a document
    // is not opened (false, after the message), so that no save can replace it.
    bool ReadyData();

    void cmdSaveClick();         // "保存(&S)"
    void N1Click();              // "插入图片"
    void SpeedButton1Click();    // "设置背景图"

    bool Saved() const { return m_saved; }
    QString FJName() const;
    QString FileName() const { return m_fileName; }

    // Seam: the open-picture dialog (title, starting folder, filter); tests answer without one.
    std::function<QString(QWidget*, const QString& title, const QString& folder, const QString& filter)> ChooseFile;

private:
    // "不能读取图片文件：" and the file, with the cause when it is known (a picture too large).
    void showUnreadablePicture(const QString& path, const QString& why);

    TAttachmentStore& m_files;
    int m_id;
    QString m_fjName;
    QString m_fileName;
    QDateTime m_openedAt;
    bool m_saved = false;

    QLineEdit* EditPath = nullptr;
    RichDocEditor* m_editor = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdOutWord = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Opens the editor modally; true when the document was saved. `fjName` and `fileName` come back
// whether or not it was (a new document's freshly made file name), for the caller to use only
// on true. `id` is below 0 for a new document. A stored document that cannot be read is not
// opened: false, after the message, with `fjName` and `fileName` as given.
bool EditResFJDoc(int id, QString& fjName, QString& fileName, TAttachmentStore& files, QWidget* parent = nullptr);
