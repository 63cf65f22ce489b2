#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace lumora {

// Context help of a window. With ShowContextHelp off (the launcher's window) it installs
// nothing and F1 changes nothing; on, F1 without Shift works out a context and hands it to the
// help display, which shows nothing in this program.
class TContextHelpEx : public QObject {
    Q_OBJECT

  public:
    explicit TContextHelpEx(QWidget* form);
    ~TContextHelpEx() override;

    const QStringList& AppHelp() const { return appHelp_; }
    void SetAppHelp(const QStringList& lines);
    bool ShowContextHelp() const { return showContextHelp_; }
    void SetShowContextHelp(bool value) { showContextHelp_ = value; }
    std::function<void()> OnHelp;

    // The platform's "loaded" step: registers the help lines and, when on, the F1 handling.
    void Loaded();
    // The context of a help request at a widget: the first hint on the way up that begins with
    // "!", else "!App".
    static QString ContextOf(const QWidget* widget);
    // Contexts handed to the (empty) help display so far.
    const QStringList& ShownContexts() const { return shown_; }

    // Every instance's help lines, each with its instance.
    static std::vector<std::pair<QString, const TContextHelpEx*>> AllAppHelp();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

  private:
    void Unregister();

    QPointer<QWidget> form_;
    QStringList appHelp_;
    bool showContextHelp_ = true;
    bool hooked_ = false;
    QStringList shown_;
};

// Start-up of the help support: its constants and the help message's event type.
void InitHelpUtils();

} // namespace lumora
