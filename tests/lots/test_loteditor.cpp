// The lot editor and its picture dialog as the user drives them: amounts typed in either money
// unit, pictures added, replaced and deleted with the editor saved or left, the attribute grid
// with its typed editors and formulas, and a save that fails half-way.
#include "datagrid.h"
#include "formats.h"
#include "lotattributes.h"
#include "numberedit.h"
#include "testsupport.h"
#include "uEditARes.h"
#include "uResFJ.h"

#include <QCalendarWidget>
#include <QSqlDriver>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <dlfcn.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// What reached the disk, in order, while a test records it: every fsync and fdatasync by the file
// it wrote, and the start of every commit of the database.
struct TDiskEvent {
    // Device and inode identify the synced file whatever path reached it; both stay 0 for a
    // commit.
    dev_t dev = 0;
    ino_t ino = 0;
    bool commit = false;
};
// Guards diskEvents, since sync calls can come from any thread while a test sets or clears the
// list.
std::mutex diskEventsLock;
// Null except while pictureIsOnTheDiskBeforeItsLotCommits records, when it points at that test's
// local list.
QList<TDiskEvent>* diskEvents = nullptr;

// A negative fd marks a commit and is recorded without fstat; a real fd is recorded by device and
// inode, and dropped if fstat fails. Nothing is recorded while no list is set.
void NoteDiskEvent(int fd)
{
    const std::lock_guard<std::mutex> hold(diskEventsLock);
    // Zero-initialised, so a commit event carries dev and ino 0.
    struct stat st {};
    if (diskEvents && (fd < 0 || ::fstat(fd, &st) == 0))
        diskEvents->append({st.st_dev, st.st_ino, fd < 0});
}

} // namespace

// The C library's calls, watched on their way: the program and SQLite reach the disk through them.
extern "C" int fsync(int fd)
{
    // Noted before the real call, so the recorded order follows the order of the calls.
    NoteDiskEvent(fd);
    // Defined in the test program, this fsync is the one calls resolve to; RTLD_NEXT finds the C
    // library's own, looked up once on first use.
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    // The same watch for fdatasync, so a sync made either way is seen.
    NoteDiskEvent(fd);
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

namespace {

// What the tests give the editor in place of the pickers.
struct TPickers {
    int exdPara = -1;
};

// A failed open or short write fails the current test through QVERIFY and QCOMPARE, which return
// from this helper only.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A plain picture of one colour; size and colour let the tests tell pictures apart.
QImage Picture(int w, int h, Qt::GlobalColor color = Qt::darkGreen)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

} // namespace

// Each test starts from the publication, bidding model and four-row attribute template made by
// init; the editor under test is opened through Open and held in m_dlg.
class TestLotEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void amountsTypedInEitherUnit_data();
    void amountsTypedInEitherUnit();
    void untouchedAmountsKeepStoredValues();
    void newLotStartsPendingAtTheEnd();
    void picturesAddedAndDeletedBeforeSaving();
    void leavingUnsavedUndoesPictureChanges();
    void replacedPictureGetsNewName();
    void viewModeOpensPicturesReadOnly();
    void pictureDialogFitsAndChecks();
    void pictureDialogStoresJpegOnly();
    void unreadableStoredPictureOpensEmpty();
    void attributeGridTypesAndFormulas();
    void dateCellWithoutFormatKeptWhenVisited();
    void todayPickedInAnEmptyDateCellIsWritten_data();
    void todayPickedInAnEmptyDateCellIsWritten();
    void requiredAttributeStopsSave();
    void failedSaveRollsBackAndLeavesNoFile();
    void pictureIsOnTheDiskBeforeItsLotCommits();
    void notesOfNewPicturesStayInTheirFolder();

private:
    // Inserts a lot of publication m_pub with all three model IDs set to m_model and returns its
    // ID.
    int AddLot(const QString& code, int moneyUnit, double start, double step);
    // -1 opens a new lot; returns null if the data cannot be loaded or the window never becomes
    // active, so callers check it.
    TfrmEditARes* Open(int id, bool viewOnly = false);
    // "新增(&A)" through the real picture dialog with a picture file chosen in it.
    void AddPicture(TfrmEditARes& dlg, const QString& file, bool main);
    // The files in the picture folder, sorted by name; QDir::Files without QDir::Hidden leaves out
    // names starting with a dot.
    QStringList Pictures() const;
    // Writes image, encoded in format, into the temporary folder and returns its path; the suffix
    // of name need not match the format.
    QString Outside(const QString& name, const QImage& image, const char* format = "JPG");

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    // Source pictures are kept here, outside the app folder, so any file in DB/FJImage is a copy
    // made by the program.
    std::unique_ptr<QTemporaryDir> m_outside;
    // Owns the editor opened last; a new Open destroys the previous one.
    std::unique_ptr<TfrmEditARes> m_dlg;
    // IDs of the publication, bidding model and attribute template made by init.
    int m_pub = -1;
    int m_model = -1;
    int m_template = -1;
};

void TestLotEditor::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_msgs = std::make_unique<MessageRecorder>(true);
    m_outside = std::make_unique<QTemporaryDir>();
    m_pub = m_app->insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-1', '公告')").toInt();
    m_model = m_app->insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    // The publication uses this one model for steps 5 to 7; with these rows a new lot shows the
    // model's name, as newLotStartsPendingAtTheEnd checks.
    for (int step : {5, 6, 7})
        m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, ?, ?, '竞价')",
                    {m_pub, step, m_model});
    // Template rows in SortIdx order: a number with two decimals, a number computed as twice the
    // first by CalcStr, a two-item choice list from DefaultSelect, and a date.
    // attributeGridTypesAndFormulas relies on this order.
    m_template = m_app->insert("Insert into TExdPara (UseForType, Title) values (3, '房产')").toInt();
    const char* line = "Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType, FormatStr, Unit, "
                       "DefaultSelect, CalcStr, NoNull) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    m_app->exec(line, {m_template, 1, "面积", 1, "999999999.99", "平方米", "", "", 0});
    m_app->exec(line, {m_template, 2, "双倍面积", 1, "999999999.99", "平方米", "", "[面积]*2", 0});
    m_app->exec(line, {m_template, 3, "用途", 0, "", "", "商用;住宅;", "", 0});
    m_app->exec(line, {m_template, 4, "交付日期", 2, "yyyy-mm-dd", "", "", "", 0});
}

void TestLotEditor::cleanup()
{
    // The editor goes before the database it uses, and the fail pattern is cleared so a test that
    // stopped early cannot leave it set.
    m_dlg.reset();
    m_msgs.reset();
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
    m_outside.reset();
}

int TestLotEditor::AddLot(const QString& code, int moneyUnit, double start, double step)
{
    return m_app
        ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, MoneyUnit, MoneyStart, "
                 "MoneyStep, JJModelID, CJModelID, LPModelID) values (?, 1, ?, '门面', 3, 1, '套', ?, ?, ?, ?, ?, ?)",
                 {m_pub, code, moneyUnit, start, step, m_model, m_model, m_model})
        .toInt();
}

TfrmEditARes* TestLotEditor::Open(int id, bool viewOnly)
{
    // "GG-1" is the code of the publication made in init.
    m_dlg = std::make_unique<TfrmEditARes>(id, m_pub, QStringLiteral("GG-1"), viewOnly);
    // Replaces the template picker: a click on Button1 takes m_template at once, with no dialog.
    m_dlg->ChooseExdPara = [this](int, int& exd, QWidget*) {
        exd = m_template;
        return true;
    };
    if (!m_dlg->ReadyData())
        return nullptr;
    m_dlg->show();
    m_dlg->activateWindow();
    if (!QTest::qWaitForWindowActive(m_dlg.get()))
        return nullptr;
    return m_dlg.get();
}

QString TestLotEditor::Outside(const QString& name, const QImage& image, const char* format)
{
    const QString path = m_outside->filePath(name);
    WriteBytes(path, ImageBytes(image, format));
    return path;
}

QStringList TestLotEditor::Pictures() const
{
    return QDir(m_app->file("DB/FJImage")).entryList(QDir::Files, QDir::Name);
}

void TestLotEditor::AddPicture(TfrmEditARes& dlg, const QString& file, bool main)
{
    // seen proves the picture dialog opened at all; a click that opened nothing would otherwise
    // pass.
    bool seen = false;
    // Registered before the click, because the modal dialog blocks the click until it closes.
    WhenModal<TfrmResFJ>([&](TfrmResFJ* pic) {
        seen = true;
        // ChoosePicture loads the file as the file picker would.
        QVERIFY(pic->ChoosePicture(file));
        Child<QCheckBox>(*pic, "chkAsMainMap")->setChecked(main);
        QTest::mouseClick(Child<QPushButton>(*pic, "cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdAddFJ"), Qt::LeftButton);
    QVERIFY(seen);
}

void TestLotEditor::amountsTypedInEitherUnit_data()
{
    // Index 1 is 元 and index 0 is 万元, as the row names below show.
    QTest::addColumn<int>("unitTyped");   // the unit chosen before typing
    QTest::addColumn<int>("unitSaved");   // the unit chosen at the save
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("step");
    QTest::addColumn<double>("storedStart");
    QTest::addColumn<double>("storedStep");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownStep");
    // Typed in 元, 50000 and 1000 are stored in 万元 as 5 and 0.1; shown again, the start has two
    // decimals and the step none.
    QTest::newRow("元") << 1 << 1 << "50000" << "1000" << 5.0 << 0.1 << "50000.00" << "1000";
    // Typed in 万元, the numbers are stored as typed and shown with four decimals.
    QTest::newRow("万元") << 0 << 0 << "5" << "0.1" << 5.0 << 0.1 << "5.0000" << "0.1000";
    // Numbers typed under 万元 and saved under 元 are read as 元: 5 yuan is 0.0005 and 1 yuan 0.0001
    // 万元.
    QTest::newRow("5 typed, then 元 chosen") << 0 << 1 << "5" << "1" << 0.0005 << 0.0001 << "5.00" << "1";
}

void TestLotEditor::amountsTypedInEitherUnit()
{
    QFETCH(int, unitTyped);
    QFETCH(int, unitSaved);
    QFETCH(QString, start);
    QFETCH(QString, step);
    QFETCH(double, storedStart);
    QFETCH(double, storedStep);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownStep);

    TfrmEditARes* dlg = Open(-1);
    QVERIFY(dlg);
    // The unit is set before typing; where unitSaved differs, switching afterwards tests that the
    // boxes keep their digits.
    Child<QComboBox>(*dlg, "cmbMoneyUnit")->setCurrentIndex(unitTyped);
    QTest::keyClicks(Child<QLineEdit>(*dlg, "EditResCode"), "L-9");
    Child<QLineEdit>(*dlg, "EditResName")->setText("商铺");
    Child<QComboBox>(*dlg, "cmbResType")->setCurrentIndex(4);
    QTest::keyClicks(Child<NumberEdit>(*dlg, "EditQty"), "2");
    Child<QComboBox>(*dlg, "cmbUnit")->setEditText("套");
    QTest::keyClicks(Child<NumberEdit>(*dlg, "EditMoneyStart"), start);
    QTest::keyClicks(Child<NumberEdit>(*dlg, "EditMoneyStep"), step);
    Child<QComboBox>(*dlg, "cmbMoneyUnit")->setCurrentIndex(unitSaved);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join('|')));
    QVERIFY(dlg->Saved());
    const int id = dlg->ResID();
    // Both sides are scaled to yuan and passed through WanToUnits, so raw doubles are never
    // compared directly.
    QCOMPARE(WanToUnits(m_app->value("Select MoneyStart*10000 from TRes where ID=?", {id}).toDouble()),
             WanToUnits(storedStart * 10000));
    QCOMPARE(WanToUnits(m_app->value("Select MoneyStep*10000 from TRes where ID=?", {id}).toDouble()),
             WanToUnits(storedStep * 10000));

    TfrmEditARes* again = Open(id);
    QVERIFY(again);
    // Reopening shows the stored amounts in the saved unit.
    QCOMPARE(Child<NumberEdit>(*again, "EditMoneyStart")->text(), shownStart);
    QCOMPARE(Child<NumberEdit>(*again, "EditMoneyStep")->text(), shownStep);
    QCOMPARE(Child<QComboBox>(*again, "cmbMoneyUnit")->currentIndex(), unitSaved);
}

void TestLotEditor::untouchedAmountsKeepStoredValues()
{
    // 1.5 yuan shows as "2" in a box without decimals; saving must not round the lot.
    const int id = AddLot("L-1", 1, 5, 0.00015);
    TfrmEditARes* dlg = Open(id);
    QVERIFY(dlg);
    QCOMPARE(Child<NumberEdit>(*dlg, "EditMoneyStep")->text(), QStringLiteral("2"));
    Child<QLineEdit>(*dlg, "EditResName")->setText("新名称");
    QVERIFY(dlg->SaveData());
    // Compared exactly: only the name changed, so the stored step must come back unrounded.
    QCOMPARE(m_app->value("Select MoneyStep from TRes where ID=?", {id}).toDouble(), 0.00015);
    QCOMPARE(m_app->value("Select ResName from TRes where ID=?", {id}).toString(), QStringLiteral("新名称"));

    // A box the user typed into takes the typed amount.
    TfrmEditARes* typed = Open(id);
    // setText counts as a change of the box as well.
    Child<NumberEdit>(*typed, "EditMoneyStep")->setText("3");
    QVERIFY(typed->SaveData());
    QCOMPARE(WanToUnits(m_app->value("Select MoneyStep from TRes where ID=?", {id}).toDouble()), 3);
}

void TestLotEditor::newLotStartsPendingAtTheEnd()
{
    AddLot("L-1", 0, 5, 1);
    // The only lot sits at position 4 with sale state 2; the new lot takes the next position, 5.
    m_app->exec("Update TRes set PMSort=4, SaleStu=2");
    TfrmEditARes* dlg = Open(-1);
    QVERIFY(dlg);
    QCOMPARE(Child<QLineEdit>(*dlg, "EditPMSort")->text(), QStringLiteral("5"));
    QCOMPARE(Child<QLineEdit>(*dlg, "EditJJModelName")->text(), QStringLiteral("竞价"));
    QCOMPARE(Child<QLineEdit>(*dlg, "EditPubCode")->text(), QStringLiteral("GG-1"));
    // "L-1" repeats the existing lot's code.
    QTest::keyClicks(Child<QLineEdit>(*dlg, "EditResCode"), "L-1");
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    // The checks run name, then code, then type, and each click stops at the first failure.
    QCOMPARE(m_msgs->last(), QStringLiteral("请输入拍品名称！"));
    Child<QLineEdit>(*dlg, "EditResName")->setText("新拍品");
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("编码为：L-1的拍品已经存在，请注意避免重复输入！"));
    Child<QLineEdit>(*dlg, "EditResCode")->setText("L-2");
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("请选择拍品类型！"));
    QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(*dlg, "cmbResType"));
    QVERIFY(!dlg->Saved());
    QCOMPARE(m_app->count("TRes"), 1);
}

void TestLotEditor::picturesAddedAndDeletedBeforeSaving()
{
    TfrmEditARes* dlg = Open(AddLot("L-1", 0, 5, 1));
    QVERIFY(dlg);
    // "门面.正面.jpg" gives the name "门面": the name ends at the first dot.
    AddPicture(*dlg, Outside("门面.正面.jpg", Picture(64, 48)), true);
    AddPicture(*dlg, Outside("侧面.jpg", Picture(64, 48, Qt::red)), true);
    AddPicture(*dlg, Outside("内景.jpg", Picture(64, 48, Qt::blue)), false);
    // Each picture is copied into the folder as it is added, before any save.
    QCOMPARE(dlg->dsFJ().size(), 3);
    QCOMPARE(dlg->dsFJ().at(0).FJName, QStringLiteral("门面"));
    // The second main picture took the mark from the first.
    QVERIFY(!dlg->dsFJ().at(0).AsMainMap);
    QVERIFY(dlg->dsFJ().at(1).AsMainMap);
    QCOMPARE(Pictures().size(), 3);

    // The third goes again before the save.
    auto* grid = Child<DataGrid>(*dlg, "gridFJ");
    // The third row, the unsaved blue picture, is deleted after the confirmation.
    grid->setCurrentRow(2);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdDelFJ"), Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("您确认删除选定的附件吗？"));
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg->Saved());
    const int id = dlg->ResID();
    QCOMPARE(m_app->count("TResFJ", "MainID=?", {id}), 2);
    QCOMPARE(m_app->count("TResFJ", "MainID=? and AsMainMap=1 and FJName='侧面'", {id}), 1);
    const QStringList stored = {m_app->value("Select FileName from TResFJ where FJName='门面'").toString(),
                                m_app->value("Select FileName from TResFJ where FJName='侧面'").toString()};
    // Only the two saved pictures remain on disk; the copy of the deleted one went with the save.
    QCOMPARE(Pictures(), (QStringList{stored[0], stored[1]}));
    for (const QString& name : stored)
        QVERIFY(name.endsWith(".JPG") && name.size() == 18);
}

void TestLotEditor::leavingUnsavedUndoesPictureChanges()
{
    const int id = AddLot("L-1", 0, 5, 1);
    WriteBytes(m_app->file("DB/FJImage/old.JPG"), ImageBytes(Picture(10, 10), "JPG"));
    m_app->exec("Insert into TResFJ (MainID, FJName, FileName) values (?, '旧图', 'old.JPG')", {id});

    // Each way of leaving without a save (Cancel, Escape, closing the window) must undo both the
    // add and the delete.
    for (const char* how : {"button", "escape", "frame"}) {
        TfrmEditARes* dlg = Open(id);
        QVERIFY(dlg);
        AddPicture(*dlg, Outside("new.jpg", Picture(20, 20)), false);
        // After the add and the delete the list holds only the new picture while both files are on
        // disk: the old file stays until a save.
        Child<DataGrid>(*dlg, "gridFJ")->setCurrentRow(0);
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdDelFJ"), Qt::LeftButton);
        QCOMPARE(dlg->dsFJ().size(), 1);
        QCOMPARE(Pictures().size(), 2);
        if (QByteArray(how) == "button")
            QTest::mouseClick(Child<QPushButton>(*dlg, "cmdCancel"), Qt::LeftButton);
        else if (QByteArray(how) == "escape")
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            dlg->close();
        QVERIFY2(!dlg->isVisible(), how);
        // Back to the stored state: the new copy is gone, and the old file and its row remain.
        QCOMPARE(Pictures(), QStringList{"old.JPG"});
        QCOMPARE(m_app->count("TResFJ", "MainID=? and FileName='old.JPG'", {id}), 1);
    }
}

void TestLotEditor::replacedPictureGetsNewName()
{
    const int id = AddLot("L-1", 0, 5, 1);
    const QByteArray oldBytes = ImageBytes(Picture(10, 10), "JPG");
    WriteBytes(m_app->file("DB/FJImage/old.JPG"), oldBytes);
    m_app->exec("Insert into TResFJ (MainID, FJName, FileName) values (?, '旧图', 'old.JPG')", {id});
    const QString replacement = Outside("换.jpg", Picture(30, 30, Qt::yellow));

    // Opens the first row through cmdEditFJ; the picture dialog shows the row's existing name
    // before the replacement is chosen.
    auto replace = [&](TfrmEditARes& dlg) {
        WhenModal<TfrmResFJ>([&](TfrmResFJ* pic) {
            QCOMPARE(Child<QLineEdit>(*pic, "EditPath")->text(), QStringLiteral("旧图"));
            QVERIFY(pic->ChoosePicture(replacement));
            QTest::mouseClick(Child<QPushButton>(*pic, "cmdOK"), Qt::LeftButton);
        });
        Child<DataGrid>(dlg, "gridFJ")->setCurrentRow(0);
        QTest::mouseClick(Child<QPushButton>(dlg, "cmdEditFJ"), Qt::LeftButton);
    };

    // Replaced, then the editor closed: the stored picture is untouched.
    TfrmEditARes* dlg = Open(id);
    replace(*dlg);
    // The replacement gets a new file name instead of overwriting old.JPG, so the stored file
    // stays intact until a save.
    QVERIFY(dlg->dsFJ().first().FileName != QStringLiteral("old.JPG"));
    QCOMPARE(ReadAllBytes(m_app->file("DB/FJImage/old.JPG")), oldBytes);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdCancel"), Qt::LeftButton);
    // Cancel removes the replacement's copy and leaves the old file.
    QCOMPARE(Pictures(), QStringList{"old.JPG"});

    // Replaced and saved: the row names the new file and the old one is gone.
    dlg = Open(id);
    replace(*dlg);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg->Saved());
    const QString now = m_app->value("Select FileName from TResFJ where MainID=?", {id}).toString();
    QCOMPARE(Pictures(), QStringList{now});
    // The row's name is taken from the replacement's file name, "换".
    QCOMPARE(m_app->value("Select FJName from TResFJ where MainID=?", {id}).toString(), QStringLiteral("换"));
}

void TestLotEditor::viewModeOpensPicturesReadOnly()
{
    const int id = AddLot("L-1", 0, 5, 1);
    WriteBytes(m_app->file("DB/FJImage/old.JPG"), ImageBytes(Picture(10, 10), "JPG"));
    m_app->exec("Insert into TResFJ (MainID, FJName, FileName) values (?, '旧图', 'old.JPG')", {id});
    TfrmEditARes* dlg = Open(id, true);
    QVERIFY(dlg);
    // Each button that could change the lot or its pictures is hidden.
    for (const char* name : {"cmdSave", "Button1", "cmdAddFJ", "cmdAddFJDoc", "cmdEditFJ", "cmdDelFJ"})
        QVERIFY2(Child<QPushButton>(*dlg, name)->isHidden(), name);
    bool seen = false;
    WhenModal<TfrmResFJ>([&](TfrmResFJ* pic) {
        seen = true;
        QVERIFY(Child<QPushButton>(*pic, "cmdOK")->isHidden());
        QVERIFY(Child<QLineEdit>(*pic, "EditPath")->isReadOnly());
        QVERIFY(!Child<QPushButton>(*pic, "sbPick")->isEnabled());
        QVERIFY(!pic->PictureRect().isEmpty());
        QTest::mouseClick(Child<QPushButton>(*pic, "cmdCancel"), Qt::LeftButton);
    });
    // Emitting chosen(0) stands in for activating the first picture row, which opens that picture
    // for viewing.
    emit Child<DataGrid>(*dlg, "gridFJ")->chosen(0);
    QVERIFY(seen);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdCancel"), Qt::LeftButton);
    QCOMPARE(Pictures(), QStringList{"old.JPG"});
    QCOMPARE(m_app->count("TResFJ"), 1);
}

void TestLotEditor::pictureDialogFitsAndChecks()
{
    // The dialog is given the folder's store directly, with no editor around it.
    TAttachmentStore files(m_app->file("DB/FJImage"));
    TfrmResFJ dlg(-1, QString(), QString(), false, files);
    dlg.ReadyData();
    dlg.show();
    // OK with no picture yet is refused with the choose-a-picture message.
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("请选择附件图片！"));

    QVERIFY(dlg.ChoosePicture(Outside("大图.jpg", Picture(2048, 1536))));
    // 2048x1536 is scaled to 513 wide; 1536*513/2048 = 384.75 rounds to 385 high, placed 12 from
    // the top.
    QCOMPARE(dlg.PictureRect(), QRect(0, 12, 513, 385));
    QVERIFY(dlg.ChoosePicture(Outside("小图.jpg", Picture(400, 300))));
    // 400x300 fits, so it keeps its size and is centred, 56 from the left and 54 from the top; the
    // name box takes the file name without its suffix.
    QCOMPARE(dlg.PictureRect(), QRect(56, 54, 400, 300));
    QCOMPARE(Child<QLineEdit>(dlg, "EditPath")->text(), QStringLiteral("小图"));

    const QString text = m_outside->filePath("假图.jpg");
    WriteBytes(text, "not a picture");
    // Bytes that are no image are refused with a message, and the earlier choice and name stay.
    QVERIFY(!dlg.ChoosePicture(text));
    QCOMPARE(m_msgs->last(), QStringLiteral("选定的文件可能不是完整的图片文件，不能打开查看！"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditPath")->text(), QStringLiteral("小图"));

    Child<QLineEdit>(dlg, "EditPath")->clear();
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
    // An empty name is refused as well; nothing reaches the folder and the dialog is not
    // confirmed.
    QCOMPARE(m_msgs->last(), QStringLiteral("请输入附件名称。"));
    QVERIFY(Pictures().isEmpty());
    QVERIFY(!dlg.Confirmed());

    // An existing picture confirmed without another choice copies nothing.
    WriteBytes(m_app->file("DB/FJImage/old.JPG"), ImageBytes(Picture(10, 10), "JPG"));
    // An existing picture, ID 5, opened with its stored name and file.
    TfrmResFJ existing(5, "旧图", "old.JPG", false, files);
    existing.ReadyData();
    existing.show();
    Child<QLineEdit>(existing, "EditPath")->setText("改名");
    Child<QCheckBox>(existing, "chkAsMainMap")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(existing, "cmdOK"), Qt::LeftButton);
    QVERIFY(existing.Confirmed());
    // Confirmed without a new choice, it keeps its file name and takes the new name and main mark,
    // and the store gains no file.
    QCOMPARE(existing.FileName(), QStringLiteral("old.JPG"));
    QCOMPARE(existing.FJName(), QStringLiteral("改名"));
    QVERIFY(existing.AsMainMap());
    QCOMPARE(Pictures(), QStringList{"old.JPG"});
    QVERIFY(files.Added().isEmpty());
}

void TestLotEditor::pictureDialogStoresJpegOnly()
{
    TAttachmentStore files(m_app->file("DB/FJImage"));
    TfrmResFJ dlg(-1, QString(), QString(), false, files);
    dlg.ReadyData();
    // PNG data behind a .jpg name.
    QVERIFY(dlg.ChoosePicture(Outside("png.jpg", Picture(40, 30), "PNG")));
    dlg.cmdOKClick();
    QVERIFY(dlg.Confirmed());
    const QByteArray stored = ReadAllBytes(files.PathOf(dlg.FileName()));
    // FF D8 is the JPEG start-of-image marker: the PNG source was stored re-encoded as JPEG, still
    // 40x30.
    QVERIFY(stored.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(stored).size(), QSize(40, 30));
    files.Commit();
}

void TestLotEditor::unreadableStoredPictureOpensEmpty()
{
    WriteBytes(m_app->file("DB/FJImage/broken.JPG"), "broken");
    TAttachmentStore files(m_app->file("DB/FJImage"));
    // A file whose bytes are no image and a file that does not exist both open with no picture,
    // and the name is still shown.
    for (const QString& name : {QStringLiteral("broken.JPG"), QStringLiteral("missing.JPG")}) {
        TfrmResFJ dlg(7, "坏图", name, true, files);
        dlg.ReadyData();
        QVERIFY(dlg.PictureRect().isEmpty());
        QCOMPARE(Child<QLineEdit>(dlg, "EditPath")->text(), QStringLiteral("坏图"));
    }
}

void TestLotEditor::attributeGridTypesAndFormulas()
{
    const int id = AddLot("L-1", 0, 5, 1);
    // 'YONGTU' is stored in capitals; '旧项' matches no template row.
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, 'YONGTU', '文本', '办公')", {id});
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, '旧项', '文本', 'x')", {id});
    TfrmEditARes* dlg = Open(id);
    QVERIFY(dlg);
    auto* grid = Child<QTableWidget>(*dlg, "Grid");
    QCOMPARE(grid->rowCount(), 2);

    // The template: stored values are kept by name; the editor of the first row opens.
    m_app->exec("Update TExdParaDetail set PropertyName='yongtu' where PropertyName='用途'");
    QTest::mouseClick(Child<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
    // The grid takes the template's four rows, '旧项' is dropped, and the value 办公 lands in row 2.
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("办公"));
    auto* cell = Child<NumberEdit>(*dlg, "EditCell");
    // Polled, since the editor is shown only after the click returns.
    QTRY_VERIFY(cell->isVisible());
    QCOMPARE(grid->currentRow(), 0);

    QTest::keyClicks(cell, "12.5");
    QTest::keyClick(cell, Qt::Key_Return);
    // Enter writes the cell as typed, recomputes the formula row as 12.5*2 = 25 with the two
    // decimals of "999999999.99", and moves down a row.
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("12.5"));
    QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("25.00"));
    QCOMPARE(grid->currentRow(), 1);
    // Enter on the formula row moves on to row 2, the choice list.
    QTest::keyClick(cell, Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 2);

    // A choice list: its items, and a value outside the list is taken too.
    auto* choice = Child<QComboBox>(*dlg, "cmbCell");
    QVERIFY(choice->isVisible());
    // "商用;住宅;" gives two items; the trailing separator adds none.
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(1), QStringLiteral("住宅"));
    choice->setEditText("仓储");
    QTest::keyClick(choice, Qt::Key_Return);
    QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("仓储"));

    // The date row is the last: Enter keeps its editor open and the focus on it.
    auto* date = Child<QDateTimeEdit>(*dlg, "dtDate");
    QVERIFY(date->isVisible());
    // Only the date is kept: the saved value is 2027-03-07 in the row's format.
    date->setDateTime(QDateTime(QDate(2027, 3, 7), QTime(10, 0)));
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 3);
    // On the last row Enter leaves the editor open instead of moving on.
    QVERIFY(date->isVisible());
    QTRY_VERIFY(date->hasFocus() || date->isAncestorOf(QApplication::focusWidget()));

    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY2(dlg->Saved(), qPrintable(m_msgs->texts().join('|')));
    // Values joined in ID order; names come from the template, including the lower-case 'yongtu'.
    QCOMPARE(m_app->value("Select group_concat(ParaName || '=' || ParaValue, ';') from "
                          "(Select * from TResPara where ResID=? Order by ID)",
                          {id})
                 .toString(),
             QStringLiteral("面积=12.5;双倍面积=25.00;yongtu=仓储;交付日期=2027-03-07"));
}

void TestLotEditor::dateCellWithoutFormatKeptWhenVisited()
{
    const int id = AddLot("L-1", 0, 5, 1);
    // The no-format text for a date with a time, made by FormatAttributeDate itself so the test
    // never spells it out.
    const QString written = FormatAttributeDate(QString(), QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)));
    // An empty date row, a stored date row, and a text row for moving the editor away.
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, '开工日期', '日期', '')", {id});
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, '交付日期', '日期', ?)",
                {id, written});
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, '备注', '文本', 'x')", {id});
    TfrmEditARes* dlg = Open(id);
    QVERIFY(dlg);
    auto* grid = Child<QTableWidget>(*dlg, "Grid");
    auto* date = Child<QDateTimeEdit>(*dlg, "dtDate");
    // A click at the centre of the value column opens that row's editor and leaves the previous
    // one.
    const auto visit = [grid](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    };

    // The stored date is read back into the picker; an empty cell does not take it over.
    visit(1);
    QTRY_VERIFY(date->isVisible());
    QCOMPARE(date->date(), QDate(2026, 3, 7));
    visit(0);
    QVERIFY(date->isVisible());
    // The empty cell's picker shows today, yet a mere visit must not write today into it.
    QCOMPARE(date->date(), QDate::currentDate());
    visit(2);
    // After leaving, the empty cell is still empty and the stored date is unchanged.
    QCOMPARE(grid->item(0, 2)->text(), QString());
    QCOMPARE(grid->item(1, 2)->text(), written);

    // A date the user picks is written.
    visit(0);
    // A date the user picks is written in the no-format form, which ParseAttributeDate with the
    // same empty format reads back.
    date->setDate(QDate(2027, 1, 2));
    visit(2);
    const QString picked = grid->item(0, 2)->text();
    QCOMPARE(ParseAttributeDate(QString(), picked).date(), QDate(2027, 1, 2));
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY2(dlg->Saved(), qPrintable(m_msgs->texts().join('|')));
    // The saved values in ID order: the picked date, the stored date unchanged, then the text.
    QCOMPARE(m_app->value("Select group_concat(ParaValue, ';') from (Select * from TResPara where ResID=? Order by ID)",
                          {id})
                 .toString(),
             picked + u';' + written + QStringLiteral(";x"));
}

// The picker of an empty cell shows today; choosing that very date must still be written, by
// whichever way it is chosen, while a cell only passed through stays empty.
void TestLotEditor::todayPickedInAnEmptyDateCellIsWritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    QTest::newRow("clicked in the calendar") << "click" << true;
    QTest::newRow("Enter in the calendar") << "calendarEnter" << true;
    QTest::newRow("Enter on the picker") << "enter" << true;
    QTest::newRow("day typed over today") << "typed" << true;
    QTest::newRow("calendar opened and closed with Escape") << "escape" << false;
    QTest::newRow("only visited") << "visit" << false;
}

void TestLotEditor::todayPickedInAnEmptyDateCellIsWritten()
{
    QFETCH(QString, how);
    QFETCH(bool, written);
    const int id = AddLot("L-1", 0, 5, 1);
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue, FormatStr) "
                "values (?, '开工日期', '日期', '', 'yyyy-mm-dd')", {id});
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue) values (?, '备注', '文本', 'x')", {id});
    TfrmEditARes* dlg = Open(id);
    QVERIFY(dlg);
    auto* grid = Child<QTableWidget>(*dlg, "Grid");
    auto* date = Child<QDateTimeEdit>(*dlg, "dtDate");
    const auto visit = [grid](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    };
    visit(0);
    QTRY_VERIFY(date->isVisible());
    QCOMPARE(date->date(), QDate::currentDate());

    QCalendarWidget* calendar = date->calendarWidget();
    QVERIFY(calendar);
    // Qt's internal name for the calendar's table of days.
    auto* days = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(days);
    const auto openCalendar = [&] {
        // The drop-down arrow at the right end of the picker.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        QTRY_VERIFY(calendar->isVisible());
        // The calendar opens on today as well, so each choice below picks the date already shown.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
    };
    if (how == "click") {
        openCalendar();
        // A click on the day that is already current.
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(days->currentIndex()).center());
        QTRY_VERIFY(!calendar->isVisible());
    } else if (how == "calendarEnter") {
        openCalendar();
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
    } else if (how == "escape") {
        openCalendar();
        QTest::keyClick(days, Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
    } else if (how == "enter") {
        // Enter on the picker accepts the date and moves the grid to row 1.
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(grid->currentRow(), 1);
    } else if (how == "typed") {
        date->setCurrentSection(QDateTimeEdit::DaySection);
        // Retyping today's day number leaves the date unchanged but is still an edit.
        QTest::keyClicks(date, QDate::currentDate().toString("dd"));
    }
    // Every way ends on today; only how it got there differs.
    QCOMPARE(date->date(), QDate::currentDate());
    // Leaving row 0 is when the cell is either written or left empty.
    visit(1);
    const QString today = FormatAttributeDate("yyyy-mm-dd", QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The program's "yyyy-mm-dd" uses mm for the month, giving the same text as Qt's "yyyy-MM-dd".
    QCOMPARE(today, QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(grid->item(0, 2)->text(), written ? today : QString());

    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY2(dlg->Saved(), qPrintable(m_msgs->texts().join('|')));
    QCOMPARE(m_app->value("Select ParaValue from TResPara where ResID=? and ParaName='开工日期'", {id}).toString(),
             written ? today : QString());
}

void TestLotEditor::requiredAttributeStopsSave()
{
    const int id = AddLot("L-1", 0, 5, 1);
    // NoNull 0 allows an empty value; NoNull 1 with an empty value blocks the save.
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue, NoNull) values (?, '坐落', '文本', 'x', 0)", {id});
    m_app->exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue, NoNull) values (?, '用途', '文本', '', 1)", {id});
    TfrmEditARes* dlg = Open(id);
    QVERIFY(dlg);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    // The message names the attribute, and the grid moves to its row with the editor open.
    QCOMPARE(m_msgs->last(), QStringLiteral("扩展参数：用途必须填写字段！"));
    QVERIFY(!dlg->Saved());
    QCOMPARE(Child<QTableWidget>(*dlg, "Grid")->currentRow(), 1);
    auto* cell = Child<NumberEdit>(*dlg, "EditCell");
    QVERIFY(cell->isVisible());
    // A text attribute takes any text, not only a number.
    QTest::keyClicks(cell, "shop 1.2.3");
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg->Saved());
    QCOMPARE(m_app->value("Select ParaValue from TResPara where ParaName='用途'").toString(), QStringLiteral("shop 1.2.3"));
    // The NoNull flag is written back unchanged.
    QCOMPARE(m_app->value("Select NoNull from TResPara where ParaName='用途'").toInt(), 1);
}

void TestLotEditor::failedSaveRollsBackAndLeavesNoFile()
{
    TfrmEditARes* dlg = Open(-1);
    QVERIFY(dlg);
    Child<QLineEdit>(*dlg, "EditResCode")->setText("L-5");
    Child<QLineEdit>(*dlg, "EditResName")->setText("门面");
    Child<QComboBox>(*dlg, "cmbResType")->setCurrentIndex(3);
    Child<NumberEdit>(*dlg, "EditQty")->setText("1");
    Child<QComboBox>(*dlg, "cmbUnit")->setEditText("套");
    Child<NumberEdit>(*dlg, "EditMoneyStart")->setText("5");
    Child<NumberEdit>(*dlg, "EditMoneyStep")->setText("1");
    AddPicture(*dlg, Outside("门面.jpg", Picture(20, 20)), true);
    // Button1 loads the template; the first row's editor takes "80".
    QTest::mouseClick(Child<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
    QTest::keyClicks(Child<NumberEdit>(*dlg, "EditCell"), "80");

    // The lot and picture inserts run first, then the attribute insert fails, so the rollback must
    // undo all of them.
    m_app->dm().SetFailPattern("Insert into TResPara");
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_msgs->last(), QStringLiteral("存储数据发生错误！"));
    QVERIFY(dlg->isVisible());
    // ResID stays -1: no ID from the rolled-back insert is kept.
    QCOMPARE(dlg->ResID(), -1);
    for (const char* table : {"TRes", "TResFJ", "TResPara"})
        QCOMPARE(m_app->count(table), 0);
    QCOMPARE(Pictures().size(), 1);   // still named by the editor's row

    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdCancel"), Qt::LeftButton);
    // Cancel removes the copy that the editor's row still named.
    QVERIFY(Pictures().isEmpty());
    for (const char* table : {"TRes", "TResFJ", "TResPara"})
        QCOMPARE(m_app->count(table), 0);
}

void TestLotEditor::pictureIsOnTheDiskBeforeItsLotCommits()
{
    TfrmEditARes* dlg = Open(AddLot("L-1", 0, 5, 1));
    QVERIFY(dlg);
    // The Qt SQLite driver's connection handle; its type name is checked before the raw cast
    // below.
    const QVariant handle = m_app->dm().ADOLocal().driver()->handle();
    QCOMPARE(handle.typeName(), "sqlite3*");
    sqlite3* const db = *static_cast<sqlite3* const*>(handle.constData());
    QList<TDiskEvent> events;
    {
        diskEventsLock.lock();
        diskEvents = &events;
        diskEventsLock.unlock();
        // SQLite calls the commit hook as a transaction is about to commit; returning 0 lets the
        // commit go on, and the event is noted as a commit.
        sqlite3_commit_hook(db, [](void*) {
            NoteDiskEvent(-1);
            return 0;
        }, nullptr);
        // Removes the hook and the list when the block is left, even after a failed check, before
        // events goes out of scope.
        const auto stop = qScopeGuard([db] {
            sqlite3_commit_hook(db, nullptr, nullptr);
            const std::lock_guard<std::mutex> hold(diskEventsLock);
            diskEvents = nullptr;
        });
        // Only the add and the save run while recording; the lot was inserted before.
        AddPicture(*dlg, Outside("门面.jpg", Picture(64, 48)), true);
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
        QVERIFY(dlg->Saved());
    }

    // The file with its bytes, then the folder with its name, then the row that names it.
    const QString name = m_app->value("Select FileName from TResFJ").toString();
    // stat gives the device and inode by which the sync events were recorded.
    struct stat file {}, folder {};
    QCOMPARE(::stat(QFile::encodeName(m_app->file("DB/FJImage/" + name)).constData(), &file), 0);
    QCOMPARE(::stat(QFile::encodeName(m_app->file("DB/FJImage")).constData(), &folder), 0);
    // Index of the first sync of that file at or after from, or -1; commit events are skipped.
    auto first = [&](const struct stat& st, qsizetype from) {
        for (qsizetype i = from; i < events.size(); ++i)
            if (!events[i].commit && events[i].dev == st.st_dev && events[i].ino == st.st_ino)
                return i;
        return qsizetype(-1);
    };
    // The first commit recorded.
    qsizetype commit = -1;
    for (qsizetype i = 0; i < events.size() && commit < 0; ++i)
        if (events[i].commit)
            commit = i;
    const qsizetype fileSynced = first(file, 0);
    // The folder's sync must follow the file's, so the search starts just past it.
    const qsizetype folderSynced = fileSynced < 0 ? -1 : first(folder, fileSynced + 1);
    QVERIFY2(fileSynced >= 0, "the picture was never synced");
    QVERIFY2(folderSynced >= 0, "its folder was not synced after it");
    QVERIFY(commit >= 0);
    // With the file synced at 3 and the folder at 5, a commit at 6 passes and a commit at 4 fails.
    QVERIFY2(folderSynced < commit, "the lot committed before its picture was on the disk");
}

void TestLotEditor::notesOfNewPicturesStayInTheirFolder()
{
    // The note of pictures not yet saved is a link to a file of the user's elsewhere.
    const QString mine = m_outside->filePath("notes.txt");
    WriteBytes(mine, "mine\n");
    // A symbolic link named .uncommitted in the picture folder, pointing at the user's file.
    QVERIFY(QFile::link(mine, m_app->file("DB/FJImage/.uncommitted")));

    TfrmEditARes* dlg = Open(AddLot("L-1", 0, 5, 1));
    QVERIFY(dlg);
    AddPicture(*dlg, Outside("门面.jpg", Picture(64, 48)), true);
    QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg->Saved());
    // The user's file is unchanged: nothing was written through the link.
    QCOMPARE(ReadAllBytes(mine), QByteArray("mine\n"));
    // Only the saved picture is listed; the dot-named link is left out by Pictures.
    QCOMPARE(Pictures(), QStringList{m_app->value("Select FileName from TResFJ").toString()});
}

QTEST_MAIN(TestLotEditor)
#include "test_loteditor.moc"
