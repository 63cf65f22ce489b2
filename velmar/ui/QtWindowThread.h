#pragma once

#include "link/WindowThread.h"

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace velmar {

// The window thread for the link's workers: posted messages and RunAndWait work become queued
// Qt events on the thread that created this object. Shutdown refuses further posts and
// releases every worker still waiting in RunAndWait, so a closing window never deadlocks.
class CQtWindowThread final : public QObject, public IWindowThread {
    Q_OBJECT
  public:
    using Handler = std::function<void(WindowMessage&)>;

    explicit CQtWindowThread(Handler handler, QObject* parent = nullptr);
    ~CQtWindowThread() override;

    bool Post(WindowMessage message) override;
    bool RunAndWait(std::function<void()> work) override;
    void Shutdown();

  protected:
    bool event(QEvent* event) override;

  private:
    struct Work;
    Handler handler_;
    std::mutex mutex_;
    bool closed_ = false;
    std::set<std::shared_ptr<Work>> waiting_;
};

} // namespace velmar
