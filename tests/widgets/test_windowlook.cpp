// The look every window shares: filled text boxes show the start of their text, record editors
// open wide enough for their boxes, dialogs wide enough for their titles, and top-level windows
// carry the mark the skin styles them by.

#include "chinesedesktop.h"
#include "recordeditor.h"
#include "windowlook.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString LongAddress = QStringLiteral("北京市朝阳区建国路八十八号现代城五号楼一千二百零一室");
const QString LongName = QStringLiteral("北京华辰国际艺术品拍卖有限责任公司第三分公司");

// A record editor of the usual shape: labelled boxes in two columns, the button bar below.
class SampleEditor : public TRecordEditor {
public:
    explicit SampleEditor(QWidget* parent = nullptr) : TRecordEditor(1, parent)
    {
        setCaptions(QStringLiteral("新增/修改资源提供方信息"), QStringLiteral("新增/修改资源提供方信息"));
        auto* form = new QGridLayout;
        const char* labels[] = {"名称", "地址", "身份证号", "银行帐号", "委托方佣金", "电话"};
        for (int i = 0; i < 6; ++i) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("Edit%1").arg(i));
            form->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 2, (i % 2) * 2);
            form->addWidget(e, i / 2, (i % 2) * 2 + 1);
            boxes.append(e);
        }
        boxes[2]->setMaxLength(18);
        boxes[4]->setInputMask(QStringLiteral("999999999.99;1;_"));
        addConfirmButton(QStringLiteral("cmdOK"), QStringLiteral("确认"));
        addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
        auto* v = new QVBoxLayout(this);
        v->addLayout(form);
        v->addLayout(buttonBar());
        boxes[0]->setFocus();
    }
    bool ReadyData() override
    {
        boxes[0]->setText(LongName);
        boxes[1]->setText(LongAddress);
        boxes[3]->setText(QStringLiteral("6222020200112233445566"));
        boxes[4]->setText(QStringLiteral("123456789.00"));
        return true;
    }
    bool SaveData() override { return true; }

    QList<QLineEdit*> boxes;
};

// The box's text fits in the room the box gives it.
bool ShowsWhole(const QLineEdit* e, const QString& sample)
{
    return e->fontMetrics().horizontalAdvance(sample) < e->contentsRect().width() - 4;
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void filledBoxShowsItsStart();
    void recordEditorOpensWideEnoughForItsBoxes();
    void dialogOpensWideEnoughForItsTitle();
    void dialogOpensCentredOverItsWindow_data();
    void dialogOpensCentredOverItsWindow();
    void topLevelWindowsCarryTheSkinsMark();
};

void TestWindowLook::initTestCase()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    InstallChineseDesktop();
    InstallWindowLook();
}

void TestWindowLook::filledBoxShowsItsStart()
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* before = new QLineEdit(&w);   // filled before the window shows
    auto* after = new QLineEdit(&w);    // filled while it is up
    auto* typed = new QLineEdit(&w);    // the one the user types into
    for (QLineEdit* e : {before, after, typed}) {
        e->setFixedWidth(80);
        layout->addWidget(e);
    }
    before->setText(LongAddress);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(before->cursorPosition(), 0);

    after->setText(LongName);
    QCOMPARE(after->cursorPosition(), 0);

    typed->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), typed);
    QTest::keyClicks(typed, QStringLiteral("HD2026018-001 and more text than fits"));
    QCOMPARE(typed->cursorPosition(), typed->text().size());
    // A lookup filling the box the user is in leaves the cursor where the user works.
    typed->setText(LongName);
    QCOMPARE(typed->cursorPosition(), LongName.size());

    // Tabbing into a filled box selects it all, showing its start.
    before->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(before->selectedText(), LongAddress);
    QTRY_COMPARE(before->cursorPosition(), 0);
}

void TestWindowLook::recordEditorOpensWideEnoughForItsBoxes()
{
    SampleEditor editor;
    QVERIFY(editor.ReadyData());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QList<QLineEdit*>& b = editor.boxes;
    QVERIFY2(ShowsWhole(b[0], LongName), qPrintable(QString::number(b[0]->width())));
    QVERIFY(ShowsWhole(b[1], LongAddress));
    QVERIFY(ShowsWhole(b[2], QString(18, u'0')));   // an identity number, before it is typed
    QVERIFY(ShowsWhole(b[3], b[3]->text()));
    QVERIFY(ShowsWhole(b[4], b[4]->displayText()));
    // The box with the focus has all of its text selected, from the start.
    for (QLineEdit* e : b)
        QTRY_COMPARE(e->cursorPosition(), 0);
    QCOMPARE(b[0]->selectedText(), LongName);
    // Never beyond the screen.
    QVERIFY(editor.width() <= editor.screen()->availableGeometry().width());
}

void TestWindowLook::dialogOpensWideEnoughForItsTitle()
{
    QDialog d;
    d.setWindowTitle(QStringLiteral("新增/修改资源提供方信息"));
    auto* v = new QVBoxLayout(&d);
    v->addWidget(new QLabel(QStringLiteral("号牌"), &d));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QFont bold = d.font();
    bold.setBold(true);
    const QString title = d.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    QVERIFY(d.width() > QFontMetrics(bold).horizontalAdvance(title));
}

void TestWindowLook::dialogOpensCentredOverItsWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");   // as the dialog is made; 0 as its layout wants
    QTest::addColumn<bool>("widened");
    QTest::newRow("widened for its title") << "dialog" << QStringLiteral("新增/修改资源提供方信息") << 0 << true;
    QTest::newRow("wide enough already") << "dialog" << QStringLiteral("号牌") << 700 << false;
    // Message boxes size themselves as they show; only their place is checked.
    QTest::newRow("hammer question") << "box" << QStringLiteral("提示") << 0 << false;
    QTest::newRow("box with a long title") << "box" << QStringLiteral("拍卖成交确认：当前拍品已经落槌成交") << 0 << false;
}

void TestWindowLook::dialogOpensCentredOverItsWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(bool, widened);
    // The opening window stands away from the screen's corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(QRect(area.topLeft() + QPoint(area.width() / 4, area.height() / 4), area.size() / 2));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect before = main.geometry();

    std::unique_ptr<QDialog> d;
    if (kind == QLatin1String("box")) {
        d = std::make_unique<QMessageBox>(QMessageBox::Question, title, QStringLiteral("您确认当前拍卖已经成功完成吗？"),
                                          QMessageBox::Yes | QMessageBox::No, &main);
    } else {
        d = std::make_unique<QDialog>(&main);
        d->setWindowTitle(title);
        auto* v = new QVBoxLayout(d.get());
        v->addWidget(new QLabel(QStringLiteral("号牌"), d.get()));
        if (width > 0)
            d->resize(width, 200);
    }
    const int designed = width > 0 ? width : d->sizeHint().width();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    if (kind == QLatin1String("dialog"))
        QCOMPARE(d->width() > designed, widened);
    const QPoint off = d->geometry().center() - main.geometry().center();
    QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2,
             qPrintable(QStringLiteral("dialog at %1,%2 %3x%4 over %5,%6 %7x%8")
                            .arg(d->x()).arg(d->y()).arg(d->width()).arg(d->height())
                            .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height())));
    // The window that opened it stays where it was.
    QCOMPARE(main.geometry(), before);

    // Shown again after it was closed, it is centred again.
    d->hide();
    main.move(main.pos() + QPoint(-20, 10));
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QPoint again = d->geometry().center() - main.geometry().center();
    QVERIFY(std::abs(again.x()) <= 2 && std::abs(again.y()) <= 2);
}

void TestWindowLook::topLevelWindowsCarryTheSkinsMark()
{
    QWidget plain;
    QWidget child(&plain);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(plain.property("pmWindow").toBool());
    QVERIFY(!child.property("pmWindow").toBool());

    // The mark is there when the skin matches its rules, so the sheet's background reaches it.
    qApp->setStyleSheet(QStringLiteral("QWidget[pmWindow=\"true\"] { background: #123456; }"));
    QWidget later;
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QCOMPARE(later.grab().toImage().pixelColor(2, 2), QColor(0x12, 0x34, 0x56));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestWindowLook)
#include "test_windowlook.moc"
