#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace velmar::testing {

// While it lives, no file can grow past one byte, as on a full disk: every write of a settings
// or account file fails.
class FullDisk {
  public:
    FullDisk() : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit full = saved_;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    void (*oldHandler_)(int);
    rlimit saved_{};
};

// A message box as the test saw it.
struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;
};

// Answers every message box that opens while it lives, records it, and clicks `answer`.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
    const QList<SeenBox>& Seen() const { return seen_; }
    QStringList Texts() const {
        QStringList texts;
        for (const SeenBox& box : seen_) {
            texts << box.text;
        }
        return texts;
    }
    void Clear() { seen_.clear(); }

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        SeenBox seen{box->windowTitle(), box->text(), {}};
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text().remove(QLatin1Char('&'));
        }
        seen_ << seen;
        QAbstractButton* button = box->button(answer_);
        if (button == nullptr) {
            button = box->escapeButton();
        }
        if (button != nullptr) {
            button->click();
        } else {
            box->reject();
        }
    }

    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QList<SeenBox> seen_;
};

// The one Notify box a failed write showed: its text starts with what the dialog says and
// names the file (the reason follows it).
inline void ExpectWriteFailureBox(const BoxAnswerer& answerer, const QString& says,
                                  const QString& fileName) {
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
    const QString text = answerer.Seen().front().text;
    QVERIFY2(text.startsWith(says), qPrintable(text));
    QVERIFY2(text.contains(fileName), qPrintable(text));
}

// Once a modal window of type T is active, runs act on it (once). Gives up after 20 s.
template <class T> void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool found = window != nullptr && window->isVisible();
        if (found || waited->hasExpired(20000)) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (found) {
                act(window);
            }
        }
    });
    timer->start(10);
}

// The first widget of type T under root whose accessible name is name.
template <class T> T* FindByName(QWidget* root, const QString& name) {
    const QList<T*> all = root->findChildren<T*>();
    for (T* widget : all) {
        if (widget->accessibleName() == name) {
            return widget;
        }
    }
    return nullptr;
}

// A push button of root by its caption (mnemonic markers ignored).
inline QAbstractButton* FindButton(QWidget* root, const QString& caption) {
    const QList<QAbstractButton*> all = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : all) {
        if (button->text().remove(QLatin1Char('&')) == caption) {
            return button;
        }
    }
    return nullptr;
}

// Points the settings folder at a fresh temporary folder for as long as it lives.
class SettingsSandbox {
  public:
    SettingsSandbox() { ::setenv("VELMAR_CONFIG_DIR", QFile::encodeName(dir_.path()).data(), 1); }
    ~SettingsSandbox() { ::unsetenv("VELMAR_CONFIG_DIR"); }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    void Write(const QString& name, const QByteArray& contents) const {
        QFile file(FilePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(contents);
        }
    }
    QByteArray Read(const QString& name) const {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& name) const { return QFile::exists(FilePath(name)); }
    // Accounts in the older plain-password form ("name=<digit><password>" lines).
    void WriteAccounts(const QByteArray& lines) const {
        Write(QStringLiteral("PermissLevel.dll"), "[UserPermissLevel]\n" + lines);
    }

  private:
    QTemporaryDir dir_;
};

} // namespace velmar::testing
