#include <QTest>
class TestZlrtool : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestZlrtool)
#include "tst_zlrtool.moc"
