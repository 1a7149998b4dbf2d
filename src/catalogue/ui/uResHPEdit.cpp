/*
 * Edits which paddles take part in one lot. ReadyData fills a three-column grid (tick, paddle
 * code, bidder name) from PaddleStore, and an editable combo box floats over the name cell of the
 * current row. SaveData checks the rows with CheckResHP before writing them back. Typed text
 * reaches the grid only through leaveClientBox, which runs on focus loss, row change, Enter, the
 * tick buttons, the select-all buttons and save. A tick is stored as the text of the first cell,
 * and isTicked and Rows read it back from there.
 */
#include "uResHPEdit.h"

#include "messages.h"
#include "uDM.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
enum Column { ColTick, ColCode, ColName };
// A cell holding this mark is ticked; any other text, empty included, counts as unticked.
const QString Tick = QStringLiteral("√");
}

TfrmResHPEdit::TfrmResHPEdit(int resId, QWidget* parent) : TRecordEditor(resId, parent)
{
    setCaptions(QStringLiteral("参与竞价号牌选择"), QStringLiteral("参与竞价号牌选择"));
    resize(460, 520);
    DBGrid = new QTableWidget(0, 3, this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setHorizontalHeaderLabels({QStringLiteral("参与竞买"), QStringLiteral("竞价号牌"), QStringLiteral("竞价人名称")});
    DBGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    DBGrid->verticalHeader()->hide();
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    // As a child of the viewport, the box can take visualRect's viewport coordinates directly as
    // its geometry.
    cmbClient = new QComboBox(DBGrid->viewport());
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    cmbClient->setEditable(true);
    // NoInsert keeps typed names out of the drop-down list.
    cmbClient->setInsertPolicy(QComboBox::NoInsert);
    cmbClient->hide();
    cmbClient->installEventFilter(this);
    // The inner line edit receives the keys and focus changes, so it needs the filter as well as
    // the box.
    cmbClient->lineEdit()->installEventFilter(this);

    // On a row change m_boxRow still names the old row, so the box's text is written there before
    // the box moves. A column change within the row only repositions it.
    connect(DBGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (previous != row)
            leaveClientBox();
        placeClientBox();
    });
    connect(DBGrid, &QTableWidget::cellClicked, this, [this](int) {
        placeClientBox();
        cmbClient->setFocus();
        cmbClient->lineEdit()->selectAll();
    });
    // Unticking the row under the box also clears the box. Otherwise leaveClientBox would tick the
    // row again on focus loss, because the box would still hold a name.
    connect(DBGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (!hasPaddle(row))
            return;
        setTicked(row, !isTicked(row));
        if (!isTicked(row) && row == m_boxRow)
            cmbClient->setEditText(QString());
    });

    auto button = [this](const char* name, const QString& caption, auto fn) {
        QPushButton* b = addBarButton(QLatin1String(name), caption);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    button("cmdCheck", QStringLiteral("选中(&V)"), [this] {
        leaveClientBox();
        if (hasPaddle(DBGrid->currentRow()))
            setTicked(DBGrid->currentRow(), true);
    });
    // The box is cleared for the same reason as on a double-click untick.
    button("cmdUncheck", QStringLiteral("取消选中(&C)"), [this] {
        if (hasPaddle(DBGrid->currentRow()))
            setTicked(DBGrid->currentRow(), false);
        cmbClient->setEditText(QString());
    });
    button("cmdAll", QStringLiteral("全选"), [this] { tickAll(true); });
    button("cmdNone", QStringLiteral("全不选"), [this] { tickAll(false); });
    addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGrid, 1);
    v->addLayout(buttonBar());
}

bool TfrmResHPEdit::ReadyData()
{
    const Result<QList<TResHPRow>> rows = PaddleStore::ReadResHP(*DM, recordId());
    if (!rows) {
        qWarning() << "lot paddles read:" << rows.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    setRecord(recordId(), false);
    // Names of other lots help typing; a failed read only leaves the list empty.
    cmbClient->addItems(PaddleStore::ReadClientNames(*DM).valueOr({}));
    DBGrid->setRowCount(int(rows->size()));
    for (int i = 0; i < rows->size(); ++i) {
        const TResHPRow& r = rows->at(i);
        auto* tick = new QTableWidgetItem(r.Ticked ? Tick : QString());
        tick->setTextAlignment(Qt::AlignCenter);
        // A code of 0 or below shows as an empty cell. hasPaddle treats that row as having no
        // paddle, and Rows turns the empty text back into 0 through toLongLong.
        auto* code = new QTableWidgetItem(r.HPCode > 0 ? QString::number(r.HPCode) : QString());
        code->setTextAlignment(Qt::AlignCenter);
        DBGrid->setItem(i, ColTick, tick);
        DBGrid->setItem(i, ColCode, code);
        DBGrid->setItem(i, ColName, new QTableWidgetItem(r.ClientName));
    }
    // Making row 0 current fires currentCellChanged, which lays the box over the first name cell
    // at once.
    DBGrid->setCurrentCell(0, ColName);
    return true;
}

QList<TResHPRow> TfrmResHPEdit::Rows() const
{
    QList<TResHPRow> rows;
    for (int i = 0; i < DBGrid->rowCount(); ++i) {
        TResHPRow r;
        r.HPCode = DBGrid->item(i, ColCode)->text().toLongLong();
        r.Ticked = isTicked(i);
        r.ClientName = DBGrid->item(i, ColName)->text();
        rows.append(r);
    }
    return rows;
}

bool TfrmResHPEdit::SaveData()
{
    // The box's text is written back first, so a name still being typed is saved.
    leaveClientBox();
    const QList<TResHPRow> rows = Rows();
    // A problem reported by CheckResHP is shown and false is returned before anything is written.
    const TResHPProblem problem = CheckResHP(rows);
    if (problem.kind != TResHPProblem::None) {
        ShowWarning(problem.message(), this);
        return false;
    }
    const Status saved = PaddleStore::SaveResHP(*DM, recordId(), rows);
    if (!saved) {
        qWarning() << "lot paddles save:" << saved.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    return true;
}

bool TfrmResHPEdit::isTicked(int row) const
{
    const QTableWidgetItem* item = DBGrid->item(row, ColTick);
    return item && item->text() == Tick;
}

bool TfrmResHPEdit::hasPaddle(int row) const
{
    const QTableWidgetItem* item = DBGrid->item(row, ColCode);
    return item && !item->text().isEmpty();
}

void TfrmResHPEdit::setTicked(int row, bool ticked)
{
    if (QTableWidgetItem* item = DBGrid->item(row, ColTick))
        item->setText(ticked ? Tick : QString());
}

void TfrmResHPEdit::tickAll(bool ticked)
{
    leaveClientBox();
    // Only the first row's paddle is checked; without it, neither select-all button changes any
    // tick.
    if (!hasPaddle(0))
        return;
    for (int i = 0; i < DBGrid->rowCount(); ++i)
        setTicked(i, ticked);
}

void TfrmResHPEdit::placeClientBox()
{
    const int row = DBGrid->currentRow();
    if (row < 0) {
        cmbClient->hide();
        m_boxRow = -1;
        return;
    }
    // The box text is reloaded from the cell only when the box moves to another row, so
    // repositioning on the same row keeps what is being typed.
    if (row != m_boxRow) {
        m_boxRow = row;
        cmbClient->setEditText(DBGrid->item(row, ColName)->text());
    }
    const QRect cell = DBGrid->visualRect(DBGrid->model()->index(row, ColName));
    cmbClient->setGeometry(cell);
    cmbClient->show();
}

void TfrmResHPEdit::leaveClientBox()
{
    // Before the first placement m_boxRow is -1, and nothing is written.
    if (m_boxRow < 0 || m_boxRow >= DBGrid->rowCount())
        return;
    const QString text = cmbClient->currentText();
    DBGrid->item(m_boxRow, ColName)->setText(text);
    // A non-empty name ticks a row that has a paddle; an empty name never unticks it.
    if (!text.isEmpty() && hasPaddle(m_boxRow))
        setTicked(m_boxRow, true);
}

bool TfrmResHPEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmbClient || watched == cmbClient->lineEdit()) {
        if (event->type() == QEvent::FocusOut) {
            leaveClientBox();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const int row = DBGrid->currentRow();
            // Enter on the last row, or with no current row, is left to the base filter.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= 0 && row + 1 < DBGrid->rowCount()) {
                leaveClientBox();
                DBGrid->setCurrentCell(row + 1, ColName);
                // Enter also moves the focus on (posted); the box on the next row takes it back.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        cmbClient->setFocus();
                        cmbClient->lineEdit()->selectAll();
                    },
                    Qt::QueuedConnection);
                // Enter is consumed so the box does not also act on it.
                return true;
            }
        }
    }
    return TRecordEditor::eventFilter(watched, event);
}

bool EditResHP(int resId, QWidget* parent)
{
    TfrmResHPEdit dlg(resId, parent);
    return RunEditor(dlg);
}
