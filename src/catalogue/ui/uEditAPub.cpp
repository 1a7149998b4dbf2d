/*
 * Edits one announcement: ReadyData fills the boxes and template list from the store, the user
 * edits, and SaveData checks and stores all of it in one call before the dialog accepts. Template
 * rows live in m_models, and the ids of stored rows the user dropped collect in m_deletedModelIds
 * for the store to delete on save. The attachment goes through m_files: a picked file is copied in
 * under a new name and the old one queued for deletion; a successful save commits that, and done
 * rolls it back when nothing was saved. ChooseFile and ChoosePub are how it opens the file chooser
 * and the announcement picker.
 */
#include "uEditAPub.h"

#include "apppaths.h"
#include "datagrid.h"
#include "entertonext.h"
#include "formats.h"
#include "messages.h"
#include "sharedroutines.h"
#include "pubstore.h"
#include "taborder.h"
#include "uDM.h"
#include "uModelSelect.h"
#include "uPubSelect.h"
#include "windowlook.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <utility>

namespace {

// Attachments are copied into, and opened from, this folder among the application's files.
QString PubFJFolder()
{
    return AppFile(QStringLiteral("DB/PubFJ"));
}

// Passed as the codes of the UseStep column; the number leading each text equals its position in
// the list.
const QStringList& StepTexts()
{
    static const QStringList texts = {
        QStringLiteral("0:系统名称"), QStringLiteral("1:承办信息"), QStringLiteral("2:拍卖纪律"),
        QStringLiteral("3:拍卖规则"), QStringLiteral("4:拍品资料"), QStringLiteral("5:竞价显示"),
        QStringLiteral("6:流拍显示"), QStringLiteral("7:交易成功"), QStringLiteral("8:中场提示")};
    return texts;
}

// An empty result, as when the dialog is cancelled, makes sbFJClick change nothing.
QString ChooseAttachment(QWidget* parent)
{
    // Linux names keep their case, so the filter lists the usual spellings.
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("选择公告附件文件(一般为公告的红头PDF文件或Word文件)"), QString(),
        QStringLiteral("Word,PDF附件文件 (*.Doc *.doc *.DOC *.PDF *.pdf *.Pdf)"));
}

} // namespace

// m_files is bound to the attachment folder for the editor's lifetime; m_id is replaced again by
// ReadyData and by each save.
TfrmEditAPub::TfrmEditAPub(int id, QWidget* parent) : QDialog(parent), m_id(id), m_files(PubFJFolder())
{
    setWindowTitle(QStringLiteral("新增/修改公告（批次）信息"));
    // The two seams default to the real dialogs; the handlers call through them only when they are
    // set.
    ChooseFile = ChooseAttachment;
    ChoosePub = [](int& pid, QString& code, QString& title, QWidget* owner) {
        return SelectPub(pid, code, title, owner);
    };

    EditPubCode = new QLineEdit(this);
    EditPubTitle = new QLineEdit(this);
    EditPMHName = new QLineEdit(this);
    // A new announcement keeps this time unless ReadyData finds a valid stored date.
    dtSaleDate = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    dtSaleDate->setCalendarPopup(true);
    dtSaleDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    cmdSaleAddress = new QComboBox(this);
    // Editable without inserting: a typed venue is not added to the list but is read back through
    // currentText.
    cmdSaleAddress->setEditable(true);
    cmdSaleAddress->setInsertPolicy(QComboBox::NoInsert);
    EditPubContent = new QPlainTextEdit(this);
    EditFJ = new QLineEdit(this);
    EditFJ->setReadOnly(true);
    // The box itself is read-only; the filter turns a double click on it into the "重新选择" action.
    EditFJ->installEventFilter(this);
    sbFJ = new QPushButton(QStringLiteral("重新选择"), this);
    cmdViewFJ = new QPushButton(QStringLiteral("查看"), this);

    auto* form = new QGridLayout;
    int row = 0;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    form->addWidget(label(QStringLiteral("公告编号")), row, 0);
    form->addWidget(EditPubCode, row, 1);
    form->addWidget(label(QStringLiteral("拍卖日期")), row, 2);
    form->addWidget(dtSaleDate, row, 3);
    ++row;
    form->addWidget(label(QStringLiteral("公告标题")), row, 0);
    form->addWidget(EditPubTitle, row, 1, 1, 3);
    ++row;
    // The sale's name and its place run long: each has a whole row of the form.
    form->addWidget(label(QStringLiteral("拍卖会名称")), row, 0);
    form->addWidget(EditPMHName, row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("拍卖地点")), row, 0);
    form->addWidget(cmdSaleAddress, row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("公告附件")), row, 0);
    auto* fj = new QHBoxLayout;
    fj->addWidget(EditFJ, 1);
    fj->addWidget(sbFJ);
    fj->addWidget(cmdViewFJ);
    form->addLayout(fj, row, 1, 1, 3);
    ++row;
    form->addWidget(label(QStringLiteral("公告说明")), row, 0, Qt::AlignTop);
    form->addWidget(EditPubContent, row, 1, 1, 3);
    ++row;
    auto* note = label(QStringLiteral("提示：公告说明仅作为备注信息"));
    note->setStyleSheet(QStringLiteral("color: #a03020;"));
    form->addWidget(note, row, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto* group = new QGroupBox(QStringLiteral("启用数据模板"), this);
    gridModel = new DataGrid(group);
    gridModel->setColumns({DataGridColumn(QStringLiteral("UseStep"), QStringLiteral("应用步骤"), 110).codes(StepTexts()),
                           DataGridColumn(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 300)});
    cmdSelectModel = new QPushButton(QStringLiteral("重选数据模板"), group);
    cmdImportModel = new QPushButton(QStringLiteral("从历史批次导入"), group);
    auto* gb = new QVBoxLayout;
    gb->addWidget(cmdSelectModel);
    gb->addWidget(cmdImportModel);
    gb->addStretch(1);
    auto* gl = new QHBoxLayout(group);
    gl->addWidget(gridModel, 1);
    gl->addLayout(gb);

    cmdSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    cmdCancel = new QPushButton(QStringLiteral("关闭(&X)"), this);
    // With autoDefault off no button becomes the default when focused, so Enter is left to
    // EnterToNextControl, installed below, rather than pressing a button.
    for (QPushButton* b : {sbFJ, cmdViewFJ, cmdSelectModel, cmdImportModel, cmdSave, cmdCancel})
        b->setAutoDefault(false);
    const QList<QPair<QWidget*, const char*>> names = {
        {EditPubCode, "EditPubCode"},       {EditPubTitle, "EditPubTitle"},     {EditPMHName, "EditPMHName"},
        {dtSaleDate, "dtSaleDate"},         {cmdSaleAddress, "cmdSaleAddress"}, {EditPubContent, "EditPubContent"},
        {EditFJ, "EditFJ"},                 {sbFJ, "sbFJ"},                     {cmdViewFJ, "cmdViewFJ"},
        {gridModel, "gridModel"},           {cmdSelectModel, "cmdSelectModel"}, {cmdImportModel, "cmdImportModel"},
        {cmdSave, "cmdSave"},               {cmdCancel, "cmdCancel"}};
    // Object names let each of these widgets be looked up by name.
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(group, 1);
    v->addLayout(buttons);
    resize(680, 560);

    connect(sbFJ, &QPushButton::clicked, this, &TfrmEditAPub::sbFJClick);
    connect(cmdViewFJ, &QPushButton::clicked, this, &TfrmEditAPub::cmdViewFJClick);
    connect(cmdSelectModel, &QPushButton::clicked, this, &TfrmEditAPub::cmdSelectModelClick);
    connect(cmdImportModel, &QPushButton::clicked, this, &TfrmEditAPub::cmdImportModelClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmEditAPub::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmEditAPub::cmdCancelClick);

    // The boxes were made in the order of the record, not of the form: Tab from the meeting's
    // name went back up to the date, and the venue typed next went into the date's year.
    TabOrderFollowsLayout(this);
    EnterToNextControl::install(this);
}

// However the window went away, the store takes back the copies that no save took over.
TfrmEditAPub::~TfrmEditAPub() = default;

bool TfrmEditAPub::ReadyData()
{
    // Venues are read only when the announcement was read; the logged text is the error of
    // whichever read failed.
    Result<TPubRecord> pub = PubStore::Read(*DM, m_id);
    Result<QStringList> venues = pub ? PubStore::ReadVenues(*DM) : Result<QStringList>(Fail(pub.error()));
    if (!pub || !venues) {
        qWarning() << "reading announcement" << m_id << "failed:" << (pub ? venues.error() : pub.error());
        ShowError(Msg::ReadDbError, this);
        return false;
    }

    // The record's ID replaces the one asked for; it is -1 for a new announcement, which the next
    // check tests.
    m_id = pub->ID;
    // For a new announcement the boxes keep their empty or current-time defaults.
    if (pub->ID != -1) {
        EditPubCode->setText(pub->PubCode);
        EditPubTitle->setText(pub->PubTitle);
        EditPubContent->setPlainText(pub->PubContent);
        if (pub->SaleDate.isValid())
            dtSaleDate->setDateTime(pub->SaleDate);
        EditPMHName->setText(pub->PMHName);
        EditFJ->setText(pub->FJFileName);
    }
    // Templates are taken even for a new announcement, and a fresh load starts with no deletions
    // pending.
    m_models = pub->Models;
    m_deletedModelIds.clear();
    ShowModels();

    cmdSaleAddress->clear();
    cmdSaleAddress->addItems(*venues);
    // Set after the items, so the stored venue shows even when it is not among the venue history.
    cmdSaleAddress->setEditText(pub->SaleAddress);
    return true;
}

// The grid shows only UseStep and ModelName; ID, MainID and ModelID travel in the row data.
void TfrmEditAPub::ShowModels()
{
    QList<QVariantList> rows;
    for (const TPubModelRow& m : std::as_const(m_models))
        rows.append({m.ID, m.MainID, m.UseStep, m.ModelID, m.ModelName});
    gridModel->LoadRows({QStringLiteral("ID"), QStringLiteral("MainID"), QStringLiteral("UseStep"),
                         QStringLiteral("ModelID"), QStringLiteral("ModelName")},
                        rows);
}

TPubRecord TfrmEditAPub::FromControls() const
{
    TPubRecord pub;
    pub.ID = m_id;
    pub.PubCode = EditPubCode->text();
    pub.PubTitle = EditPubTitle->text();
    pub.PubContent = EditPubContent->toPlainText();
    pub.SaleDate = dtSaleDate->dateTime();
    pub.SaleAddress = cmdSaleAddress->currentText();
    pub.PMHName = EditPMHName->text();
    pub.FJFileName = EditFJ->text();
    // The template rows go out as m_models holds them; the ids to delete are passed separately in
    // SaveData.
    pub.Models = m_models;
    return pub;
}

bool TfrmEditAPub::SaveData()
{
    const TPubRecord pub = FromControls();
    // The code is checked before the title, so with both empty only the code message shows and
    // focus goes to the code box.
    switch (CheckPub(pub)) {
    case TPubMissing::PubCode:
        ShowWarning(QStringLiteral("请输入公告编号！\n比如：2010-01 具体按照各单位需要自定义风格！"), this);
        EditPubCode->setFocus();
        return false;
    case TPubMissing::PubTitle:
        ShowWarning(QStringLiteral("请输入公告标题！"), this);
        EditPubTitle->setFocus();
        return false;
    case TPubMissing::Nothing:
        break;
    }

    // The editor's own state changes only once the commit went through, so a failed save can
    // simply be repeated.
    Result<TPubRecord> stored = PubStore::Save(*DM, pub, m_deletedModelIds);
    if (!stored) {
        qWarning() << "saving announcement" << m_id << "failed:" << stored.error();
        ShowError(Msg::SaveError, this);
        return false;
    }

    // The store returns the new ID and the template rows as stored; clearing the deletions keeps a
    // second save from sending them again.
    m_id = stored->ID;
    m_models = stored->Models;
    m_deletedModelIds.clear();
    m_saved = true;
    // The stored row now names the new attachment; the replaced files can go.
    m_files.Commit();
    return true;
}

void TfrmEditAPub::cmdSaveClick()
{
    if (SaveData())
        accept();
}

void TfrmEditAPub::cmdCancelClick()
{
    reject();
}

// accept and reject both end here, so a save, "关闭", Escape and closing the window all pass through
// this check.
void TfrmEditAPub::done(int r)
{
    // Files queued for deletion belong to the stored row, which did not change.
    if (!m_saved)
        m_files.Rollback();
    QDialog::done(r);
}

void TfrmEditAPub::sbFJClick()
{
    // With no chooser set, or nothing chosen, the current attachment stays.
    const QString chosen = ChooseFile ? ChooseFile(this) : QString();
    if (chosen.isEmpty())
        return;

    // A new name every time, never an existing file: the stored row may still name the old
    // one, and a second pick within the same second must not overwrite the first.
    Result<QString> name = m_files.AddCopy(chosen, FileExtNoDot(chosen));
    if (!name) {
        qWarning() << "copying the attachment failed:" << chosen << name.error();
        // The previous attachment stays as it was.
        ShowError(QStringLiteral("从您指定的位置：\n") + chosen + QStringLiteral("\n") + QStringLiteral("复制文件失败！"),
                  this);
        return;
    }

    // The old name is queued only after the copy succeeded, and an empty box has nothing to queue;
    // the deletion itself waits for the Commit in SaveData.
    if (!EditFJ->text().isEmpty())
        m_files.QueueDelete(EditFJ->text());
    EditFJ->setText(*name);
}

void TfrmEditAPub::cmdViewFJClick()
{
    if (EditFJ->text().isEmpty())
        return;
    // The name is matched without regard to case, so a stored name differing only in case from the
    // file on disk still opens; a missing file is only logged.
    const QString file = FindFileNoCase(PubFJFolder(), EditFJ->text());
    if (file.isEmpty()) {
        qWarning() << "attachment not found:" << EditFJ->text();
        return;
    }
    ShellOpen(file);
}

void TfrmEditAPub::cmdSelectModelClick()
{
    // SelectPubModels edits both lists in place; the grid is redrawn only when it returns true.
    if (SelectPubModels(m_models, m_deletedModelIds, this))
        ShowModels();
}

void TfrmEditAPub::cmdImportModelClick()
{
    int sourceId = -1;
    QString code, title;
    // With no picker set or a cancelled pick nothing changes; sourceId is used only after the
    // picker returned true.
    if (!ChoosePub || !ChoosePub(sourceId, code, title, this))
        return;

    // The list is replaced only by a list that could be read whole: queuing the current rows
    // for deletion before that would let the next save delete them for nothing.
    Result<QList<TPubModelRow>> copies = PubStore::ReadModelCopies(*DM, sourceId);
    if (!copies) {
        qWarning() << "reading the templates of announcement" << sourceId << "failed:" << copies.error();
        return;
    }
    // Only stored rows, with an ID above 0, are queued; unsaved rows are simply dropped. Example:
    // rows with IDs 12 and 0 queue only 12, and the list becomes the copies read from the chosen
    // announcement.
    for (const TPubModelRow& m : std::as_const(m_models))
        if (m.ID > 0)
            m_deletedModelIds.append(m.ID);
    m_models = std::move(*copies);
    ShowModels();
}

void TfrmEditAPub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // std::exchange sets the flag and returns its old value, so the widening runs on the first
    // show only.
    if (!std::exchange(m_widened, true))
        WidenToShowFields(this);
}

bool TfrmEditAPub::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFJ && event->type() == QEvent::MouseButtonDblClick) {
        sbFJClick();
        // Returning true consumes the double click, so the read-only box does not also select a
        // word from it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditAPub(int ID, QWidget* parent, int* savedId)
{
    TfrmEditAPub dlg(ID, parent);
    // When the read fails the dialog is never shown and false is returned.
    if (!dlg.ReadyData())
        return false;
    // The exec result is not used: Saved decides, since only a successful save sets it.
    dlg.exec();
    if (dlg.Saved() && savedId)
        *savedId = dlg.PubID();
    return dlg.Saved();
}
