#pragma once
// The document print preview "文档打印预览": one window for the whole program, kept between uses
// so that its zoom and size stay as the user left them. Every rich-text editor shows its
// document in it or prints straight away:
//
//     ShowDocPreview(this, 10, editor);   // false: the document has no page, nothing shown
//     PrintDoc(this, editor);             // the default printer, without the window
//
// The page is A4 with 20 mm margins (or the document's own page), drawn dotted in the preview
// only; a click on the page switches between 100 % and the zoom used before.

#include "docpages.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTextDocument;
class RichDocEditor;
class DocPreviewPage;

class TfrmPreviewDoc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreviewDoc(QWidget* parent = nullptr);
    ~TfrmPreviewDoc() override;

    // Lays the document out as the preview's source; false (and the old source kept) when the
    // document has no page.
    bool SetSource(const QTextDocument& doc, const QImage& background = {}, const RichDocPage& page = {});
    QPointer<QWidget> CallerForm;
    int CallerKind = 0;
    QString JobName;   // the print job's name; empty: the caller's window title

    void Button1Click();   // "第一页", also the start of every showing
    // "打印": the default printer, one copy; only for caller kinds 1..11. The status line then
    // names the printer the job went to.
    bool Print();
    QString PrintedOn;   // the printer of the last job handed over; empty before any

    int pageCount() const;
    int currentPage() const;   // from 1
    int zoomPercent() const;

Q_SIGNALS:
    // The document went to the printer ("打印" here, or a direct print through PrintDoc).
    void printed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void goToPage(int page);
    void applyZoomText();
    void showZoom(int percent);

    std::unique_ptr<DocPages> m_pages;
    RichDocPage m_page;
    QComboBox* cmb = nullptr;
    QPushButton* Button1 = nullptr;   // 第一页
    QPushButton* Button2 = nullptr;   // 前一页
    QPushButton* Button3 = nullptr;   // 下一页
    QPushButton* Button4 = nullptr;   // 末页
    QLabel* Label1 = nullptr;
    QLabel* lblPrinted = nullptr;   // status line: the job handed to the printer
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    QScrollArea* m_scroll = nullptr;
    DocPreviewPage* rvpp = nullptr;
    bool m_applyingZoom = false;
};

// The program's one instance, made on first use and kept until the program ends.
TfrmPreviewDoc* frmPreviewDoc();

// Shows the document modally on page 1; false when it has no page (nothing shown or said).
// `jobName` names the print job (empty: the caller's window title).
bool ShowDocPreview(QWidget* caller, int callerKind, const QTextDocument& doc, const QImage& background = {},
                    const RichDocPage& page = {}, const QString& jobName = {});
bool ShowDocPreview(QWidget* caller, int callerKind, const RichDocEditor* editor, const QString& jobName = {});
// Prints the document on the default printer without showing the window (caller kind 10).
bool PrintDoc(QWidget* caller, const QTextDocument& doc, const QImage& background = {},
              const RichDocPage& page = {}, const QString& jobName = {});
bool PrintDoc(QWidget* caller, const RichDocEditor* editor, const QString& jobName = {});
