#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar::test {

// Answers every message box that comes up with OK and keeps its caption and text.
class MessageBoxAnswerer : public QObject {
  public:
    struct Box {
        QString caption;
        QString text;
    };
    MessageBoxAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible()) {
                boxes.push_back({box->windowTitle(), box->text()});
                if (onBox) {
                    onBox(box);
                }
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    std::vector<Box> boxes;
    std::function<void(QMessageBox*)> onBox;

  private:
    QTimer timer_;
};

// velmar-sim on a pseudo-terminal; its terminal's path is the first line it prints.
class Simulator {
  public:
    explicit Simulator(QStringList extra = {}) {
        QStringList args{QStringLiteral("--image"), QStringLiteral(VELMAR_SAMPLE_BIN)};
        args += extra;
        process_.setProgram(QStringLiteral(VELMAR_SIM_PATH));
        process_.setArguments(args);
        process_.start();
    }
    ~Simulator() { Stop(); }
    // The terminal's path, or empty when the simulator did not start.
    QString WaitForPort() {
        for (int i = 0; i < 300 && !process_.canReadLine(); ++i) {
            process_.waitForReadyRead(100);
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void Signal(int number) {
        if (process_.processId() > 0) {
            ::kill(static_cast<pid_t>(process_.processId()), number);
        }
    }
    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(10000);
            }
        }
    }

  private:
    QProcess process_;
};

// "SerialPort.dll" in the settings folder, naming the port.
inline bool WritePortSettings(const QString& folder, const QString& port) {
    QFile file(QDir(folder).filePath(QStringLiteral("SerialPort.dll")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray text = "[SerialPort]\nComPort=" + port.toUtf8() + "\nBaud Rate=9600\n";
    return file.write(text) == text.size();
}

// Saves a picture of the widget when VELMAR_SCREENSHOT_DIR names a folder (for review).
inline void Screenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VELMAR_SCREENSHOT_DIR");
    if (!folder.isEmpty() && widget != nullptr) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

// The window with a message box drawn where it stands over it.
inline void ScreenshotWithBox(QWidget* window, QWidget* box, const QString& name) {
    const QString folder = qEnvironmentVariable("VELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty() || window == nullptr || box == nullptr) {
        return;
    }
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    const QPoint at = box->frameGeometry().topLeft() - window->geometry().topLeft();
    const QPixmap boxPicture = box->grab();
    const QPoint centred((picture.width() - boxPicture.width()) / 2,
                         (picture.height() - boxPicture.height()) / 2);
    painter.drawPixmap(QRect(picture.rect()).contains(QRect(at, boxPicture.size())) ? at : centred,
                       boxPicture);
    painter.setPen(Qt::darkGray);
    painter.drawRect(QRect(picture.rect()).contains(QRect(at, boxPicture.size()))
                         ? QRect(at, boxPicture.size())
                         : QRect(centred, boxPicture.size()));
    painter.end();
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The process id of a process that has ended: a writer's temporary file named after it is a
// dead writer's. -1 when no process could be started.
inline pid_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    return child > 0 && ::waitpid(child, nullptr, 0) == child ? child : -1;
}

// Writes text into the file at path, replacing it.
inline bool WriteTestFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace velmar::test
