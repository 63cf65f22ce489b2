#include "SingleInstance.h"
#include "VelmarDlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmar/icons/velmar.svg")));

    // One copy per user and executable name; a second copy shows the first and ends.
    velmar::CSingleInstance instance(
        velmar::CSingleInstance::InstanceNameOf(QCoreApplication::applicationFilePath()));
    if (!instance.Claim()) {
        return 0;
    }
    velmar::CVelmarDlg window;
    QObject::connect(&instance, &velmar::CSingleInstance::ActivationRequested, &window,
                     &velmar::CVelmarDlg::Activate);
    if (!window.Start()) {
        return 0;
    }
    return QApplication::exec();
}
