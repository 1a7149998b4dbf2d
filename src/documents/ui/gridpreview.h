#pragma once
// The grid print preview "打印预览窗口": a list grid copied onto paper (its title, columns,
// stacked titles, the cells as the grid shows them and its footer), shown page by page and
// printed on the default printer. The grid itself is only read: it stays on its row. The window
// opens at the page's width; it zooms and turns the page, and prints the page as it shows it.
// A long list is laid out in the background (GridPrintJob): the window shows its first page at
// once and the others as they are laid out, paints only the pages in view, and gives back what
// the list took when it closes.
//
//     PreviewDBGridEh(this, QStringLiteral("报名信息"), grid);    // "无查询结果！" when not loaded
//     PreviewAlignGrid(this, title, alignGrid);

#include "gridprint.h"
#include "gridprintjob.h"

#include <QDialog>
#include <memory>

class AlignGrid;
class DataGrid;
class GridPageView;
class GridPrintJob;
class QLabel;
class QPrinter;
class QPushButton;
class QToolButton;

// A data grid as it stands, for the paper (its texts made later, GridPrintSnapshot::texts).
GridPrintSnapshot GridPrintSnapshotOf(const QString& title, const DataGrid& grid);

// What a grid gives the paper.
GridPrintData GridPrintFromDataGrid(const QString& title, const DataGrid& grid);
GridPrintData GridPrintFromAlignGrid(const QString& title, const AlignGrid& grid);

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(const GridPrintData& data, QWidget* parent = nullptr);
    // The texts are made with the layout, off the window's thread for a long list.
    explicit TfrmPreview(const GridPrintSnapshot& snapshot, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    // Both wait for the pages still being laid out.
    int pageCount() const;
    const GridPrintLayout& layout() const;
    // "打印": every page on the default printer, the job named by the list's title; the status
    // line then names the printer.
    bool Print();
    // The same pages on `printer` (set up here as the default printer is).
    bool PrintTo(QPrinter& printer) const;
    // "纵向" / "横向"; Auto lets the list choose (portrait unless it is too wide).
    void setOrientation(GridOrientation orientation);

private:
    TfrmPreview(QWidget* parent, const QString& caption);
    void startJob();
    QString jobName() const;

    QString m_caption;
    std::shared_ptr<const GridPrintSnapshot> m_snapshot;   // until the texts are made
    GridOrientation m_orientation = GridOrientation::Auto;
    std::unique_ptr<GridPrintJob> m_job;
    GridPageView* m_preview = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblPrinted = nullptr;   // status line: the job handed to the printer
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnPageWidth = nullptr;
    QToolButton* btnPortrait = nullptr;
    QToolButton* btnLandscape = nullptr;
};

// Both show the preview modally and return true, as their callers expect.
bool PreviewDBGridEh(QWidget* parent, const QString& title, const DataGrid* grid);
bool PreviewAlignGrid(QWidget* parent, const QString& title, const AlignGrid* grid);
