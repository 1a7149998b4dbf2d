#pragma once
// The grid print preview "打印预览窗口": a list grid copied onto paper (its title, columns,
// stacked titles, the cells as the grid shows them and its footer), shown page by page and
// printed on the default printer. The grid itself is only read: it stays on its row.
//
//     PreviewDBGridEh(this, QStringLiteral("报名信息"), grid);    // "无查询结果！" when not loaded
//     PreviewAlignGrid(this, title, alignGrid);

#include "gridprint.h"

#include <QDialog>

class AlignGrid;
class DataGrid;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

// What a grid gives the paper.
GridPrintData GridPrintFromDataGrid(const QString& title, const DataGrid& grid);
GridPrintData GridPrintFromAlignGrid(const QString& title, const AlignGrid& grid);

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(const GridPrintData& data, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    int pageCount() const;
    // "打印": every page on the default printer.
    bool Print();

private:
    void paintOn(QPrinter* printer);

    GridPrintLayout m_layout;
    QPrintPreviewWidget* m_preview = nullptr;
    QPrinter* m_printer = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
};

// Both show the preview modally and return true, as their callers expect.
bool PreviewDBGridEh(QWidget* parent, const QString& title, const DataGrid* grid);
bool PreviewAlignGrid(QWidget* parent, const QString& title, const AlignGrid* grid);
