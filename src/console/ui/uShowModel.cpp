#include "uShowModel.h"

#include "apppaths.h"
#include "celltext.h"
#include "displayfill.h"
#include "facemodelcatalogue.h"
#include "facemodelstore.h"
#include "notifier.h"
#include "formats.h"
#include "gbktext.h"
#include "handoffreader.h"
#include "messages.h"
#include "resultsgrid.h"
#include "richdoc.h"
#include "secondscreen.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QBuffer>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include <cmath>

namespace {

QPointer<TfrmSHowModel> g_display;

// Decoded backgrounds by file, so that a bid does not decode the template's background again: the
// display switches between a handful of templates during a sale, each decoded once.
struct CachedPicture {
    QString path;
    QDateTime modified;
    qint64 size = 0;
    QImage image;
    QByteArray jpeg;   // the file's bytes when it is a JPEG (kept for saving unchanged)
};
constexpr qint64 PictureCacheBytes = 96LL * 1024 * 1024;

QList<CachedPicture>& pictureCache()
{
    static QList<CachedPicture> cache;
    return cache;
}

bool isJpeg(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&b) == "jpeg";
}

// Pictures are kept in a format that paints without conversion.
QImage forDrawing(const QImage& img)
{
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

bool loadPictureCached(const QString& path, QImage& image, QByteArray* jpeg, QString* error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("no picture file");
        return false;
    }
    QList<CachedPicture>& cache = pictureCache();
    const QDateTime modified = fi.lastModified();
    for (int i = 0; i < cache.size(); ++i) {
        const CachedPicture& c = cache.at(i);
        if (c.path == path && c.modified == modified && c.size == fi.size()) {
            image = c.image;
            if (jpeg)
                *jpeg = c.jpeg;
            cache.move(i, 0);
            return true;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    QImage decoded;
    if (!decoded.loadFromData(bytes) || decoded.isNull()) {
        if (error)
            *error = QStringLiteral("picture cannot be decoded");
        return false;
    }
    CachedPicture c;
    c.path = path;
    c.modified = modified;
    c.size = fi.size();
    c.image = forDrawing(decoded);
    if (isJpeg(bytes))
        c.jpeg = bytes;
    image = c.image;
    if (jpeg)
        *jpeg = c.jpeg;
    cache.prepend(std::move(c));
    // The newest picture always stays; older ones go once the cache holds more than its budget.
    qint64 bytesHeld = 0;
    for (int i = 0; i < cache.size(); ++i) {
        bytesHeld += cache.at(i).image.sizeInBytes() + cache.at(i).jpeg.size();
        if (i > 0 && bytesHeld > PictureCacheBytes) {
            cache.erase(cache.begin() + i, cache.end());
            break;
        }
    }
    return true;
}

// A picture shown once per lot is decoded as it comes and not kept.
bool loadPicture(const QString& path, QImage& image)
{
    QImage decoded;
    if (!decoded.load(path) || decoded.isNull())
        return false;
    image = forDrawing(decoded);
    return true;
}

// Nearest integer with halves going to the even neighbour.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

// Template font sizes are points on a 96 dpi screen; the pixel height is what the room sees.
int pixelSizeOfPoints(int points)
{
    if (points == 0)
        return 16;   // a zero size leaves the choice to the font, as the original screen did
    const qint64 p = std::abs(qint64(points));
    const qint64 px = (p * 96 + 36) / 72;
    return int(std::clamp<qint64>(px, 1, 2000));
}

QFont itemFont(const TDisplayText& t, int scaleDiv)
{
    QFont f(t.FontName);
    f.setPixelSize(pixelSizeOfPoints(t.FontSize / scaleDiv));
    f.setBold(t.FontBold);
    f.setItalic(t.FontItalic);
    f.setUnderline(t.FontUnderline);
    return f;
}

// Texts keep this far from the screen's left and right edges (the projector's frame may hide
// the outermost pixels), in full-size pixels.
constexpr int ScreenEdge = 16;

// The smallest face of the results table in the operator's third-size copy; the room's keeps
// the grid's own.
constexpr int SmallResultsFloorPixels = 4;

int clampInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Openers

static TfrmSHowModel* openDisplay(TShowMode mode, int initialModelId)
{
    auto* w = new TfrmSHowModel(mode);
    w->CurModelID = initialModelId;
    if (!w->ReadyData()) {
        delete w;
        return nullptr;
    }
    return w;
}

bool ShowFaceModelSmall(int initialModelId)
{
    TfrmSHowModel* w = openDisplay(TShowMode::Small, initialModelId);
    if (!w)
        return false;
    w->fitSmallWindow();
    g_display = w;
    w->show();
    return true;
}

bool ShowFaceModelScreen2(int initialModelId)
{
    if (!SecondScreen()) {
        ShowWarningTitled(QStringLiteral("友情提示"), MsgNoScreen2);
        return false;
    }
    TfrmSHowModel* w = openDisplay(TShowMode::Screen2, initialModelId);
    if (!w)
        return false;
    w->setGeometry(SecondScreenWindowRect());
    g_display = w;
    w->show();
    return true;
}

static bool openDesigner(int modelId, bool viewOnly, QWidget* parent)
{
    auto* w = new TfrmSHowModel(TShowMode::Designer, parent);
    w->CurModelID = modelId;
    if (!w->ReadyData()) {
        delete w;
        return false;
    }
    const bool saved = w->RunDesigner(viewOnly);
    delete w;
    return saved;
}

bool EditFaceModel(int modelId, QWidget* parent)
{
    return openDesigner(modelId, false, parent);
}

bool ViewFaceModel(int modelId, QWidget* parent)
{
    openDesigner(modelId, true, parent);
    return false;
}

void TfrmSHowModel::fitSmallWindow()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect p = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(p.left() + p.width() - 341, p.top(), 341, 256);
    const QRect pic = PanelPIC->geometry();
    PanelPIC->setGeometry(pic.left() / ScaleDiv, pic.top() / ScaleDiv, pic.width() / ScaleDiv, pic.height() / ScaleDiv);
    Panel1->hide();
}

// ---------------------------------------------------------------------------------------------
// Paper

TPaperBox::TPaperBox(TfrmSHowModel* owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Paper"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TPaperBox::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    m_owner->paintPaper(p, e->region());
    p.end();
    ++m_owner->m_paintCount;
    emit m_owner->PaperPainted();
}

// ---------------------------------------------------------------------------------------------
// Window

TfrmSHowModel::TfrmSHowModel(TShowMode mode, QWidget* parent)
    : QWidget(parent,
              mode == TShowMode::Designer
                  ? Qt::Window | Qt::FramelessWindowHint
                  : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      Mode(mode)
{
    setWindowTitle(QStringLiteral("拍卖显示模版"));
    SmallMode = mode == TShowMode::Small;
    Screen2Mode = mode == TShowMode::Screen2;
    ScaleDiv = SmallMode ? 3 : 1;
    CurResID = -1;
    ReloadPicture = false;

    // Creation: 1024 x 768 at the top of the primary screen, centred.
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect p = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(p.left() + std::max(0, (p.width() - 1024) / 2), p.top(), 1024, 768);

    buildControls();

    TimerReadyPara = new QTimer(this);
    TimerReadyPara->setObjectName(QStringLiteral("TimerReadyPara"));
    TimerReadyPara->setInterval(50);
    connect(TimerReadyPara, &QTimer::timeout, this, &TfrmSHowModel::TimerReadyParaTimer);

    if (isDisplay()) {
        // The room's screen: it must never take Enter, "+" or "-" away from the console.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        KeepKeyboardFocusAway(this);
        Panel1->hide();
        TimerReadyPara->start();
        connect(&Notifier(), &TNotifier::displayCloseRequested, this, &TfrmSHowModel::CloseRequested);
        // The console of this process says when it has put an update in place; the poll stays for
        // a writer that does not (a display in another process).
        connect(&Notifier(), &TNotifier::handoffWritten, this, &TfrmSHowModel::kickPoll);
    }
    DrawPaper();
}

TfrmSHowModel::~TfrmSHowModel() = default;

TfrmSHowModel* TfrmSHowModel::DisplayWindow()
{
    return g_display.data();
}

void TfrmSHowModel::buildControls()
{
    Paper = new TPaperBox(this);

    PanelPIC = new QWidget(this);
    PanelPIC->setObjectName(QStringLiteral("PanelPIC"));
    PanelPIC->setGeometry(m_picDefault);
    PanelPIC->hide();
    ImageDesp = new QLabel(PanelPIC);
    ImageDesp->setObjectName(QStringLiteral("ImageDesp"));
    ImageDesp->setGeometry(0, 0, m_picDefault.width(), m_picDefault.height());
    ImageDesp->setFocusPolicy(Qt::NoFocus);

    PanelCG = new QWidget(this);
    PanelCG->setObjectName(QStringLiteral("PanelCG"));
    PanelCG->setAutoFillBackground(true);
    auto* cgLayout = new QVBoxLayout(PanelCG);
    cgLayout->setContentsMargins(0, 0, 0, 0);
    cgLayout->setSpacing(0);
    PanelCGTitle = new QLabel(PanelCG);
    PanelCGTitle->setObjectName(QStringLiteral("PanelCGTitle"));
    PanelCGTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("黑体"));
    if (SmallMode)
        titleFont.setPixelSize(pixelSizeOfPoints(9));
    else
        titleFont.setPixelSize(33);
    PanelCGTitle->setFont(titleFont);
    PanelCGTitle->setMinimumHeight(SmallMode ? 16 : 48);
    Grid = new QTableView(PanelCG);
    Grid->setObjectName(QStringLiteral("Grid"));
    ResultsTable::SetupGrid(Grid);
    // Nobody scrolls the room's table: it is laid out for the window it fills (the designer's
    // copy is never shown, so it stays as set up).
    if (isDisplay())
        ResultsTable::FitToView(Grid, PanelCGTitle, SmallMode ? SmallResultsFloorPixels : 0);
    Grid->viewport()->installEventFilter(this);
    cgLayout->addWidget(PanelCGTitle);
    cgLayout->addWidget(Grid, 1);
    PanelCG->hide();

    PanelFJDoc = new QWidget(this);
    PanelFJDoc->setObjectName(QStringLiteral("PanelFJDoc"));
    auto* docLayout = new QVBoxLayout(PanelFJDoc);
    docLayout->setContentsMargins(0, 0, 0, 0);
    rve = new QTextBrowser(PanelFJDoc);
    rve->setObjectName(QStringLiteral("rve"));
    rve->setFocusPolicy(Qt::NoFocus);
    rve->setOpenLinks(false);
    docLayout->addWidget(rve);
    PanelFJDoc->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    EditModelName = new QLineEdit(Panel1);
    EditModelName->setObjectName(QStringLiteral("EditModelName"));
    cmbModelType = new QComboBox(Panel1);
    cmbModelType->setObjectName(QStringLiteral("cmbModelType"));
    cmbModelType->addItems({QStringLiteral("0:系统名称"), QStringLiteral("1:承办信息"), QStringLiteral("2:拍卖纪律"),
                            QStringLiteral("3:拍卖规则"), QStringLiteral("4:拍品资料"), QStringLiteral("5:竞价显示"),
                            QStringLiteral("6:流拍显示"), QStringLiteral("7:交易成功"), QStringLiteral("8:中场提示")});
    chkIncludePIC = new QCheckBox(QStringLiteral("显示图片"), Panel1);
    chkIncludePIC->setObjectName(QStringLiteral("chkIncludePIC"));
    bar->addWidget(new QLabel(QStringLiteral("模板名称"), Panel1));
    bar->addWidget(EditModelName, 1);
    bar->addWidget(new QLabel(QStringLiteral("模板类型"), Panel1));
    bar->addWidget(cmbModelType);
    bar->addWidget(chkIncludePIC);

    Paper->installEventFilter(this);
    if (!isDisplay())
        buildDesigner();
    layoutLayers();
}

void TfrmSHowModel::layoutLayers()
{
    const QRect all(0, 0, width(), height());
    // The designer's paper begins below its toolbar; item boxes are relative to the paper.
    Paper->setGeometry(isDisplay() ? all : all.adjusted(0, designerBarHeight(), 0, 0));
    PanelCG->setGeometry(all);
    PanelFJDoc->setGeometry(all);
    Panel1->setGeometry(0, 0, width(), isDisplay() ? Panel1->sizeHint().height() : designerBarHeight());
    Paper->lower();
    PanelPIC->raise();
    PanelCG->raise();
    PanelFJDoc->raise();
    Panel1->raise();
}

int TfrmSHowModel::designerBarHeight() const
{
    return std::max(DesignerBarHeight, Panel1->sizeHint().height());
}

void TfrmSHowModel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutLayers();
    DrawPaper();
}

void TfrmSHowModel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!isDisplay())
        return;
    Notifier().SetDisplayShown(true);
    if (Screen2Mode) {
        Panel1->hide();
        const QRect target = SecondScreenWindowRect();
        if (geometry() != target)
            setGeometry(target);
    }
}

void TfrmSHowModel::closeEvent(QCloseEvent* e)
{
    if (isDisplay()) {
        m_closing = true;
        TimerReadyPara->stop();
        Notifier().SetDisplayShown(false);
    }
    e->accept();
    if (!isDisplay())
        emit DesignerClosed();
}

bool TfrmSHowModel::eventFilter(QObject* watched, QEvent* event)
{
    if (!isDisplay()) {
        if (watched == Paper)
            return paperEvent(event) || QWidget::eventFilter(watched, event);
        if (watched == PanelPIC && event->type() == QEvent::Resize)
            layoutPictureButtons();
        return QWidget::eventFilter(watched, event);
    }
    if (SmallMode && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if ((watched == Paper && me->button() == Qt::LeftButton) || watched == Grid->viewport()) {
            askCloseSmall();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSHowModel::askCloseSmall()
{
    if (!AskYesNoWarning(QStringLiteral("您确认退出拍卖显示吗？"), this))
        return;
    QScreen* primary = QGuiApplication::primaryScreen();
    const int half = (primary ? primary->geometry().width() : 1024) / 2;
    if (width() < half)
        close();
}

// ---------------------------------------------------------------------------------------------
// Template load and save

QString TfrmSHowModel::GetAItemInContent(const QString& key, const QString& line)
{
    return FaceModelFile::GetAItemInContent(key, line);
}

QString TfrmSHowModel::GetContentFromItem(const TDisplayText& item)
{
    return FaceModelFile::ItemLine(item);
}

bool TfrmSHowModel::ReadyAField(const QString& line)
{
    std::optional<TDisplayText> t = FaceModelFile::ParseLine(line);
    if (!t)
        return false;
    Items.append(std::move(*t));
    return true;
}

bool TfrmSHowModel::loadBackground(const QString& fileName, QString* error)
{
    QImage img;
    QByteArray jpeg;
    if (!loadPictureCached(fileName, img, &jpeg, error))
        return false;
    ImageBack = img;
    m_backJpeg = jpeg;
    return true;
}

void TfrmSHowModel::applyRow(const TFaceModelRow& row)
{
    EditModelName->setText(row.ModelName);
    cmbModelType->setCurrentIndex(row.ModelType >= 0 && row.ModelType < cmbModelType->count() ? row.ModelType : -1);
    chkIncludePIC->setChecked(row.IncludePIC == 1);
}

bool TfrmSHowModel::ReadyData()
{
    auto fail = [this](const QString& why) {
        qWarning() << "template" << CurModelID << "cannot be loaded:" << why;
        ShowError(Msg::ReadDbError, isDisplay() ? messageParent() : this);
        return false;
    };
    if (!DM)
        return fail(QStringLiteral("no database"));
    const TFaceTemplate& tpl = m_content.Template(*DM, CurModelID);
    if (!tpl.RowRead)
        return fail(tpl.Error);
    applyRow(tpl.Row);
    if (chkIncludePIC->isChecked()) {
        PanelPIC->setGeometry(tpl.Row.Pic);
        ImageDesp->setGeometry(0, 0, tpl.Row.Pic.width(), tpl.Row.Pic.height());
        PanelPIC->show();
    }
    QString error;
    if (!tpl.BackFile.isEmpty() && !loadBackground(tpl.BackFile, &error))
        return fail(error);
    if (!tpl.ok())
        return fail(tpl.Error);
    Items = tpl.Items;
    CurItem = -1;
    ListSave = tpl.Lines;
    // The display shows its first template before any update filled it.
    if (isDisplay())
        DisplayFill::BlankUnfilled(Items);
    DrawPaper();
    return true;
}

bool TfrmSHowModel::SaveBackImage(int id)
{
    if (ImageBack.isNull())
        return true;
    QByteArray bytes = m_backJpeg;
    if (bytes.isEmpty()) {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        if (!ImageBack.convertToFormat(QImage::Format_RGB32).save(&b, "JPG"))
            return false;
    }
    QString error;
    if (!WriteFileAtomic(FaceModelFile::BackFileName(id), bytes, &error)) {
        qWarning() << "template background not written:" << error;
        return false;
    }
    return true;
}

bool TfrmSHowModel::SaveMAP(int id)
{
    ListSave.clear();
    for (const TDisplayText& t : std::as_const(Items))
        ListSave.append(FaceModelFile::ItemLine(t));
    QString error;
    if (!WriteGbkLines(FaceModelFile::ItemFileName(id), ListSave, &error)) {
        qWarning() << "template items not written:" << error;
        return false;
    }
    return true;
}

bool TfrmSHowModel::SaveData()
{
    if (EditModelName->text().isEmpty()) {
        ShowWarning(QStringLiteral("请输入模板名称！"), this);
        EditModelName->setFocus();
        return false;
    }
    TFaceModelRow row;
    row.ID = CurModelID;
    row.ModelType = std::max(0, cmbModelType->currentIndex());
    row.ModelName = EditModelName->text();
    row.IncludePIC = chkIncludePIC->isChecked() ? 1 : 0;
    row.Pic = PanelPIC->geometry();
    const Result<int> stored = DM ? FaceModelStore::SaveRow(*DM, row) : Result<int>(Fail(QStringLiteral("no database")));
    if (!stored) {
        qWarning() << "template row not stored:" << stored.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // A file that cannot be written is a failed save: the row alone would show an old picture
    // or old texts the next time the template is used, and a new row nothing at all, so a new
    // one goes again.
    const bool added = *stored != row.ID;
    if (!SaveBackImage(*stored) || !SaveMAP(*stored)) {
        if (added) {
            if (const Status removed = FaceModelCatalogue::Delete(*DM, *stored); !removed)
                qWarning() << "template row without its files stays:" << removed.error();
        } else {
            CurModelID = *stored;
        }
        ShowError(Msg::SaveError, this);
        return false;
    }
    CurModelID = *stored;
    return true;
}

void TfrmSHowModel::AddANewText(int x, int y)
{
    m_ops.AddANewText(x, y);
    AddTextMode = false;
    Paper->unsetCursor();
    DrawPaper();
}

bool TfrmSHowModel::SetBackImageFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QImage img;
    if (!img.loadFromData(bytes) || img.isNull())
        return false;
    ImageBack = forDrawing(img);
    m_backJpeg = isJpeg(bytes) ? bytes : QByteArray();
    DrawPaper();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The poll

void TfrmSHowModel::kickPoll()
{
    if (m_kickPending || m_closing)
        return;
    m_kickPending = true;
    QTimer::singleShot(0, this, [this] {
        m_kickPending = false;
        TimerReadyParaTimer();
    });
}

void TfrmSHowModel::suspendPoll()
{
    m_busy = true;
    TimerReadyPara->stop();
}

void TfrmSHowModel::resumePoll()
{
    m_busy = false;
    if (!m_closing)
        TimerReadyPara->start();
}

void TfrmSHowModel::reportError(const QString& text)
{
    // One message per update: the room should not see a stack of boxes for one bad template.
    if (m_errorShown)
        return;
    m_errorShown = true;
    ShowError(text, messageParent());
}

QWidget* TfrmSHowModel::messageParent() const
{
    // The display never takes the focus, so the active window is the console (or one of its
    // dialogs). A box on the display's own screen would sit where the confined mouse cannot go.
    QWidget* active = QApplication::activeWindow();
    return active && active != this ? active : nullptr;
}

void TfrmSHowModel::reportTemplateError(bool failed)
{
    if (!failed) {
        // Mended: a later breakage of the same template is told again.
        m_templateErrorsTold.remove(CurModelID);
        return;
    }
    if (m_templateErrorsTold.contains(CurModelID))
        return;
    m_templateErrorsTold.insert(CurModelID);
    reportError(Msg::ReadDbError);
}

void TfrmSHowModel::TimerReadyParaTimer()
{
    if (!isDisplay() || m_busy || m_closing)
        return;
    using namespace HandOffRead;
    QStringList lines;
    // A file that does not parse is treated as absent: it stays where it is (a writer may still
    // replace it) and does not hold up the files behind it.
    auto readFile = [&lines](const char* name) {
        const QString file = WorkFile(name);
        return QFileInfo::exists(file) && ReadLines(file, lines);
    };
    if (const auto u = readFile(ModelIDFile) ? ParseModelID(lines) : std::nullopt) {
        // The pair is applied only when both halves are there; until then nothing changes on
        // screen and the rest waits behind it.
        if (QFileInfo::exists(WorkFile(ParasFile)))
            applyModelUpdate(u->modelId, u->lotId);
        return;
    }
    if (const auto name = readFile(FJIDFile) ? ParseFileName(lines) : std::nullopt) {
        applyAttachmentPicture(*name);
        return;
    }
    if (const auto name = readFile(FJDocIDFile) ? ParseFileName(lines) : std::nullopt) {
        applyAttachmentDocument(*name);
        return;
    }
    if (const auto id = readFile(PMCGFile) ? ParsePMCG(lines) : std::nullopt)
        applyResults(*id);
}

void TfrmSHowModel::beginUpdate()
{
    suspendPoll();
    m_errorShown = false;
}

QString TfrmSHowModel::leaveTemplateFor(const QString& name)
{
    beginUpdate();
    PanelFJDoc->hide();
    PanelPIC->hide();
    CurModelID = -1;
    Items.clear();
    CurItem = -1;
    return FindFileNoCase(AppFile(QStringLiteral("DB/FJImage")), name);
}

void TfrmSHowModel::applyModelUpdate(int modelId, int lotId)
{
    using namespace HandOffRead;
    beginUpdate();
    PanelCG->hide();
    PanelFJDoc->hide();
    if (modelId != CurModelID || lotId != CurResID) {
        ReloadPicture = true;
        PanelPIC->hide();
    }
    CurModelID = modelId;
    CurResID = lotId;
    ReadyBasicModel();

    QStringList paras;
    if (!ReadLines(WorkFile(ParasFile), paras)) {
        resumePoll();
        return;
    }
    ListPara = paras;
    ReadyAllPara();
    QFile::remove(WorkFile(ModelIDFile));
    QFile::remove(WorkFile(ParasFile));
    showNow();
    resumePoll();
}

void TfrmSHowModel::applyAttachmentPicture(const QString& name)
{
    const QString path = leaveTemplateFor(name);
    PanelCG->hide();
    if (!path.isEmpty()) {
        QString error;
        if (!loadBackground(path, &error))
            qWarning() << "attachment picture not shown:" << error;
    }
    QFile::remove(HandOffRead::WorkFile(HandOffRead::FJIDFile));
    showNow();
    resumePoll();
}

void TfrmSHowModel::applyAttachmentDocument(const QString& name)
{
    // The results table, if it is up, stays beneath the document.
    const QString path = leaveTemplateFor(name);
    RichDoc doc;
    const RichDocStatus status = path.isEmpty() ? RichDocStatus::Missing : RichDocIO::Load(path, doc);
    if (status == RichDocStatus::Ok) {
        RichDocIO::ToTextDocument(doc, *rve->document());
    } else if (status != RichDocStatus::Missing) {
        // Not a document of ours: the room sees an empty page, the operator the reason.
        rve->document()->clear();
        reportError(RichDocIO::StatusMessage(status));
    }
    PanelFJDoc->show();
    PanelFJDoc->raise();
    QFile::remove(HandOffRead::WorkFile(HandOffRead::FJDocIDFile));
    DrawPaper();
    resumePoll();
}

void TfrmSHowModel::applyResults(int pubId)
{
    beginUpdate();
    PanelFJDoc->hide();
    PanelPIC->hide();
    ReadyCountData(pubId);
    PanelCG->show();
    PanelCG->raise();
    QFile::remove(HandOffRead::WorkFile(HandOffRead::PMCGFile));
    resumePoll();
}

void TfrmSHowModel::showNow()
{
    DrawPaper();
    // The room sees the change now, not after whatever else waits in the event queue (the
    // console's own repaint after a bid, for one).
    if (Paper->isVisible() && !m_dirty.isEmpty())
        Paper->repaint(m_dirty);
}

void TfrmSHowModel::CloseRequested()
{
    if (!ShowWindowCloseReq || m_closing)
        return;
    Notifier().DisplayCloseTaken();
    close();
}

// ---------------------------------------------------------------------------------------------
// Template update

void TfrmSHowModel::ReadyBasicModel()
{
    if (!DM) {
        reportError(Msg::ReadDbError);
        return;
    }
    // Kept between updates: a bid on the same template reads neither its row nor its files.
    const TFaceTemplate& tpl = m_content.Template(*DM, CurModelID);
    bool failed = false;
    if (!tpl.RowRead) {
        qWarning() << "template row unreadable:" << tpl.Error;
        failed = true;
    } else {
        applyRow(tpl.Row);
        if (!chkIncludePIC->isChecked()) {
            PanelPIC->hide();
        } else if (ReloadPicture) {
            const QRect& stored = tpl.Row.Pic;
            const QRect pic(stored.left() / ScaleDiv, stored.top() / ScaleDiv, stored.width() / ScaleDiv,
                            stored.height() / ScaleDiv);
            PanelPIC->setGeometry(pic);
            ImageDesp->setGeometry(0, 0, pic.width(), pic.height());
            PanelPIC->hide();
        }
    }

    QString error;
    if (!tpl.BackFile.isEmpty() && !loadBackground(tpl.BackFile, &error)) {
        qWarning() << "template background unreadable:" << error;
        failed = true;
    }
    Items = tpl.Items;
    CurItem = -1;
    if (tpl.RowRead && !tpl.ok()) {
        // The items before a bad line stay, as the load went that far.
        qWarning() << "template items unreadable:" << tpl.Error;
        failed = true;
    }
    reportTemplateError(failed);
}

QString TfrmSHowModel::mainPicturePath(const QString& value) const
{
    // The value names the lot's main picture; only pictures among the lot attachments are shown,
    // whatever the file says.
    const QString folder = AppFile(QStringLiteral("DB/FJImage"));
    if (IsPlainFileName(value))
        return FindFileNoCase(folder, value);
    const QFileInfo fi(value);
    if (!fi.isAbsolute())
        return {};
    const QString dir = QDir::cleanPath(fi.absolutePath());
    bool inside = dir == QDir::cleanPath(folder);
    if (!inside) {
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        inside = !canonical.isEmpty() && canonical == QFileInfo(folder).canonicalFilePath();
    }
    return inside ? FindFileNoCase(folder, fi.fileName()) : QString();
}

void TfrmSHowModel::ReadyAllPara()
{
    // Console values, the lot's attributes, its start price and increment, then the calculated
    // values; the lot's values are kept until the lot changes.
    if (!DM)
        return;
    TDisplayContent::Filled filled = m_content.Fill(*DM, CurResID, ListPara);
    Items = std::move(filled.Items);
    ListPara = std::move(filled.ListPara);
    // A template's markup is for its author, not the room: what no source supplied shows empty.
    if (isDisplay())
        DisplayFill::BlankUnfilled(Items);
    if (!filled.MainMap || !ReloadPicture)
        return;
    ReloadPicture = false;
    const QString& value = *filled.MainMap;
    const QString path = value.isEmpty() ? QString() : mainPicturePath(value);
    // A picture that cannot be shown leaves the area hidden rather than showing the previous
    // lot's picture for this one.
    const bool loaded = !path.isEmpty() && ReadyImage(path, true);
    if (!loaded) {
        PictureDesp = QImage();
        ImageDesp->clear();
    }
    PanelPIC->setVisible(loaded && chkIncludePIC->isChecked());
}

bool TfrmSHowModel::ReadyImage(const QString& fileName, bool shrink)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QImage img;
    if (!loadPicture(fileName, img) || img.width() <= 0 || img.height() <= 0)
        return false;
    const QRect area = PanelPIC->geometry();
    const double fx = img.width() > area.width() ? double(area.width()) / img.width() : 1.0;
    const double fy = img.height() > area.height() ? double(area.height()) / img.height() : 1.0;
    const double f = std::min(fx, fy);
    const int w = std::max(1, roundHalfEven(img.width() * f));
    const int h = std::max(1, roundHalfEven(img.height() * f));
    const int dx = (area.width() - w) / 2;
    const int dy = (area.height() - h) / 2;
    PictureDesp = (w == img.width() && h == img.height())
                      ? img
                      : img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImageDesp->setPixmap(QPixmap::fromImage(PictureDesp));
    if (shrink) {
        PanelPIC->setGeometry(area.left() + dx, area.top() + dy, w, h);
        ImageDesp->setGeometry(0, 0, w, h);
    } else {
        ImageDesp->setGeometry(dx, dy, w, h);
    }
    return true;
}

bool TfrmSHowModel::ReadyCountData(int pubId)
{
    if (!DM)
        return false;
    const ResultsTable::Data data = ResultsTable::Build(*DM, pubId);
    PanelCGTitle->setText(data.title);
    ResultsTable::FillGrid(Grid, data);
    return data.hasTotals;
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRect TfrmSHowModel::GetBackRect() const
{
    if (ImageBack.isNull())
        return {};
    const int ww = width(), wh = height();
    const int pw = ImageBack.width(), ph = ImageBack.height();
    const double fx = pw > ww ? double(ww) / pw : 1.0;
    const double fy = ph > wh ? double(wh) / ph : 1.0;
    const double f = std::min(fx, fy);
    const int w = roundHalfEven(pw * f);
    const int h = roundHalfEven(ph * f);
    return QRect((ww - w) / 2, (wh - h) / 2, w, h);
}

bool TfrmSHowModel::TPlacedText::operator==(const TPlacedText& o) const
{
    return bounds == o.bounds && at == o.at && shadowAt == o.shadowAt && useShadow == o.useShadow
           && selected == o.selected && color == o.color && shadow == o.shadow && frame == o.frame
           && handleTopLeft == o.handleTopLeft && handleBottomRight == o.handleBottomRight && fontKey == o.fontKey
           && text == o.text;
}

void TfrmSHowModel::DrawPaper()
{
    const QRect paper(QPoint(0, 0), size());
    bool whole = m_placedSize != paper.size() || m_placedGrid != ShowAlignGrid;

    // The background is scaled and converted once per picture and window size; a bid paints
    // parts of it from the pixmap as they are.
    const QRect backRect = GetBackRect();
    const qint64 backKey = ImageBack.isNull() ? 0 : ImageBack.cacheKey();
    if (backKey != m_backKey || backRect != m_backRect) {
        if (ImageBack.isNull() || backRect.isEmpty())
            m_back = QPixmap();
        else if (backRect.size() == ImageBack.size())
            m_back = QPixmap::fromImage(ImageBack);
        else
            m_back = QPixmap::fromImage(ImageBack.scaled(backRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_backKey = backKey;
        m_backRect = backRect;
        whole = true;
    }

    QList<TPlacedText> placed;
    placed.reserve(Items.size());
    for (TDisplayText& t : Items)
        if (t.LabelType == 0) {
            const qsizetype i = placed.size();
            placed.append(placeText(t, i < m_placed.size() ? &m_placed.at(i) : nullptr));
        }

    QRegion dirty;
    if (whole) {
        dirty = paper;
    } else {
        // A text that moved or changed is painted over where it was and where it is now.
        const qsizetype n = std::max(placed.size(), m_placed.size());
        for (qsizetype i = 0; i < n; ++i) {
            const TPlacedText* was = i < m_placed.size() ? &m_placed.at(i) : nullptr;
            const TPlacedText* now = i < placed.size() ? &placed.at(i) : nullptr;
            if (was && now && *was == *now)
                continue;
            if (was)
                dirty += was->bounds & paper;
            if (now)
                dirty += now->bounds & paper;
        }
    }
    m_placed = std::move(placed);
    m_placedSize = paper.size();
    m_placedGrid = ShowAlignGrid;
    m_dirty = dirty;
    if (!dirty.isEmpty())
        Paper->update(dirty);
}

TfrmSHowModel::TPlacedText TfrmSHowModel::placeText(TDisplayText& t, const TPlacedText* previous)
{
    TPlacedText out;
    // Fonts are kept by their description: a template's items use a handful, placed on every bid.
    out.baseKey = t.FontName + u'|' + QString::number(t.FontSize / ScaleDiv) + u'|'
                  + QChar(u'0' + (t.FontBold ? 1 : 0) + (t.FontItalic ? 2 : 0) + (t.FontUnderline ? 4 : 0));
    out.text = t.Text;
    out.color = FaceModelFile::ColorFromWin(t.FontColor);
    out.shadow = FaceModelFile::ColorFromWin(t.ShadowColor);
    out.useShadow = t.UseShadow;
    const int s = SmallMode ? 1 : 2;
    const int origRight = t.Right, origBottom = t.Bottom;
    const int ww = width();

    qint64 L = t.Left / ScaleDiv;
    const qint64 T = t.Top / ScaleDiv;
    // What the text may take across: the screen less its edge on both sides for a text centred on
    // the screen, else from where it starts to the screen's right edge. A text wider than that
    // (a long lot or meeting name) is drawn in a smaller face, and below half its size it goes on
    // over more lines instead: the room reads every character and none runs off the screen.
    const int edge = ScreenEdge / ScaleDiv;
    const int shadowRoom = t.UseShadow ? s : 0;
    out.room = clampInt(std::max<qint64>(
        1, (t.HShowCenter ? ww - 2 * edge : qint64(ww) - edge - (L + 1)) - shadowRoom));
    if (previous && previous->baseKey == out.baseKey && previous->text == t.Text && previous->room == out.room) {
        out.fontKey = previous->fontKey;
        out.font = previous->font;
        out.lines = previous->lines;
        out.lineStep = previous->lineStep;
        out.advance = previous->advance;
        out.glyphs = previous->glyphs;
    } else {
        auto [f, fm] = fontFor(out.baseKey, t, 0);
        int advance = fm.horizontalAdvance(t.Text);
        out.lines = QStringList{t.Text};
        QString key = out.baseKey;
        if (advance > out.room) {
            const int full = std::max(1, f.pixelSize());
            const int floor = std::max(1, full / 2);
            int px = std::max(floor, int(qint64(full) * out.room / std::max(1, advance)));
            for (;; --px) {
                key = out.baseKey + QStringLiteral("|px") + QString::number(px);
                std::tie(f, fm) = fontFor(key, t, px);
                advance = fm.horizontalAdvance(t.Text);
                if (advance <= out.room || px <= floor)
                    break;
            }
            if (advance > out.room) {
                out.lines = FitTextLines(t.Text, f, out.room, 0, true, Qt::ElideNone);
                advance = 0;
                for (const QString& line : std::as_const(out.lines))
                    advance = std::max(advance, fm.horizontalAdvance(line));
            }
        }
        out.fontKey = key + QStringLiteral("|n") + QString::number(out.lines.size());
        out.font = f;
        out.advance = advance;
        out.lineStep = fm.lineSpacing();
        out.glyphs = QRect();
        for (int i = 0; i < out.lines.size(); ++i)
            out.glyphs |= fm.boundingRect(out.lines.at(i)).translated(0, i * out.lineStep);
    }
    const QFontMetrics fm(out.font);
    const int W = out.advance;
    const int textHeight = fm.height() + int(out.lines.size() - 1) * out.lineStep;
    qint64 frameRight = origRight;
    if (t.HShowCenter && W < ww) {
        L = ww / 2 - W / 2;
        frameRight = W / 2 + ww / 2;
    }
    const int ascent = fm.ascent();
    // Whether to centre is decided on the stored box, the offset at the window's scale: in the
    // small window a text a little wider than its scaled box is centred over the box (a negative
    // offset), not moved to the box's left edge. A box that reaches past the screen does not take
    // the text with it.
    qint64 x = L + 1;
    const qint64 storedBoxWidth = qint64(t.Right) - t.Left;
    if (t.HAlign && storedBoxWidth > W) {
        x += (storedBoxWidth / ScaleDiv - W) / 2;
        x = std::min<qint64>(x, std::max<qint64>(L + 1, qint64(ww) - edge - shadowRoom - W));
    } else if (!t.HAlign) {
        t.Right = clampInt(W + L + 1);
        t.Bottom = clampInt(textHeight + T + 1);
    }
    const qint64 y = T + 1;
    out.at = QPointF(double(x), double(y + ascent));
    out.shadowAt = QPointF(double(x + s), double(y + s + ascent));

    // What the text may touch: its advance and line height, its glyphs' own box (italics and
    // bearings reach past the advance), and a margin for smoothing and emboldening.
    const QRect line(QPoint(clampInt(x), clampInt(y)), QSize(std::max(W, 0), textHeight));
    QRect ink = line | out.glyphs.translated(line.left(), line.top() + ascent);
    const int slack = fm.height() / 4 + 2;
    ink.adjust(-slack, -2, slack, 2);
    out.bounds = out.useShadow ? ink | ink.translated(s, s) : ink;

    out.selected = t.Selected;
    if (t.Selected) {
        out.frame = QRect(QPoint(clampInt(L), clampInt(T)), QPoint(clampInt(frameRight), origBottom));
        out.handleTopLeft = QRect(t.Left - 4, t.Top - 4, 8, 8);
        out.handleBottomRight = QRect(t.Right - 4, t.Bottom - 4, 8, 8);
        out.bounds |= out.frame.normalized().adjusted(-1, -1, 1, 1);
        out.bounds |= out.handleTopLeft.adjusted(-1, -1, 1, 1);
        out.bounds |= out.handleBottomRight.adjusted(-1, -1, 1, 1);
    }
    return out;
}

std::pair<QFont, QFontMetrics> TfrmSHowModel::fontFor(const QString& key, const TDisplayText& t, int pixelSize)
{
    auto kept = m_fonts.constFind(key);
    if (kept == m_fonts.cend()) {
        if (m_fonts.size() > 256)
            m_fonts.clear();
        QFont f = itemFont(t, ScaleDiv);
        if (pixelSize > 0)
            f.setPixelSize(pixelSize);
        kept = m_fonts.insert(key, {f, QFontMetrics(f)});
    }
    return *kept;
}

void TfrmSHowModel::DrawAText(QPainter& p, const TPlacedText& t) const
{
    p.setFont(t.font);
    for (int i = 0; i < t.lines.size(); ++i) {
        const QPointF down(0, double(i) * t.lineStep);
        if (t.useShadow) {
            p.setPen(t.shadow);
            p.drawText(t.shadowAt + down, t.lines.at(i));
        }
        p.setPen(t.color);
        p.drawText(t.at + down, t.lines.at(i));
    }
    if (t.selected) {
        p.setPen(QPen(t.color, 1, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(t.frame);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 255, 0));
        p.drawRect(t.handleTopLeft);
        p.drawRect(t.handleBottomRight);
        p.setBrush(Qt::NoBrush);
    }
}

void TfrmSHowModel::paintPaper(QPainter& p, const QRegion& region) const
{
    const QRect paper(QPoint(0, 0), Paper->size());
    // An opaque background that covers the whole paper hides the fill anyway.
    if (m_back.isNull() || m_back.hasAlphaChannel() || !m_backRect.contains(paper))
        for (const QRect& r : region)
            p.fillRect(r, QColor(250, 250, 250));
    if (!m_back.isNull())
        for (const QRect& r : region) {
            const QRect part = r & m_backRect;
            if (!part.isEmpty())
                p.drawPixmap(part.topLeft(), m_back, part.translated(-m_backRect.topLeft()));
        }

    if (ShowAlignGrid) {
        p.setPen(QPen(QColor(240, 240, 240), 1));
        const int w = paper.width(), h = paper.height();
        for (int x = 10; x <= 10 * (w / 10); x += 10)
            p.drawLine(x, 0, x, h);
        for (int y = 10; y <= 10 * (h / 10); y += 10)
            p.drawLine(0, y, w, y);
    }

    for (const TPlacedText& t : m_placed)
        if (region.intersects(t.bounds))
            DrawAText(p, t);

    // The designer's drag outline: where the current item would land.
    if (!m_dragShown.isEmpty() && CurItem >= 0 && CurItem < Items.size()) {
        p.setPen(QPen(FaceModelFile::ColorFromWin(Items.at(CurItem).FontColor), 1, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_dragShown);
    }
}

QList<TfrmSHowModel::TDrawnText> TfrmSHowModel::DrawnTexts() const
{
    QList<TDrawnText> out;
    out.reserve(m_placed.size());
    for (const TPlacedText& t : m_placed) {
        const QFontMetrics fm(t.font);
        QRect ink;
        for (int i = 0; i < t.lines.size(); ++i) {
            const QPoint base = (t.at + QPointF(0, double(i) * t.lineStep)).toPoint();
            ink |= fm.boundingRect(t.lines.at(i)).translated(base);
            if (t.useShadow)
                ink |= fm.boundingRect(t.lines.at(i)).translated((t.shadowAt + QPointF(0, double(i) * t.lineStep)).toPoint());
        }
        out.append({t.lines, t.font, ink});
    }
    return out;
}

QStringList TfrmSHowModel::ItemTexts() const
{
    QStringList out;
    out.reserve(Items.size());
    for (const TDisplayText& t : Items)
        out.append(t.Text);
    return out;
}
