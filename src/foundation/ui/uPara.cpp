/*
 * Builds and runs the system-parameter dialog on top of TRecordEditor. The constructor lays out
 * text boxes, the fee-style list, the catalogue-fee box, five switches and a picture and colour
 * panel, then seeds some controls from a default TParaRecord. ReadyData loads the single parameter
 * row through ParaStore, and SaveData writes every control back. The two picker buttons keep their
 * results in m_picture, m_newPicture and m_gridColor. ShowPicture and ShowColor paint those
 * members, and SaveData stores them. EditSysPara runs the dialog through RunEditor.
 */
#include "uPara.h"

#include "formats.h"
#include "messages.h"
#include "numberedit.h"
#include "uDM.h"
#include "wincolor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtDebug>

const QString Tfrmpara::MsgPictureUnreadable = QStringLiteral("选择的文件不是可以显示的图片！");
const QString Tfrmpara::MsgPictureNotWritten = QStringLiteral("参数已保存，但报名选号背景图保存失败！");

// Cancelling the file dialog yields an empty name, which SpeedButton1Click treats as "do nothing".
// Being a static std::function, it can be swapped for one that returns a fixed path.
std::function<QString(QWidget*)> Tfrmpara::ChoosePictureFile = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择资源附件图片"), QString(),
                                        QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                       "JPEG Image File (*.jpeg)"));
};

// QColorDialog::getColor returns an invalid colour when cancelled, and SpeedButton2Click checks
// for exactly that.
std::function<QColor(const QColor&, QWidget*)> Tfrmpara::ChooseColor = [](const QColor& initial, QWidget* parent) {
    return QColorDialog::getColor(initial, parent);
};

Tfrmpara::Tfrmpara(QWidget* parent) : TRecordEditor(-1, parent)
{
    setCaptions(QStringLiteral("系统参数设置"), QStringLiteral("系统参数设置"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Gives each box an object name so it can be found by name, for example with findChild.
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };

    EditEntName = line("EditEntName");
    EditAddress = line("EditAddress");
    EditOrderCity = line("EditOrderCity");
    EditOrderCitySmp = line("EditOrderCitySmp");
    EditBankName = line("EditBankName");
    EditBankNo = line("EditBankNo");
    grid->addWidget(label("单位名称"), row, 0, Qt::AlignRight);
    // row++ only on the last widget of a grid row. Two label/box pairs share a row across columns
    // 0–3, and a single box spans columns 1–3.
    grid->addWidget(EditEntName, row++, 1, 1, 3);
    grid->addWidget(label("单位地址"), row, 0, Qt::AlignRight);
    grid->addWidget(EditAddress, row++, 1, 1, 3);
    grid->addWidget(label("所属地市"), row, 0, Qt::AlignRight);
    grid->addWidget(EditOrderCity, row, 1);
    grid->addWidget(label("简称"), row, 2, Qt::AlignRight);
    grid->addWidget(EditOrderCitySmp, row++, 3);
    grid->addWidget(label("开户银行"), row, 0, Qt::AlignRight);
    grid->addWidget(EditBankName, row, 1);
    grid->addWidget(label("帐号"), row, 2, Qt::AlignRight);
    grid->addWidget(EditBankNo, row++, 3);

    cmbServerCustStyle = new QComboBox(this);
    cmbServerCustStyle->setObjectName(QStringLiteral("cmbServerCustStyle"));
    // The list position is the stored value. ReadyData maps a stored 0 to item 0 and any other
    // value to item 1, and SaveData stores currentIndex back.
    cmbServerCustStyle->addItems({QStringLiteral("分段累加计算  比如共120W，>100W部分20W按3%，小于部分按3.5%"),
                                  QStringLiteral("分段按比例    比如120万，直接按100-500W的比例3%")});
    grid->addWidget(label("服务费计算方式"), row, 0, Qt::AlignRight);
    grid->addWidget(cmbServerCustStyle, row++, 1, 1, 3);

    // The mask has no decimal part, which matches the "0" format that ReadyData writes into the
    // box.
    EditTLCust = new NumberEdit(QStringLiteral("9999999;1;_"), this);
    EditTLCust->setObjectName(QStringLiteral("EditTLCust"));
    auto* fee = new QHBoxLayout;
    fee->addWidget(EditTLCust);
    fee->addWidget(label("元"));
    fee->addStretch(1);
    grid->addWidget(label("默认图录费"), row, 0, Qt::AlignRight);
    grid->addLayout(fee, row++, 1, 1, 3);

    // Captures row by reference, so each call puts its check box on the next grid row and advances
    // the shared counter.
    auto check = [this, grid, &row](QCheckBox*& box, const char* name, const char* text) {
        box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(box, row++, 1, 1, 3);
    };
    check(chkCheckZCRInfo, "chkCheckZCRInfo", "启动拍卖前，必须输入拍卖主持，拍卖地点等关键信息");
    check(chkSHowHisPubOnStart, "chkSHowHisPubOnStart", "系统启动时默认显示历史公告/批次");
    check(chkCanUseDec, "chkCanUseDec", "允许减价拍卖");
    check(chkJJHPNoReg, "chkJJHPNoReg", "允许未报名的号牌参与竞价/成交");
    check(chkHintAutoBakOnClose, "chkHintAutoBakOnClose", "退出系统时自动备份");

    ImageBMBack = new QLabel(this);
    ImageBMBack->setObjectName(QStringLiteral("ImageBMBack"));
    // ShowPicture scales the picture to this fixed size while ignoring aspect ratio, so any image
    // fills the full 240×135 frame.
    ImageBMBack->setFixedSize(240, 135);
    ImageBMBack->setFrameShape(QFrame::StyledPanel);
    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedSize(60, 40);
    Memo1->setFrameShape(QFrame::StyledPanel);
    // Without autoFillBackground a QLabel does not paint its palette's Window colour, and the
    // swatch set by ShowColor would stay invisible.
    Memo1->setAutoFillBackground(true);
    SpeedButton1 = new QPushButton(QStringLiteral("重新选择背景图片"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("设置号牌网格背景色"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    grid->addWidget(label("报名选号背景图"), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(ImageBMBack, row, 1, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(SpeedButton1);
    side->addWidget(Memo1);
    side->addWidget(SpeedButton2);
    side->addStretch(1);
    grid->addLayout(side, row++, 3);

    cmdSave = addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    cmdCancel = addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("关闭(&X)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonBar());

    // Defaults; they stay when the table has no row.
    const TParaRecord defaults;
    // Only the fee style, two switches and the grid colour take defaults. The text boxes start
    // empty and the other switches start unchecked.
    cmbServerCustStyle->setCurrentIndex(defaults.ServerCustStyle);
    chkSHowHisPubOnStart->setChecked(defaults.SHowHisPubOnStart);
    chkHintAutoBakOnClose->setChecked(defaults.HintAutoBakOnClose);
    m_gridColor = ColorFromWinValue(defaults.HPSelectGridColor);
    // ShowColor must follow every change of m_gridColor, or the swatch shows a stale colour.
    ShowColor();

    // Passing this as the context disconnects these lambdas when the dialog is destroyed.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    EditEntName->setFocus();
}

void Tfrmpara::ShowColor()
{
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Window, m_gridColor);
    Memo1->setPalette(p);
    // The colour is also kept as the pmColor property, so it can be read without looking into the
    // palette.
    Memo1->setProperty("pmColor", m_gridColor);
}

void Tfrmpara::ShowPicture()
{
    // A null pixmap means no picture is set, so the label is emptied rather than left showing a
    // previous image.
    if (m_picture.isNull())
        ImageBMBack->clear();
    else
        ImageBMBack->setPixmap(m_picture.scaled(ImageBMBack->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool Tfrmpara::ReadyData()
{
    // DM is the shared database module. Without it nothing can be read, and the editor reports the
    // same error as a failed read.
    if (!DM) {
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    const Result<std::optional<TParaRecord>> read = ParaStore::ReadRecord(*DM);
    if (!read) {
        qWarning() << "parameters not read:" << read.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    // An empty table is not an error. The constructor's defaults stay, and no background picture
    // is loaded because the picture is read only after a row is found.
    if (!read->has_value())
        return true;
    const TParaRecord& p = **read;
    // Binds the editor to the row's ID, so that a later save updates this row.
    setRecord(p.ID, false);
    EditEntName->setText(p.EntName);
    EditAddress->setText(p.EntAddress);
    EditOrderCity->setText(p.OrderCity);
    EditOrderCitySmp->setText(p.OrderCitySmp);
    EditBankName->setText(p.BankName);
    EditBankNo->setText(p.BankNo);
    cmbServerCustStyle->setCurrentIndex(p.ServerCustStyle == 0 ? 0 : 1);
    // Formats the fee as a whole number, so a stored 150.0 shows as "150".
    EditTLCust->setText(FormatFloat(QStringLiteral("0"), p.DefaultTLCust));
    chkCheckZCRInfo->setChecked(p.CheckZCRInfo);
    chkSHowHisPubOnStart->setChecked(p.SHowHisPubOnStart);
    chkCanUseDec->setChecked(p.CanUseDec);
    chkJJHPNoReg->setChecked(p.JJHPNoReg);
    chkHintAutoBakOnClose->setChecked(p.HintAutoBakOnClose);
    // The row stores the colour as an integer value. WinValueFromColor in SaveData converts it
    // back.
    m_gridColor = ColorFromWinValue(p.HPSelectGridColor);
    ShowColor();
    const QString picture = ParaStore::BackPictureFile();
    // An empty file name means no picture has been saved. An unreadable file is only logged, and
    // the dialog still opens without it.
    if (!picture.isEmpty() && !m_picture.load(picture))
        qWarning() << "parameters: background picture unreadable:" << picture;
    ShowPicture();
    return true;
}

bool Tfrmpara::SaveData()
{
    // Starts from a fresh record and copies every control into it, so nothing is kept from what
    // ReadyData read.
    TParaRecord p;
    p.EntName = EditEntName->text();
    p.EntAddress = EditAddress->text();
    p.OrderCity = EditOrderCity->text();
    p.OrderCitySmp = EditOrderCitySmp->text();
    p.BankName = EditBankName->text();
    p.BankNo = EditBankNo->text();
    p.ServerCustStyle = cmbServerCustStyle->currentIndex();
    p.DefaultTLCust = EditTLCust->value();
    p.CheckZCRInfo = chkCheckZCRInfo->isChecked();
    p.SHowHisPubOnStart = chkSHowHisPubOnStart->isChecked();
    p.CanUseDec = chkCanUseDec->isChecked();
    p.JJHPNoReg = chkJJHPNoReg->isChecked();
    p.HintAutoBakOnClose = chkHintAutoBakOnClose->isChecked();
    p.HPSelectGridColor = WinValueFromColor(m_gridColor);
    // A missing DM becomes a failed Status, so it takes the same report-and-stay path as a failed
    // write.
    const Status saved = DM ? ParaStore::SaveRecord(*DM, p) : Status(Fail(QStringLiteral("no database")));
    if (!saved) {
        qWarning() << "parameters not saved:" << saved.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // The row is saved before the picture. If the picture write fails, the row is already stored,
    // the message says so, and false keeps the dialog open.
    if (!m_newPicture.isEmpty()) {
        const Status written = ParaStore::SaveBackPicture(m_newPicture);
        if (!written) {
            qWarning() << "parameters: background picture not written:" << written.error();
            ShowError(MsgPictureNotWritten, this);
            return false;
        }
        // Cleared only after a successful write, so a failed write is retried on the next save and
        // a later save does not copy the file again.
        m_newPicture.clear();
    }
    return true;
}

void Tfrmpara::SpeedButton1Click()
{
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty())
        return;
    // Loading into a local pixmap first means an unreadable file leaves both the shown picture and
    // the pending file unchanged.
    QPixmap picture;
    if (!picture.load(file)) {
        ShowWarning(MsgPictureUnreadable, this);
        return;
    }
    m_picture = picture;
    // Remembers the path so SaveData writes this file. m_picture is only what is displayed.
    m_newPicture = file;
    ShowPicture();
}

void Tfrmpara::SpeedButton2Click()
{
    const QColor chosen = ChooseColor(m_gridColor, this);
    if (!chosen.isValid())
        return;
    m_gridColor = chosen;
    ShowColor();
}

bool EditSysPara(QWidget* parent)
{
    // The dialog lives on the stack for the duration of RunEditor and is destroyed when it
    // returns.
    Tfrmpara frm(parent);
    return RunEditor(frm);
}
