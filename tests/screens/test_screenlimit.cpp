// The mouse limit on a scaled desktop: the program's rectangles are in Qt's pixels, the pointer
// barriers in the screen's. At 125 % a limit left in Qt's pixels kept the pointer out of the
// right and bottom fifth of the operator's screen.

#include "screenservice.h"
#include "twoscreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TestScreenLimit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopIsScaled();
    void limitsInTheScreensPixels_data();
    void limitsInTheScreensPixels();
};

QScreen* Named(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

void TestScreenLimit::desktopIsScaled()
{
    QScreen* a = Named(QStringLiteral("A"));
    QVERIFY(a);
    QCOMPARE(a->devicePixelRatio(), 1.25);
    // 1280 x 1024 screen pixels are 1024 x 819.2 of Qt's.
    QCOMPARE(a->geometry().width(), 1024);
}

void TestScreenLimit::limitsInTheScreensPixels_data()
{
    QTest::addColumn<QString>("limit");   // "primary", "dual", "inside", "none"
    QTest::addColumn<QRect>("native");
    QTest::newRow("the operator's screen") << "primary" << QRect(0, 0, 1280, 1024);
    QTest::newRow("both screens") << "dual" << QRect(0, 0, 1280 + 1024, 1024);
    QTest::newRow("part of a screen") << "inside" << QRect(100, 40, 500, 250);
    QTest::newRow("on no screen") << "none" << QRect(5000, 5000, 10, 10);
}

void TestScreenLimit::limitsInTheScreensPixels()
{
    QFETCH(QString, limit);
    QFETCH(QRect, native);
    QScreen* a = Named(QStringLiteral("A"));
    QScreen* b = Named(QStringLiteral("B"));
    QVERIFY(a && b);
    QRect logical;
    if (limit == QLatin1String("primary"))
        logical = a->geometry();
    else if (limit == QLatin1String("dual"))
        logical = a->geometry().united(b->geometry());
    else if (limit == QLatin1String("inside"))
        logical = QRect(80, 32, 400, 200);
    else
        logical = native;
    QCOMPARE(NativeScreenRect(logical), native);
}

int main(int argc, char* argv[])
{
    UseTwoOffscreenScreens();
    qputenv("QT_SCALE_FACTOR", "1.25");
    QGuiApplication app(argc, argv);
    TestScreenLimit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_screenlimit.moc"
