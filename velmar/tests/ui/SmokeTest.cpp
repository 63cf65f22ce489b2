#include <QApplication>
#include <QIcon>
#include <QTest>

// The Qt layer links and runs on the offscreen platform, with the application icon built in.
class SmokeTest : public QObject {
    Q_OBJECT
  private slots:
    void iconResourceLoads() { QVERIFY(!QIcon(":/velmar/icons/velmar.svg").pixmap(32).isNull()); }
};

QTEST_MAIN(SmokeTest)
#include "SmokeTest.moc"
