// The template designer as a window: mouse and keys on the paper, the popup menu, the property
// dialog, and a template designed, stored and shown.

#include "datagrid.h"
#include "facemodelfile.h"
#include "gbktext.h"
#include "testsupport.h"
#include "uCalcField.h"
#include "uExdPara.h"
#include "uFaceModelEdit.h"
#include "uShowModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class Designer : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    bool ok() const { return missing.isEmpty(); }
    QAction* action(const char* name) const { return PopupMenu ? PopupMenu->findChild<QAction*>(QLatin1String(name)) : nullptr; }

    QWidget* const Paper = named<QWidget>("Paper");
    QLineEdit* const EditModelName = named<QLineEdit>("EditModelName");
    QComboBox* const cmbModelType = named<QComboBox>("cmbModelType");
    QPushButton* const cmdEdit = named<QPushButton>("cmdEdit");
    QPushButton* const cmdSelect = named<QPushButton>("cmdSelect");
    QPushButton* const cmdClose = named<QPushButton>("cmdClose");
    QMenu* const PopupMenu = named<QMenu>("PopupMenu");
};

class PropertyDialog : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    bool ok() const { return missing.isEmpty(); }
    QAction* placeholder(const QString& caption) const
    {
        for (QAction* a : PopCust->findChildren<QAction*>())
            if (a->text() == caption)
                return a;
        return nullptr;
    }

    QLineEdit* const EditText = named<QLineEdit>("EditText");
    QMenu* const PopCust = named<QMenu>("PopCust");
    QLineEdit* const EditLEft = named<QLineEdit>("EditLEft");
    QCheckBox* const chkHShowCenter = named<QCheckBox>("chkHShowCenter");
    QCheckBox* const chkAreaCenter = named<QCheckBox>("chkAreaCenter");
    QPushButton* const cmdOK = named<QPushButton>("cmdOK");
    QPushButton* const cmdInsertCust = named<QPushButton>("cmdInsertCust");
};

// An item whose box stays as stored when drawn (centred in its box).
TDisplayText fixedBox(int left, int top, int right, int bottom)
{
    TDisplayText t = TDisplayText::NewItem(left, top);
    t.Right = right;
    t.Bottom = bottom;
    t.HAlign = true;
    t.Selected = false;
    return t;
}

QList<bool> selection(const TfrmSHowModel& w)
{
    QList<bool> out;
    for (const TDisplayText& t : w.Items)
        out.append(t.Selected);
    return out;
}

QRect boxOf(const TDisplayText& t)
{
    return QRect(QPoint(t.Left, t.Top), QPoint(t.Right, t.Bottom));
}

// A designer window on screen with three items: A and B on the left, C on the right.
struct Fixture {
    TfrmSHowModel w{TShowMode::Designer};
    Designer c{&w};
    Fixture()
    {
        w.Items = {fixedBox(100, 100, 300, 150), fixedBox(100, 300, 300, 350), fixedBox(500, 100, 700, 150)};
        w.DrawPaper();
        w.show();
    }
};

QByteArray linesOf(const QList<TDisplayText>& items)
{
    QByteArray out;
    for (const TDisplayText& t : items)
        out += ToGbk(FaceModelFile::ItemLine(t)) + "\r\n";
    return out;
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void clickAndCtrlClickSelect();
    void dragMovesOnlyTheCurrentItem();
    void keysActOnlyWhileThePaperHasTheFocus();
    void popupMenu();
    void propertyDialog();
    void livePreviewOfTheTestPicture();
    void pickedNamesAndImportedItems();
    void designedTemplateReadsBackByteForByte();
    void newTemplateNotKeptWithoutItsFiles();
};

void TestDesigner::clickAndCtrlClickSelect()
{
    Fixture f;
    QVERIFY(f.c.ok());
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QWidget* paper = f.c.Paper;

    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(150, 120));
    QCOMPARE(f.w.CurItem, 0);
    QCOMPARE(selection(f.w), (QList<bool>{true, false, false}));

    // Ctrl adds an item to the selection and takes one out again, keeping the others.
    QTest::mouseClick(paper, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 120));
    QCOMPARE(f.w.CurItem, 2);
    QCOMPARE(selection(f.w), (QList<bool>{true, false, true}));
    QTest::mouseClick(paper, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 120));
    QCOMPARE(f.w.CurItem, 0);
    QCOMPARE(selection(f.w), (QList<bool>{false, false, true}));

    // A plain click selects the item hit alone.
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(150, 320));
    QCOMPARE(selection(f.w), (QList<bool>{false, true, false}));

    // A plain click on an empty spot leaves nothing selected and no current item.
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(900, 600));
    QCOMPARE(f.w.CurItem, -1);
    QCOMPARE(selection(f.w), (QList<bool>{false, false, false}));
}

void TestDesigner::dragMovesOnlyTheCurrentItem()
{
    Fixture f;
    QVERIFY(f.c.ok());
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QWidget* paper = f.c.Paper;
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(150, 120));
    QTest::mouseClick(paper, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 120));
    const QList<TDisplayText> before = f.w.Items;

    // The outline follows the mouse and is drawn by the paper's paint: where it was, the paper is
    // clean again.
    const QColor red(255, 0, 0), background(250, 250, 250);
    QTest::mousePress(paper, Qt::LeftButton, {}, QPoint(600, 120));
    QTest::mouseMove(paper, QPoint(620, 420));
    QImage shot = paper->grab().toImage();
    QCOMPARE(shot.pixelColor(520, 425), red);   // left edge of (520, 400)-(720, 450)
    QTest::mouseMove(paper, QPoint(650, 520));
    shot = paper->grab().toImage();
    QCOMPARE(shot.pixelColor(520, 425), background);
    QCOMPARE(shot.pixelColor(550, 525), red);
    QTest::mouseRelease(paper, Qt::LeftButton, {}, QPoint(650, 520));

    // C moved by the whole way; A, though selected, did not move.
    TDisplayText moved = before.at(2);
    moved.Left += 50;
    moved.Right += 50;
    moved.Top += 400;
    moved.Bottom += 400;
    QCOMPARE(f.w.Items.at(2), moved);
    QCOMPARE(f.w.Items.at(0), before.at(0));
    QCOMPARE(f.w.Items.at(1), before.at(1));
    QCOMPARE(f.w.CurItem, 2);

    // Pressing on an empty spot and moving drags nothing.
    QTest::mousePress(paper, Qt::LeftButton, {}, QPoint(900, 700));
    QTest::mouseMove(paper, QPoint(950, 720));
    QTest::mouseRelease(paper, Qt::LeftButton, {}, QPoint(950, 720));
    QCOMPARE(boxOf(f.w.Items.at(2)), boxOf(moved));
    QCOMPARE(boxOf(f.w.Items.at(0)), boxOf(before.at(0)));
}

void TestDesigner::keysActOnlyWhileThePaperHasTheFocus()
{
    Fixture f;
    QVERIFY(f.c.ok());
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QWidget* paper = f.c.Paper;
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(150, 120));
    QTest::mouseClick(paper, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 120));
    QCOMPARE(QApplication::focusWidget(), paper);
    const QList<TDisplayText> start = f.w.Items;

    // Ctrl+arrows move every selected item by one pixel; arrows alone do nothing.
    QTest::keyClick(paper, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(paper, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(paper, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(paper, Qt::Key_Down);
    for (int i : {0, 2}) {
        QCOMPARE(boxOf(f.w.Items.at(i)), boxOf(start.at(i)).translated(2, -1));
    }
    QCOMPARE(f.w.Items.at(1), start.at(1));

    // While the name is typed, the same keys edit the name and leave the items alone.
    QTest::mouseClick(f.c.EditModelName, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f.c.EditModelName);
    QTest::keyClicks(f.c.EditModelName, QStringLiteral("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(f.c.EditModelName->text(), QStringLiteral("bc"));
    QCOMPARE(f.w.Items.size(), 3);
    QCOMPARE(boxOf(f.w.Items.at(0)), boxOf(start.at(0)).translated(2, -1));

    // Back on the paper, Del removes the current item.
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(150, 320));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(f.w.Items.size(), 2);
    QCOMPARE(f.w.CurItem, -1);
    QCOMPARE(f.w.Items.at(1).Left, start.at(2).Left + 2);
}

void TestDesigner::popupMenu()
{
    MessageRecorder messages(false);
    Fixture f;
    QVERIFY(f.c.ok());
    QStringList captions;
    for (QAction* a : f.c.PopupMenu->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(captions, (QStringList{"删除选定项(Del)", "全部清除", "-", "复制选定项", "统一文本色", "-", "左对齐", "顶对齐",
                                    "垂直方向间距等分", "-", "从其它模板导入", "显示对齐网格",
                                    "复位图象显示区到初始状态", "-", "保存(不退出)"}));

    // The colour of the selected items, preset with the current item's.
    f.c.action("mnuTextColor")->trigger();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有选择项目！")});
    f.w.Items[0].Selected = true;
    f.w.Items[2].Selected = true;
    f.w.Items[2].FontColor = 0x00FF00;
    f.w.CurItem = 2;
    QColor preset;
    WhenModal<QColorDialog>([&preset](QColorDialog* d) {
        preset = d->currentColor();
        d->setCurrentColor(QColor(0, 0, 255));
        d->accept();
    });
    f.c.action("mnuTextColor")->trigger();
    QCOMPARE(preset, QColor(0, 255, 0));
    QCOMPARE(f.w.Items.at(0).FontColor, 0xFF0000);
    QCOMPARE(f.w.Items.at(1).FontColor, 255);
    QCOMPARE(f.w.Items.at(2).FontColor, 0xFF0000);

    // "全部清除" asks first.
    messages.clear();
    f.c.action("mnuClearAll")->trigger();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("您确认清除全部项吗？")});
    QCOMPARE(f.w.Items.size(), 3);
    messages.answerNext(true);
    f.c.action("mnuClearAll")->trigger();
    QVERIFY(f.w.Items.isEmpty());
    QCOMPARE(f.w.CurItem, -1);

    // The live preview needs a test picture first.
    messages.clear();
    QTest::mouseClick(Child<QPushButton>(f.w, "cmdSimulate"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("现场模拟之前，请首先选择测试图象！")});
}

void TestDesigner::propertyDialog()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("用户的剪贴板"));
    TDisplayText item = TDisplayText::NewItem(0, 0);
    item.HShowCenter = true;
    QStringList missing;
    WhenModal<TfrmFaceModelEdit>([&missing](TfrmFaceModelEdit* d) {
        PropertyDialog c(d);
        missing = c.missing;
        if (!c.ok())
            return d->reject();
        // A placeholder chosen through its button replaces the selection; a function marker goes
        // to the very beginning.
        c.EditText->setFocus();
        c.EditText->setSelection(0, 2);
        QTest::mouseClick(c.cmdInsertCust, Qt::LeftButton);
        QTRY_VERIFY(c.PopCust->isVisible());
        c.placeholder(QStringLiteral("号牌"))->trigger();
        c.PopCust->close();
        c.EditText->setCursorPosition(c.EditText->text().size());
        c.placeholder(QStringLiteral("金额小写转大写"))->trigger();
        // The screen and box centring exclude each other.
        c.chkAreaCenter->setChecked(true);
        // A Left beyond Right changes places with it.
        c.EditLEft->setText(QStringLiteral("500"));
        QTest::mouseClick(c.cmdOK, Qt::LeftButton);
    });
    QVERIFY(EditFaceModelText(item));
    QCOMPARE(missing, QStringList());
    QCOMPARE(item.Text, QStringLiteral("[<金额小写转大写>][<号牌>]标签"));
    QVERIFY(item.HAlign);
    QVERIFY(!item.HShowCenter);
    QCOMPARE(item.Left, 173);
    QCOMPARE(item.Right, 500);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("用户的剪贴板"));

    // The text stops at 200 bytes in the Chinese code page, typed or inserted; a cancel keeps
    // the item as it was.
    QString typedText;
    bool inserted = true;
    WhenModal<TfrmFaceModelEdit>([&](TfrmFaceModelEdit* d) {
        PropertyDialog c(d);
        c.EditText->clear();
        QTest::keyClicks(c.EditText, QString(199, u'a'));
        QTest::sendKeyEvent(QTest::Click, c.EditText, Qt::Key_unknown, QStringLiteral("中"), Qt::NoModifier);
        QTest::keyClicks(c.EditText, QStringLiteral("b"));
        typedText = c.EditText->text();
        inserted = d->InsertPlaceholder(QStringLiteral("号牌"));
        d->reject();
    });
    const TDisplayText kept = item;
    QVERIFY(!EditFaceModelText(item));
    QCOMPARE(typedText, QString(199, u'a') + u'b');
    QVERIFY(!inserted);
    QCOMPARE(item, kept);
}

void TestDesigner::newTemplateNotKeptWithoutItsFiles()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // The template folder cannot take files: a file stands in its place.
    QVERIFY(QDir(app.file(QStringLiteral("DB/ModelFile"))).removeRecursively());
    QFile blocker(app.file(QStringLiteral("DB/ModelFile")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TfrmSHowModel w(TShowMode::Designer);
    Designer c(&w);
    QVERIFY2(c.ok(), qPrintable(c.missing.join(',')));
    w.Items = {fixedBox(100, 100, 300, 150)};
    w.show();
    c.EditModelName->setText(QStringLiteral("bid"));
    QVERIFY(!w.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 0);
    QCOMPARE(w.CurModelID, -1);

    // Once the folder is back, the same window stores it.
    QVERIFY(QFile::remove(app.file(QStringLiteral("DB/ModelFile"))));
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("DB/ModelFile"))));
    QVERIFY(w.SaveData());
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 1);
    QVERIFY(QFile::exists(FaceModelFile::ItemFileName(w.CurModelID)));
}

void TestDesigner::designedTemplateReadsBackByteForByte()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;

    QStringList missing;
    WhenModal<TfrmSHowModel>([&missing](TfrmSHowModel* w) {
        Designer c(w);
        missing = c.missing;
        if (!c.ok())
            return (void)w->close();
        QTest::mouseClick(c.EditModelName, Qt::LeftButton);
        QTest::keyClicks(c.EditModelName, QStringLiteral("bid"));
        c.cmbModelType->setCurrentIndex(5);
        // Two texts placed with the mouse.
        QTest::mouseClick(c.cmdEdit, Qt::LeftButton);
        QTest::mouseClick(c.Paper, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(c.cmdEdit, Qt::LeftButton);
        QTest::mouseClick(c.Paper, Qt::LeftButton, {}, QPoint(100, 300));
        // The first one edited in its dialog, opened by a double click.
        WhenModal<TfrmFaceModelEdit>([](TfrmFaceModelEdit* d) {
            PropertyDialog pc(d);
            pc.EditText->selectAll();
            pc.placeholder(QStringLiteral("成交价"))->trigger();
            QTest::mouseClick(pc.cmdOK, Qt::LeftButton);
        });
        QTest::mouseDClick(c.Paper, Qt::LeftButton, {}, QPoint(110, 110));
        c.action("mnuCopy")->trigger();
        QTest::mouseClick(c.cmdSelect, Qt::LeftButton);
    });
    QVERIFY(EditFaceModel(-1));
    QCOMPARE(missing, QStringList());
    QCOMPARE(messages.size(), 0);
    const int id = app.value(QStringLiteral("select max(ID) from TFaceModel")).toInt();
    QVERIFY(id > 0);
    QCOMPARE(app.value(QStringLiteral("select ModelName||'|'||ModelType from TFaceModel where ID=?"), {id}).toString(),
             QStringLiteral("bid|5"));

    const QString file = FaceModelFile::ItemFileName(id);
    const QByteArray stored = ReadAllBytes(file);
    QList<TDisplayText> items;
    QVERIFY(FaceModelFile::Load(file, items));
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).Text, QStringLiteral("[<成交价>]"));
    QCOMPARE(items.at(1).Text, QStringLiteral("文本标签"));
    QCOMPARE(items.at(2).Text, items.at(0).Text);
    QCOMPARE(items.at(2).Left, items.at(0).Left + 20);
    QCOMPARE(linesOf(items), stored);

    // The display shows what was designed.
    QVERIFY(ShowFaceModelSmall(id));
    QPointer<TfrmSHowModel> display = TfrmSHowModel::DisplayWindow();
    QVERIFY(display);
    QCOMPARE(display->ItemTexts(), (QStringList{items.at(0).Text, items.at(1).Text, items.at(2).Text}));
    display->close();
    QTRY_VERIFY(!display);
    QCOMPARE(ReadAllBytes(file), stored);

    // Viewing offers no way to store; Ctrl+S does nothing and Esc leaves.
    bool saveShown = true;
    WhenModal<TfrmSHowModel>([&saveShown](TfrmSHowModel* w) {
        Designer c(w);
        saveShown = c.cmdSelect->isVisible() || c.action("mnuSaveNoExit")->isVisible();
        w->Items.clear();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!ViewFaceModel(id));
    QVERIFY(!saveShown);
    QCOMPARE(ReadAllBytes(file), stored);

    // Opened and stored again unchanged, the file stays the same byte for byte.
    // Ctrl+S stores without closing; only "保存" makes the opener answer true.
    WhenModal<TfrmSHowModel>([](TfrmSHowModel* w) {
        Designer c(w);
        c.EditModelName->setText(QStringLiteral("bid2"));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        w->close();
    });
    QVERIFY(!EditFaceModel(id));
    QCOMPARE(app.value(QStringLiteral("select ModelName from TFaceModel where ID=?"), {id}).toString(), QStringLiteral("bid2"));
    QCOMPARE(ReadAllBytes(file), stored);
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 1);
    QCOMPARE(messages.size(), 0);
}

void TestDesigner::livePreviewOfTheTestPicture()
{
    TestAppDir app;
    QVERIFY(app.ok());
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = app.file(QStringLiteral("BasicBackImg/lot.jpg"));
    QVERIFY(WriteFileAtomic(file, ImageBytes(picture, "JPG")));

    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.show();
    QWidget* area = Child<QWidget>(w, "PanelPIC");
    QWidget* shown = Child<QLabel>(w, "ImageDesp");
    QWidget* nudge = Child<QPushButton>(w, "cmdPicRight");
    QWidget* hint = Child<QLabel>(w, "lblHint");
    Child<QCheckBox>(w, "chkIncludePIC")->setChecked(true);
    QVERIFY(area->isVisible());
    const QRect bounds(88, 208, 313, 441);
    QCOMPARE(area->geometry(), bounds);

    // The test picture sits centred in the area, which keeps its size.
    WhenModal<QFileDialog>([file](QFileDialog* d) {
        Child<QLineEdit>(*d, "fileNameEdit")->setText(file);
        QMetaObject::invokeMethod(d, "accept");
        if (d->isVisible())
            d->reject();   // the name was refused: fail below rather than wait
    });
    QTest::mouseClick(Child<QPushButton>(w, "cmdTestPic"), Qt::LeftButton);
    const QRect centred(56, 170, 200, 100);
    QCOMPARE(area->geometry(), bounds);
    QCOMPARE(shown->geometry(), centred);

    // While the preview's message is up, the area is the picture as the display shows it, without
    // the designer's buttons; afterwards everything is back.
    QRect during;
    bool controlsShown = true;
    const MessageHook previous = SetMessageHook([&](MsgKind, const QString& text) {
        if (text == QStringLiteral("正在现场模拟显示！")) {
            during = area->geometry();
            controlsShown = nudge->isVisible() || hint->isVisible();
        }
        return true;
    });
    QTest::mouseClick(Child<QPushButton>(w, "cmdSimulate"), Qt::LeftButton);
    SetMessageHook(previous);
    QCOMPARE(during, QRect(88 + 56, 208 + 170, 200, 100));
    QVERIFY(!controlsShown);
    QCOMPARE(area->geometry(), bounds);
    QCOMPARE(shown->geometry(), centred);
    QVERIFY(nudge->isVisible() && hint->isVisible());

    // The nudge buttons move and size the area one pixel at a time; the menu puts it back.
    QTest::mouseClick(nudge, Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(w, "cmdPicShorter"), Qt::LeftButton);
    QCOMPARE(area->geometry(), QRect(89, 208, 313, 440));
    Child<QAction>(w, "mnuResetPic")->trigger();
    QCOMPARE(area->geometry(), bounds);
}

void TestDesigner::pickedNamesAndImportedItems()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    const int land = app.insert(QStringLiteral("insert into TExdPara (UseForType, Title) values (0, '土地')")).toInt();
    app.insert(QStringLiteral("insert into TExdParaDetail (MainID, PropertyName, SortIdx) values (?, '面积', 1)"), {land});
    const int calc = app.insert(QStringLiteral("insert into TCalcField (PropertyName, CalcStr) values ('溢价率', '1')")).toInt();

    // An attribute name and a calculated value's name go in at the caret as placeholders.
    TDisplayText item = TDisplayText::NewItem(0, 0);
    item.Text = QStringLiteral("价");
    WhenModal<TfrmFaceModelEdit>([calc](TfrmFaceModelEdit* d) {
        QLineEdit* text = Child<QLineEdit>(*d, "EditText");
        text->setCursorPosition(text->text().size());
        WhenModal<TfrmExdPara>([](TfrmExdPara* w) {
            Child<DataGrid>(*w, "DBGridEh2")->setCurrentRow(0);
            Child<QPushButton>(*w, "cmdSelectDetail")->click();
        });
        Child<QPushButton>(*d, "cmdInsertExd")->click();
        WhenModal<TfrmCalcField>([calc](TfrmCalcField* w) {
            DataGrid* grid = Child<DataGrid>(*w, "DBGridEh1");
            if (grid->LocateID(calc))
                Q_EMIT grid->chosen(grid->currentRow());
            else
                w->reject();
        });
        Child<QPushButton>(*d, "cmdInsertCalc")->click();
        Child<QPushButton>(*d, "cmdOK")->click();
    });
    QVERIFY(EditFaceModelText(item));
    QCOMPARE(item.Text, QStringLiteral("价[<面积>][<溢价率>]"));

    // Another template's items come on top of the present ones.
    const int other = app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType) values ('其它', 4)")).toInt();
    TDisplayText a = fixedBox(0, 0, 200, 40), b = fixedBox(0, 100, 200, 140);
    a.Text = QStringLiteral("拍品名称：[<拍品名称>]");
    b.Text = QStringLiteral("起始价：[<起始价>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(other), {a, b}));
    TfrmSHowModel w(TShowMode::Designer);
    w.Items = {fixedBox(50, 50, 150, 90)};
    w.CurItem = 0;
    WhenModal<TListWindow>([other](TListWindow* list) {
        DataGrid* grid = Child<DataGrid>(*list, "DBGridEh1");
        if (grid->LocateID(other))
            Q_EMIT grid->chosen(grid->currentRow());
        else
            list->reject();
    });
    Child<QAction>(w, "mnuImport")->trigger();
    QCOMPARE(w.ItemTexts(), (QStringList{QStringLiteral("文本标签"), a.Text, b.Text}));
    QCOMPARE(w.CurItem, 0);
    QCOMPARE(messages.size(), 0);
}

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
