/*
 * Implements the property dialog for one text item of a screen template. EditFaceModelText builds
 * the dialog and loads the item with ReadyData. It runs the dialog modally and writes back with
 * SaveData only on acceptance. The placeholder menu and the two selection dialogs all end in
 * InsertPlaceholder, which wraps a name in "[<" and ">]" and inserts it into the text box. The two
 * colours are kept as Windows colour values and converted through FaceModelFile whenever they are
 * shown or offered to the colour dialog. A validator caps the text at MaxTextBytes in GBK.
 */
#include "uFaceModelEdit.h"

#include "designerops.h"
#include "entertonext.h"
#include "gbktext.h"
#include "numberedit.h"
#include "uCalcField.h"
#include "uExdPara.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Refuses any text longer than the item file's field may be in the Chinese code page; typing,
// pasting and inserting all pass through it.
class GbkByteLimit : public QValidator {
public:
    // The byte limit is checked on the encoded form, not the character count. A Chinese character
    // takes two GBK bytes, so 200 bytes hold 100 such characters or 200 ASCII ones.
    GbkByteLimit(int maxBytes, QObject* parent) : QValidator(parent), m_max(maxBytes) {}
    State validate(QString& input, int&) const override
    {
        // Invalid makes QLineEdit reject the whole edit and keep the previous text; there is no
        // intermediate state.
        return ToGbk(input).size() > m_max ? Invalid : Acceptable;
    }

private:
    int m_max;
};

// Sets the Base palette role, i.e. the box's background. It gives the text box its grey and turns
// the shadow box into a colour swatch.
void setBoxColor(QLineEdit* box, const QColor& color)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, color);
    box->setPalette(pal);
}

} // namespace

bool EditFaceModelText(TDisplayText& item, QWidget* parent)
{
    TfrmFaceModelEdit dlg(parent);
    dlg.ReadyData(item);
    // On cancel SaveData is never called, so `item` is left exactly as passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.SaveData(item);
    return true;
}

TfrmFaceModelEdit::TfrmFaceModelEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改文字（数据）属性"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Text.
    auto* textGroup = new QGroupBox(QStringLiteral("文本内容"), this);
    EditText = new QLineEdit(textGroup);
    EditText->setObjectName(QStringLiteral("EditText"));
    // The validator is parented to the text box and is deleted with it.
    EditText->setValidator(new GbkByteLimit(MaxTextBytes, EditText));
    setBoxColor(EditText, QColor(0xD3, 0xD3, 0xD3));
    EditText->setMinimumWidth(480);
    cmdFont = new QPushButton(QStringLiteral("设置字体"), textGroup);
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    cmdFontColor = new QPushButton(QStringLiteral("文字颜色"), textGroup);
    cmdFontColor->setObjectName(QStringLiteral("cmdFontColor"));
    cmdInsertCust = new QPushButton(QStringLiteral("插入常用指标"), textGroup);
    cmdInsertCust->setObjectName(QStringLiteral("cmdInsertCust"));
    cmdInsertExd = new QPushButton(QStringLiteral("插入扩展指标"), textGroup);
    cmdInsertExd->setObjectName(QStringLiteral("cmdInsertExd"));
    cmdInsertCalc = new QPushButton(QStringLiteral("插入计算指标"), textGroup);
    cmdInsertCalc->setObjectName(QStringLiteral("cmdInsertCalc"));
    // The insert buttons leave the focus in the text, which would otherwise drop its selection
    // before the placeholder could replace it.
    for (QPushButton* b : {cmdInsertCust, cmdInsertExd, cmdInsertCalc})
        b->setFocusPolicy(Qt::NoFocus);
    auto* textButtons = new QVBoxLayout;
    for (QPushButton* b : {cmdFont, cmdFontColor, cmdInsertCust, cmdInsertExd, cmdInsertCalc})
        textButtons->addWidget(b);
    textButtons->addStretch();
    auto* textLayout = new QHBoxLayout(textGroup);
    textLayout->addWidget(EditText, 1, Qt::AlignTop);
    textLayout->addLayout(textButtons);

    // Box.
    auto* boxGroup = new QGroupBox(QStringLiteral("文本位置"), this);
    EditLEft = new NumberEdit(QStringLiteral("9999"), boxGroup);
    EditLEft->setObjectName(QStringLiteral("EditLEft"));
    EditTop = new NumberEdit(QStringLiteral("9999"), boxGroup);
    EditTop->setObjectName(QStringLiteral("EditTop"));
    EditRight = new QLineEdit(boxGroup);
    EditRight->setObjectName(QStringLiteral("EditRight"));
    EditBottom = new QLineEdit(boxGroup);
    EditBottom->setObjectName(QStringLiteral("EditBottom"));
    // Right and bottom are display-only: they show the item's values and are handed back unchanged
    // to ApplyBoxTexts in SaveData.
    for (QLineEdit* e : {EditRight, EditBottom}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    auto* boxLayout = new QGridLayout(boxGroup);
    boxLayout->addWidget(new QLabel(QStringLiteral("左"), boxGroup), 0, 0);
    boxLayout->addWidget(EditLEft, 0, 1);
    boxLayout->addWidget(new QLabel(QStringLiteral("上"), boxGroup), 0, 2);
    boxLayout->addWidget(EditTop, 0, 3);
    boxLayout->addWidget(new QLabel(QStringLiteral("右"), boxGroup), 1, 0);
    boxLayout->addWidget(EditRight, 1, 1);
    boxLayout->addWidget(new QLabel(QStringLiteral("下"), boxGroup), 1, 2);
    boxLayout->addWidget(EditBottom, 1, 3);

    // Shadow and centring.
    chkShowShadow = new QCheckBox(QStringLiteral("显示阴影"), this);
    chkShowShadow->setObjectName(QStringLiteral("chkShowShadow"));
    EditShadowColor = new QLineEdit(this);
    EditShadowColor->setObjectName(QStringLiteral("EditShadowColor"));
    EditShadowColor->setReadOnly(true);
    EditShadowColor->setFixedWidth(60);
    // The filter lets a double click on the swatch open the colour dialog; see eventFilter.
    EditShadowColor->installEventFilter(this);
    sbCustCity = new QToolButton(this);
    sbCustCity->setObjectName(QStringLiteral("sbCustCity"));
    sbCustCity->setText(QStringLiteral("…"));
    chkHShowCenter = new QCheckBox(QStringLiteral("水平屏幕居中"), this);
    chkHShowCenter->setObjectName(QStringLiteral("chkHShowCenter"));
    chkAreaCenter = new QCheckBox(QStringLiteral("区域居中"), this);
    chkAreaCenter->setObjectName(QStringLiteral("chkAreaCenter"));
    auto* shadowRow = new QHBoxLayout;
    shadowRow->addWidget(chkShowShadow);
    shadowRow->addWidget(new QLabel(QStringLiteral("阴影颜色"), this));
    shadowRow->addWidget(EditShadowColor);
    shadowRow->addWidget(sbCustCity);
    shadowRow->addSpacing(16);
    shadowRow->addWidget(chkHShowCenter);
    shadowRow->addWidget(chkAreaCenter);
    shadowRow->addStretch();

    cmdOK = new QPushButton(QStringLiteral("确认(&E)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textGroup);
    layout->addWidget(boxGroup);
    layout->addLayout(shadowRow);
    layout->addLayout(buttons);

    buildPlaceholderMenu();
    connect(cmdFont, &QPushButton::clicked, this, &TfrmFaceModelEdit::chooseFont);
    connect(cmdFontColor, &QPushButton::clicked, this, &TfrmFaceModelEdit::chooseFontColor);
    // The popup is mapped from one pixel below the button's bottom edge to screen coordinates, so
    // the menu opens just under the button.
    connect(cmdInsertCust, &QPushButton::clicked, this, [this] {
        PopCust->popup(cmdInsertCust->mapToGlobal(QPoint(0, cmdInsertCust->height() + 1)));
    });
    connect(cmdInsertExd, &QPushButton::clicked, this, [this] {
        QString name;
        // The name is inserted only when the selection dialog reports a choice.
        if (SelectExdParaProperty(name, this))
            InsertPlaceholder(name);
    });
    connect(cmdInsertCalc, &QPushButton::clicked, this, [this] {
        QString name;
        if (SelectCalcField(name, this))
            InsertPlaceholder(name);
    });
    connect(sbCustCity, &QToolButton::clicked, this, &TfrmFaceModelEdit::chooseShadowColor);
    // The two centring boxes exclude each other. Checking one unchecks the other, but unchecking
    // does nothing, so both may be off. The other box's resulting toggled(false) does nothing, so
    // the two handlers do not loop.
    connect(chkHShowCenter, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkAreaCenter->setChecked(false);
    });
    connect(chkAreaCenter, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkHShowCenter->setChecked(false);
    });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    EnterToNextControl::install(this);
    EditText->setFocus();
}

void TfrmFaceModelEdit::buildPlaceholderMenu()
{
    PopCust = new QMenu(this);
    PopCust->setObjectName(QStringLiteral("PopCust"));
    // Each group ends with a separator, including the last, which sets it apart from the function
    // submenu.
    const QList<QStringList> groups = {
        {QStringLiteral("公告号"), QStringLiteral("公告标题"), QStringLiteral("拍卖会名称"), QStringLiteral("拍卖日期"),
         QStringLiteral("拍卖地点"), QStringLiteral("拍品总数")},
        {QStringLiteral("交易序号"), QStringLiteral("拍品编码"), QStringLiteral("拍品名称"), QStringLiteral("拍品类型"),
         QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("竟价单位"), QStringLiteral("起始价"),
         QStringLiteral("增价幅度")},
        {QStringLiteral("号牌"), QStringLiteral("单价"), QStringLiteral("成交价"), QStringLiteral("佣金"),
         QStringLiteral("服务费"), QStringLiteral("总价"), QStringLiteral("美圆总价"), QStringLiteral("港币总价"),
         QStringLiteral("欧圆总价")},
        {QStringLiteral("当前日期"), QStringLiteral("主办单位名称"), QStringLiteral("主办单位地址"),
         QStringLiteral("所属地市"), QStringLiteral("地市简称")},
    };
    for (const QStringList& group : groups) {
        for (const QString& name : group)
            PopCust->addAction(name, this, [this, name] { InsertPlaceholder(name); });
        PopCust->addSeparator();
    }
    QMenu* functions = PopCust->addMenu(QStringLiteral("函数"));
    functions->setObjectName(QStringLiteral("mnuFunctions"));
    for (const QString& name : {QStringLiteral("金额小写转大写"), QStringLiteral("日期小写转大写")})
        functions->addAction(name, this, [this, name] { InsertAtStart(name); });
}

void TfrmFaceModelEdit::ReadyData(const TDisplayText& item)
{
    // Set without the validator's say: a hand-edited file may hold a longer text, which the user
    // can then only shorten.
    EditText->setText(item.Text);
    QFont f(item.FontName);
    // A size of 0 or below keeps QFont's default point size.
    if (item.FontSize > 0)
        f.setPointSize(item.FontSize);
    f.setBold(item.FontBold);
    f.setItalic(item.FontItalic);
    f.setUnderline(item.FontUnderline);
    EditText->setFont(f);
    m_fontColor = item.FontColor;
    // Paints the stored font colour into the text box at once.
    showFontColor();
    EditLEft->setText(QString::number(item.Left));
    EditTop->setText(QString::number(item.Top));
    EditRight->setText(QString::number(item.Right));
    EditBottom->setText(QString::number(item.Bottom));
    chkShowShadow->setChecked(item.UseShadow);
    m_shadowColor = item.ShadowColor;
    showShadowColor();
    chkHShowCenter->setChecked(item.HShowCenter);
    // When the item has both flags set, checking chkAreaCenter here unchecks chkHShowCenter. Only
    // area centring survives, and SaveData then writes HShowCenter as false.
    chkAreaCenter->setChecked(item.HAlign);
}

void TfrmFaceModelEdit::SaveData(TDisplayText& item) const
{
    item.Text = EditText->text();
    const QFont f = EditText->font();
    item.FontName = f.family();
    // pointSize() is -1 for a font sized in pixels; the item then keeps its previous size.
    if (f.pointSize() > 0)
        item.FontSize = f.pointSize();
    item.FontColor = m_fontColor;
    item.FontBold = f.bold();
    item.FontItalic = f.italic();
    item.FontUnderline = f.underline();
    // All four box texts go over as typed, including the read-only right and bottom.
    TDesignerOps::ApplyBoxTexts(item, EditLEft->text(), EditTop->text(), EditRight->text(), EditBottom->text());
    item.UseShadow = chkShowShadow->isChecked();
    item.ShadowColor = m_shadowColor;
    item.HShowCenter = chkHShowCenter->isChecked();
    item.HAlign = chkAreaCenter->isChecked();
}

bool TfrmFaceModelEdit::InsertPlaceholder(const QString& name)
{
    // For the name 号牌 the marker is "[<号牌>]".
    const QString marker = QStringLiteral("[<") + name + QStringLiteral(">]");
    const QString before = EditText->text();
    // insert replaces any selection, and the validator applies to it. When the result would exceed
    // the byte limit, the text stays unchanged, and the comparison below yields false.
    EditText->insert(marker);
    EditText->setFocus();
    return EditText->text() != before || marker.isEmpty();
}

bool TfrmFaceModelEdit::InsertAtStart(const QString& name)
{
    // Without deselecting, the insert would replace the selected text instead of going to the
    // start.
    EditText->deselect();
    EditText->setCursorPosition(0);
    return InsertPlaceholder(name);
}

void TfrmFaceModelEdit::chooseFont()
{
    bool ok = false;
    // On cancel `ok` stays false and the box keeps its font.
    const QFont f = QFontDialog::getFont(&ok, EditText->font(), this, QStringLiteral("设置字体"));
    if (ok)
        EditText->setFont(f);
}

void TfrmFaceModelEdit::chooseFontColor()
{
    const QColor c = QColorDialog::getColor(FaceModelFile::ColorFromWin(m_fontColor), this);
    // getColor returns an invalid colour on cancel, which leaves the stored value untouched.
    if (!c.isValid())
        return;
    m_fontColor = FaceModelFile::ColorToWin(c);
    showFontColor();
}

void TfrmFaceModelEdit::chooseShadowColor()
{
    const QColor c = QColorDialog::getColor(FaceModelFile::ColorFromWin(m_shadowColor), this);
    if (!c.isValid())
        return;
    m_shadowColor = FaceModelFile::ColorToWin(c);
    showShadowColor();
}

void TfrmFaceModelEdit::showFontColor()
{
    QPalette pal = EditText->palette();
    // The font colour is shown as the Text role, so the grey background set in the constructor
    // stays.
    pal.setColor(QPalette::Text, FaceModelFile::ColorFromWin(m_fontColor));
    EditText->setPalette(pal);
}

void TfrmFaceModelEdit::showShadowColor()
{
    setBoxColor(EditShadowColor, FaceModelFile::ColorFromWin(m_shadowColor));
}

bool TfrmFaceModelEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditShadowColor && event->type() == QEvent::MouseButtonDblClick) {
        chooseShadowColor();
        // Returning true consumes the double click, so the line edit never sees it; all other
        // events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
