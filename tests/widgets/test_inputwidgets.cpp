// The number edit, Enter-to-next in dialogs, the Chinese font names and default font, and Qt's
// own texts in Chinese.

#include "chinesedesktop.h"
#include "entertonext.h"
#include "fontsubst.h"
#include "numberedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Each slot with a _data twin runs once per row the twin adds, and QFETCH reads the columns by
// name, so its types must match the addColumn types.
class TestInputWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void maskLimits_data();
    void maskLimits();
    void typingIsLimitedByMask_data();
    void typingIsLimitedByMask();
    void cleanTextAndValue_data();
    void cleanTextAndValue();
    void setValueRoundTrip_data();
    void setValueRoundTrip();

    void enterMovesAndNeverPressesDefault();
    void memoMovesOnlyWithCtrlEnter();
    void enterSkipsDisabledAndHiddenControls();
    void enterOnFocusedButtonClicksIt();

    void chineseFontNamesResolve_data();
    void chineseFontNamesResolve();
    void defaultFontIsTheFormFace();
    void qtTextsAndDatesAreChinese_data();
    void qtTextsAndDatesAreChinese();
};

// Each row gives a mask and the digit limits NumberEdit should derive from the part before any
// ';'. Both 9 and 0 count as digits, so "9999.99;1;_" and "0000.00;0;_" each give 4 integer digits
// and 2 decimals, and "9999999" gives 0 decimals. An empty mask gives -1 for both, which the
// round-trip rows below treat as having no limit.
void TestInputWidgets::maskLimits_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("intDigits");
    QTest::addColumn<int>("decimals");
    QTest::newRow("rates") << "9999.99;1;_" << 4 << 2;
    QTest::newRow("whole") << "9999999;1;_" << 7 << 0;
    QTest::newRow("start price") << "999999.9999" << 6 << 4;
    QTest::newRow("fees") << "9999999.99" << 7 << 2;
    QTest::newRow("required digits count too") << "0000.00;0;_" << 4 << 2;
    QTest::newRow("no mask") << "" << -1 << -1;
}

void TestInputWidgets::maskLimits()
{
    QFETCH(QString, mask);
    QFETCH(int, intDigits);
    QFETCH(int, decimals);
    NumberEdit e(mask);
    QCOMPARE(e.integerDigits(), intDigits);
    QCOMPARE(e.decimals(), decimals);
}

// The filtering happens key by key. Under 9999.99, typing "123456.789" keeps 1234, drops 5 and 6,
// accepts the point, keeps 7 and 8 and drops 9, giving "1234.78". A refused point simply vanishes,
// so "12.5" becomes "125" under a whole mask and "1.2.3" becomes "1.23".
void TestInputWidgets::typingIsLimitedByMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits beyond both limits dropped") << "9999.99;1;_" << "123456.789" << "1234.78";
    QTest::newRow("optional digits: short is fine") << "9999.99;1;_" << "5.5" << "5.5";
    QTest::newRow("no point in a whole mask") << "9999999;1;_" << "12.5" << "125";
    QTest::newRow("no letters or signs") << "999999.9999" << "-a1b.2c" << "1.2";
    QTest::newRow("second point refused") << "999999.9999" << "1.2.3" << "1.23";
}

void TestInputWidgets::typingIsLimitedByMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    NumberEdit e(mask);
    // keyClicks sends one key press per character, so the edit's per-key filter decides what is
    // shown, not setText.
    QTest::keyClicks(&e, typed);
    QCOMPARE(e.text(), shown);
}

// A blank text reads as "0". Blanks are removed and a trailing point dropped, so " 1 2.5" becomes
// "12.5" and "12." becomes "12". The untouched mask of blanks around a point becomes "0.0".
// value() agrees with the clean text in each row.
void TestInputWidgets::cleanTextAndValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::addColumn<double>("value");
    QTest::newRow("blank") << "" << "0" << 0.0;
    QTest::newRow("untouched mask of blanks and a point") << "   .  " << "0.0" << 0.0;
    QTest::newRow("trailing point") << "12." << "12" << 12.0;
    QTest::newRow("blanks inside") << " 1 2.5" << "12.5" << 12.5;
    QTest::newRow("plain") << "1234.56" << "1234.56" << 1234.56;
}

void TestInputWidgets::cleanTextAndValue()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QFETCH(double, value);
    // setText bypasses the key filter, so these rows can feed texts that typing would never
    // produce, such as blanks inside the number.
    NumberEdit e(QStringLiteral("9999.99;1;_"));
    e.setText(text);
    QCOMPARE(e.cleanText(), clean);
    QCOMPARE(e.value(), value);
}

void TestInputWidgets::setValueRoundTrip_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("readBack");
    QTest::newRow("four decimals kept") << "999999.9999" << 0.1234 << "0.1234" << 0.1234;
    QTest::newRow("two decimals") << "9999.99;1;_" << 681.5 << "681.50" << 681.5;
    QTest::newRow("halves away from zero") << "9999.99;1;_" << 1.005 << "1.01" << 1.01;
    QTest::newRow("whole mask rounds") << "9999999;1;_" << 12.5 << "13" << 13.0;
    QTest::newRow("larger than the mask still shown whole") << "9999.99;1;_" << 123456.0 << "123456.00" << 123456.0;
    QTest::newRow("no mask keeps what is there") << "" << 2.125 << "2.125" << 2.125;
}

void TestInputWidgets::setValueRoundTrip()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(double, readBack);
    NumberEdit e(mask);
    e.setValue(value);
    QCOMPARE(e.text(), shown);
    // When rounding changed the figure, value() reports the rounded one (1.01, 13), not the double
    // that was passed in.
    QCOMPARE(e.value(), readBack);
}

// A record-editor-like dialog: two edits, a memo, an edit, and a default button.
struct EditorDialog {
    // Members are initialised in declaration order, so the dialog exists before each child below
    // is created with it as parent. It also owns those raw pointers.
    QDialog dlg;
    QLineEdit* a = new QLineEdit(&dlg);
    QLineEdit* b = new QLineEdit(&dlg);
    QPlainTextEdit* memo = new QPlainTextEdit(&dlg);
    QLineEdit* c = new QLineEdit(&dlg);
    QCheckBox* check = new QCheckBox(QStringLiteral("启用"), &dlg);
    QPushButton* other = new QPushButton(QStringLiteral("其他"), &dlg);
    QPushButton* ok = new QPushButton(QStringLiteral("保存(&S)"), &dlg);
    // These counters are raised only by the clicked connections. That lets a test tell a real
    // click apart from Enter merely moving focus.
    int okPressed = 0;
    int otherPressed = 0;

    EditorDialog()
    {
        auto* l = new QVBoxLayout(&dlg);
        // Qt's default focus chain follows the order of creation, which the member declarations
        // fix: a, b, memo, c, check, other, ok. The Enter tests expect focus to move along that
        // chain.
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(memo),
                           static_cast<QWidget*>(c), static_cast<QWidget*>(check), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(ok)})
            l->addWidget(w);
        // Because ok is the default button, a Return that reached the dialog would press it. The
        // tests check that okPressed stays 0.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okPressed; });
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherPressed; });
        // The handler is installed before the dialog is shown. Each test then waits for
        // activation, because QApplication::focusWidget() only follows focus in the active window.
        EnterToNextControl::install(&dlg);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
    }
};

// Return moves focus from a to b, and keypad Enter moves it from b to memo. From c, Return reaches
// the check box without toggling it and then goes on to the button without clicking it. No button
// is pressed, so the dialog stays open with result 0.
void TestInputWidgets::enterMovesAndNeverPressesDefault()
{
    EditorDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dlg));
    QSignalSpy returned(d.a, &QLineEdit::returnPressed);
    d.a->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), d.a);

    QTest::keyClick(d.a, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), d.b);
    QCOMPARE(returned.count(), 1);   // the control still saw its key

    // Keypad Enter arrives as Key_Enter with KeypadModifier, a different key from Return, so both
    // have to be handled.
    QTest::keyClick(d.b, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(QApplication::focusWidget(), d.memo);

    // Focus is set on c directly because Return in the memo inserts a line instead of moving on.
    d.c->setFocus();
    QTest::keyClick(d.c, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), d.check);
    QTest::keyClick(d.check, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), d.other);
    QVERIFY(!d.check->isChecked());
    QCOMPARE(d.okPressed, 0);
    QCOMPARE(d.otherPressed, 0);
    QVERIFY(d.dlg.isVisible());
    QCOMPARE(d.dlg.result(), 0);
}

// In the memo, plain Return inserts a newline and focus stays put. Only Ctrl+Return moves on to c,
// and it presses nothing.
void TestInputWidgets::memoMovesOnlyWithCtrlEnter()
{
    EditorDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dlg));
    d.memo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), d.memo);
    QTest::keyClicks(d.memo, QStringLiteral("one"));
    QTest::keyClick(d.memo, Qt::Key_Return);
    QTest::keyClicks(d.memo, QStringLiteral("two"));
    // The expected outcome is that focus does not change, so QTRY has nothing to wait for. A short
    // fixed wait gives any queued focus move time to happen before the test asserts that it did
    // not.
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), d.memo);
    QCOMPARE(d.memo->toPlainText(), QStringLiteral("one\ntwo"));

    QTest::keyClick(d.memo, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), d.c);
    QCOMPARE(d.okPressed, 0);
}

// With b disabled and memo hidden, both are skipped, so Return on a lands on c.
void TestInputWidgets::enterSkipsDisabledAndHiddenControls()
{
    EditorDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dlg));
    d.b->setEnabled(false);
    d.memo->hide();
    d.a->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), d.a);
    QTest::keyClick(d.a, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), d.c);
}

void TestInputWidgets::enterOnFocusedButtonClicksIt()
{
    EditorDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dlg));
    d.other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), d.other);
    QTest::keyClick(d.other, Qt::Key_Return);
    // A count of 1 rather than 2 shows that the button's own Return handling and the dialog-wide
    // handling do not both fire. The default button stays untouched.
    QCOMPARE(d.otherPressed, 1);
    QCOMPARE(d.okPressed, 0);

    // A button that would not take Enter by itself is still pressed, once.
    d.other->setAutoDefault(false);
    QTest::keyClick(d.other, Qt::Key_Return);
    QCOMPARE(d.otherPressed, 2);
    QCOMPARE(d.okPressed, 0);
}

// Each row pairs a face name, either the Chinese name or a Latin alias, with the family it is
// expected to resolve to.
void TestInputWidgets::chineseFontNamesResolve_data()
{
    QTest::addColumn<QString>("windowsName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("宋体") << "宋体" << "Noto Serif CJK SC";
    QTest::newRow("SimSun") << "SimSun" << "Noto Serif CJK SC";
    QTest::newRow("黑体") << "黑体" << "Noto Sans CJK SC";
    QTest::newRow("楷体_GB2312") << "楷体_GB2312" << "AR PL UKai CN";
}

void TestInputWidgets::chineseFontNamesResolve()
{
    QFETCH(QString, windowsName);
    QFETCH(QString, expected);
    // The row is skipped unless the expected family is among FontSubstitutesFor's results, so a
    // machine without those fonts does not fail.
    if (!FontSubstitutesFor(windowsName).contains(expected))
        QSKIP("the CJK fonts of the set-up script are not installed");
    InstallFontSubstitutions();
    // The first registered substitute is compared ignoring case. QFontInfo below must then report
    // the exact family, which proves the face actually matched.
    QCOMPARE(QFont::substitutes(windowsName).value(0).toLower(), expected.toLower());
    QCOMPARE(QFontInfo(QFont(windowsName, 12)).family(), expected);
}

// After InstallChineseDesktop, a dialog, a menu and a line edit created afterwards must all get
// the serif family at 9 points.
void TestInputWidgets::defaultFontIsTheFormFace()
{
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    if (!FontSubstitutesFor(QStringLiteral("宋体")).contains(serif))
        QSKIP("the CJK fonts of the set-up script are not installed");
    InstallChineseDesktop();

    QDialog dialog;
    QMenu menu;
    QLineEdit edit;
    // Three different widget classes are checked because the platform theme can give
    // class-specific fonts, menus especially.
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog, &menu, &edit}) {
        const QFontInfo info(w->font());
        QCOMPARE(info.family(), serif);
        QCOMPARE(info.pointSize(), 9);

        // Every glyph, digits and Latin letters too, from the one face: no Latin face in front
        // and no brush-script face behind it.
        QTextLayout layout(QStringLiteral("第12号拍品 No.7"), w->font());
        // One line with no width set lays out the whole short string, so glyphRuns covers every
        // character.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // glyphRuns splits the text by the raw font that shaped each part. Any fallback face, for
        // digits or Latin letters, would show up as a run with another family.
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs)
            QCOMPARE(run.rawFont().familyName().toLower(), serif.toLower());
    }
}

// Each row names a context and a source text from Qt's own catalogues, together with the Chinese
// text expected once those catalogues are loaded.
void TestInputWidgets::qtTextsAndDatesAreChinese_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("dialog button") << "QPlatformTheme" << "Cancel" << "取消";
    QTest::newRow("file dialog") << "QFileDialog" << "Look in:" << "查找范围：";
    QTest::newRow("text field menu") << "QLineEdit" << "&Paste" << "粘贴(&P)";
}

void TestInputWidgets::qtTextsAndDatesAreChinese()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    InstallChineseDesktop();
    QVERIFY(QtChineseTranslationsLoaded());
    // qPrintable's buffer lives until the end of the full expression, which is long enough for
    // translate to read it.
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), chinese);

    // The date drop-down names months and days in Chinese, whatever the desktop's locale.
    QDateTimeEdit date;
    // calendarWidget() is available only when the calendar popup is turned on.
    date.setCalendarPopup(true);
    // The popup's own locale is checked, not the system's. Month 12 and day 1, Monday, in short
    // form, must come out in Chinese.
    const QLocale shown = date.calendarWidget()->locale();
    QCOMPARE(shown.standaloneMonthName(12), QStringLiteral("十二月"));
    QCOMPARE(shown.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
}

QTEST_MAIN(TestInputWidgets)
#include "test_inputwidgets.moc"
