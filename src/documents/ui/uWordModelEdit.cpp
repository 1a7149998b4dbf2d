/*
 * Edits one row of the template table: its name, lot type, kind, enabled state and rich-text
 * content. ReadyData copies the row into the widgets, and SaveData checks them and writes them
 * back through WordModelStore. TRecordEditor drives both, starting from EditWordModel. The "P"
 * button opens a menu built from fixed placeholder groups plus an extended-parameter chooser, and
 * each entry inserts "[<name>]" at the caret. m_unreadable carries over from read to save, so
 * content that failed to parse is overwritten only after the user agrees.
 */
#include "uWordModelEdit.h"

#include "messages.h"
#include "richdoceditor.h"
#include "taborder.h"
#include "uDM.h"
#include "uExdPara.h"
#include "uPreviewDoc.h"
#include "wordmodelstore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("新增/修改文档模板");

// The insertion menu: groups of placeholder names, each inserted as "[<name>]".
struct TPlaceholderGroup {
    // Title and names are UTF-8 literals, converted to QString only when BuildMenu runs.
    const char* title;
    QList<const char*> names;
};

const QList<TPlaceholderGroup>& placeholderGroups()
{
    // The list is built once, on first use. The same name can appear in several groups, and each
    // appearance becomes its own menu action.
    static const QList<TPlaceholderGroup> groups = {
        {"最高报价确认书",
         {"公告号", "拍品类型", "拍品编码", "拍卖序号", "数量", "单位", "拍品名称", "拍卖日期", "拍卖地点", "监督机构",
          "监督人", "拍卖会主持人", "拍卖主持人", "最高应价", "最高应价号牌", "最高单价", "最高总价", "最高应价人"}},
        {"成交确认书",
         {"交易单号", "拍卖日期", "拍卖地点", "提供方", "竞得人", "竞得人地址", "公告号", "拍品编码", "拍品名称", "保证金",
          "数量", "单位", "起始单价", "起始单价大写", "起始总价", "起始总价大写", "成交单价", "成交单价大写", "成交总价",
          "成交总价大写", "合同签订日期", "提供方", "号牌", "竞买人佣金比例", "竞买人佣金金额", "竞买人佣金金额大写",
          "提供方佣金比例", "提供方佣金金额", "提供方佣金金额大写", "成交总价+竞买人佣金", "成交总价+竞买人佣金大写"}},
        {"竞买资格", {"报名人", "公告号", "拍品编码", "拍品类型", "号牌", "拍卖时间", "拍卖地点", "当前日期"}},
        {"服务费收缴核算单",
         {"缴款单位", "缴纳金额", "缴纳金额大写", "公告号", "拍品编码", "拍品名称", "成交金额", "成交金额大写", "交易方式"}},
        {"其他", {"当前日期", "主办单位名称", "主办单位地址", "所属地市", "地市简称", "开户银行", "银行帐号"}},
    };
    return groups;
}

QComboBox* listBox(const QStringList& items, const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The list is not editable, so the current index is always an item position. SaveData stores
    // that index, so the item order defines the stored codes.
    box->setEditable(false);
    box->addItems(items);
    return box;
}

} // namespace

TfrmWordModelEdit::TfrmWordModelEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    setObjectName(QStringLiteral("frmWordModelEdit"));
    setCaptions(kCaption, kCaption);
    resize(900, 680);

    EditModelName = new QLineEdit(this);
    EditModelName->setObjectName(QStringLiteral("EditModelName"));
    cmbResType = listBox(WordModelStore::ResTypeShortNames(), QStringLiteral("cmbResType"), this);
    cmbUseType = listBox(WordModelStore::UseTypeNames(), QStringLiteral("cmbUseType"), this);
    cmbNowUse = listBox({QStringLiteral("禁用"), QStringLiteral("启用")}, QStringLiteral("cmbNowUse"), this);
    // A new template starts enabled (index 1 is "启用").
    cmbNowUse->setCurrentIndex(1);

    // A template is often named after its sale, which runs long: the name has a row of its own.
    auto* nameRow = new QHBoxLayout;
    auto* top = new QHBoxLayout;
    auto labelled = [&](QHBoxLayout* row, const QString& text, QWidget* w, int stretch) {
        auto* l = new QLabel(text, this);
        l->setBuddy(w);
        row->addWidget(l);
        row->addWidget(w, stretch);
    };
    labelled(nameRow, QStringLiteral("模板名称"), EditModelName, 1);
    labelled(top, QStringLiteral("应用拍品"), cmbResType, 1);
    labelled(top, QStringLiteral("模板类型"), cmbUseType, 1);
    labelled(top, QStringLiteral("启用状态"), cmbNowUse, 0);
    top->addStretch(1);

    auto* group = new QGroupBox(QStringLiteral("模型[]的文档内容："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    m_editor = new RichDocEditor(RichDocEditor::Kind::Template, group);
    m_editor->setObjectName(QStringLiteral("RichDocEditor1"));
    groupLayout->addWidget(m_editor);

    // The button is made a child of the editor and placed on the editor's toolbar, so it sits with
    // the formatting tools.
    sbInsert = new QToolButton(m_editor);
    sbInsert->setObjectName(QStringLiteral("sbInsert"));
    sbInsert->setText(QStringLiteral("P"));
    sbInsert->setToolTip(QStringLiteral("指标插入菜单"));
    m_editor->toolbar()->addWidget(sbInsert);
    BuildMenu();
    // The menu opens as the mouse button goes down, where the mouse is.
    connect(sbInsert, &QToolButton::pressed, this, [this] {
        // popup() does not block. Resetting the down state stops the button from looking pressed
        // while the menu is open.
        PopupMenu1->popup(QCursor::pos());
        sbInsert->setDown(false);
    });

    cmdPrint = addBarButton(QStringLiteral("cmdPrint"), QStringLiteral("打印"));
    cmdOutWord = addBarButton(QStringLiteral("cmdOutWord"), QStringLiteral("导出为Doc"));
    addConfirmButton(QStringLiteral("cmdSaveForChecker"), QStringLiteral("保存"));
    addCancelButton(QStringLiteral("cmdCLose"), QStringLiteral("取消(&X)"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintPreview(); });
    // Export goes straight to the editor's own slot, with no step in this window.
    connect(cmdOutWord, &QPushButton::clicked, m_editor, &RichDocEditor::ExportDoc);

    auto* root = new QVBoxLayout(this);
    root->addLayout(nameRow);
    root->addLayout(top);
    root->addWidget(group, 1);
    root->addLayout(buttonBar());
    // The page comes after the toolbar that acts on it: the font size box sends the focus into
    // the page, and Tab from the page goes on to the buttons.
    TabOrderFollowsLayout(this);
}

void TfrmWordModelEdit::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const TPlaceholderGroup& g : placeholderGroups()) {
        QMenu* sub = PopupMenu1->addMenu(QString::fromUtf8(g.title));
        for (const char* n : g.names) {
            const QString name = QString::fromUtf8(n);
            // `name` is captured by value because the loop's QString is gone once the iteration
            // ends.
            sub->addAction(name, this, [this, name] { InsertPlaceholder(name); });
        }
    }
    PopupMenu1->addSeparator();
    // The separator sets the extended-parameter chooser apart from the fixed placeholder groups.
    m_attrAction = PopupMenu1->addAction(QStringLiteral("扩展参数"), this, [this] { ChooseAttribute(); });
    m_attrAction->setObjectName(QStringLiteral("N30"));
}

void TfrmWordModelEdit::InsertPlaceholder(const QString& name)
{
    QTextEdit* edit = m_editor->textEdit();
    QTextCursor c = edit->textCursor();
    // The cursor is copied, changed and set back, so the caret ends just after the inserted text.
    c.insertText(QStringLiteral("[<") + name + QStringLiteral(">]"));
    edit->setTextCursor(c);
    // Focus returns to the page, so typing continues where the menu left off.
    edit->setFocus();
}

void TfrmWordModelEdit::ChooseAttribute()
{
    QString name;
    // A cancelled choice inserts nothing.
    if (SelectExdParaProperty(name, this))
        InsertPlaceholder(name);
}

void TfrmWordModelEdit::PrintPreview()
{
    ShowDocPreview(this, 10, m_editor);
}

bool TfrmWordModelEdit::ReadyData()
{
    const Result<TWordModelRow> row = WordModelStore::Read(*DM, recordId());
    if (!row) {
        qWarning() << "template" << recordId() << row.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    // If the row no longer exists, the editor turns into one for a new record (id -1), and the
    // widgets keep their defaults. For example, a template deleted in the meantime opens blank,
    // and saving inserts a new row.
    setRecord(row->Found ? row->ID : -1, !row->Found);
    if (!row->Found)
        return true;
    EditModelName->setText(row->ModelName);
    // Stored codes are clamped to the list range. For example, UseType 9 against five items shows
    // item 4, and -1 shows item 0. A later save writes the clamped index.
    cmbUseType->setCurrentIndex(qBound(0, row->UseType, cmbUseType->count() - 1));
    cmbResType->setCurrentIndex(qBound(0, row->ResType, cmbResType->count() - 1));
    // Any nonzero NowUse shows as enabled, and a save then stores it as 1.
    cmbNowUse->setCurrentIndex(row->NowUse == 0 ? 0 : 1);
    // Empty content leaves the editor as it was built, and m_unreadable stays false.
    if (!row->ModelContent.isEmpty()) {
        RichDoc doc;
        QString detail;
        const RichDocStatus status = RichDocIO::Read(row->ModelContent, doc, &detail);
        // The document is still handed to the editor after a failed read. m_unreadable is what
        // makes SaveData ask before replacing the stored content.
        if (status != RichDocStatus::Ok) {
            ShowMessageDetailed(MsgKind::Warning, RichDocIO::StatusMessage(status), detail, this);
            m_unreadable = true;
        }
        m_editor->SetDoc(doc);
        // Brings the toolbar in line with the document just loaded.
        m_editor->SyncToolbar();
    }
    return true;
}

bool TfrmWordModelEdit::SaveData()
{
    // Only a fully empty name is refused. A name made of spaces passes.
    if (EditModelName->text().isEmpty()) {
        ShowWarning(QStringLiteral("摸板名称不能为空！"), this);
        EditModelName->setFocus();
        return false;
    }
    // The editor shows the unreadable content as empty: only the user may let that replace it.
    if (m_unreadable && !AskYesNoWarning(RichDocIO::UnreadableReplaceQuestion, this, true))
        return false;
    TWordModelRow row;
    // A new row goes to the store with ID -1, and the store's result is taken as the row's id
    // below.
    row.ID = isNew() ? -1 : recordId();
    row.ModelName = EditModelName->text();
    row.UseType = cmbUseType->currentIndex();
    row.ResType = cmbResType->currentIndex();
    row.NowUse = cmbNowUse->currentIndex();
    QString error;
    row.ModelContent = RichDocIO::Write(m_editor->Doc(), &error);
    // An empty result from RichDocIO::Write counts as failure, and nothing reaches the database.
    if (row.ModelContent.isEmpty()) {
        qWarning() << "template content:" << error;
        ShowError(Msg::TempFileError, this);
        return false;
    }
    const Result<int> saved = WordModelStore::Save(*DM, row);
    if (!saved) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("保存数据发生错误！"), saved.error(), this);
        return false;
    }
    // The editor switches to the saved id and is no longer new, so a second save updates the same
    // row instead of inserting a copy.
    setRecord(*saved, false);
    m_editor->setModified(false);
    // The stored content has now been replaced, so later saves do not ask again.
    m_unreadable = false;
    return true;
}

bool EditWordModel(int id, QWidget* parent)
{
    TfrmWordModelEdit editor(id, parent);
    return RunEditor(editor);
}
