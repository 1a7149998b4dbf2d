#include <QTest>
class TestDesigner : public QObject { Q_OBJECT };
QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
