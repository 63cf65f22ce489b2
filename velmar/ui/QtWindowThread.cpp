/*
 * Carries messages and blocking work from link worker threads to the Qt thread that owns this
 * object, as custom queued events. Post wraps a message in a MessageEvent. RunAndWait wraps a
 * shared Work record in a WorkEvent, registers it in waiting_, and blocks on its condition
 * variable until event() runs it or Shutdown releases it. mutex_ guards closed_ and waiting_.
 * Whichever side removes a Work from waiting_ first, event() or Shutdown, is the one that finishes
 * it, so each record is finished exactly once.
 */
#include "QtWindowThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <condition_variable>

namespace velmar {

struct CQtWindowThread::Work {
    std::function<void()> run;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;

    // ran tells the blocked worker whether its work actually ran: Shutdown finishes with false,
    // and event() finishes with true after running it.
    void Finish(bool hasRun) {
        {
            std::lock_guard lock(mutex);
            finished = true;
            ran = hasRun;
        }
        done.notify_all();
    }
};

namespace {

// Each registerEventType call returns a distinct custom type, which is how event() tells the two
// kinds apart.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A message in a queued event; a frame it carries is freed with the event if never handled.
class MessageEvent final : public QEvent {
  public:
    explicit MessageEvent(WindowMessage message)
        : QEvent(kMessageEvent), message_(std::move(message)) {}
    WindowMessage& Message() { return message_; }

  private:
    WindowMessage message_;
};

template <typename WorkPtr> class WorkEvent final : public QEvent {
  public:
    explicit WorkEvent(WorkPtr work) : QEvent(kWorkEvent), work_(std::move(work)) {}
    const WorkPtr& Work() const { return work_; }

  private:
    WorkPtr work_;
};

} // namespace

CQtWindowThread::CQtWindowThread(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

CQtWindowThread::~CQtWindowThread() {
    Shutdown();
}

bool CQtWindowThread::Post(WindowMessage message) {
    // Held across postEvent, so Shutdown cannot slip between the check and the post.
    std::lock_guard lock(mutex_);
    if (closed_) {
        return false;
    }
    QCoreApplication::postEvent(this, new MessageEvent(std::move(message)));
    return true;
}

bool CQtWindowThread::RunAndWait(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work(); // waiting for ourselves would never end
        return true;
    }
    auto item = std::make_shared<Work>();
    item->run = std::move(work);
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        waiting_.insert(item);
        // The insert and the post happen under one lock. Shutdown therefore either finds the item
        // in waiting_ and releases it, or came earlier and the closed_ check refused it.
        QCoreApplication::postEvent(this, new WorkEvent<std::shared_ptr<Work>>(item));
    }
    std::unique_lock lock(item->mutex);
    // The predicate covers spurious wakeups, and also a Finish that ran before this wait began.
    item->done.wait(lock, [&] { return item->finished; });
    return item->ran;
}

void CQtWindowThread::Shutdown() {
    std::set<std::shared_ptr<Work>> released;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        released.swap(waiting_);
    }
    for (const auto& work : released) {
        work->Finish(false);
    }
}

bool CQtWindowThread::event(QEvent* event) {
    if (event->type() == kMessageEvent) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return true; // the window is going; the message's frame goes with the event
            }
        }
        if (handler_) {
            handler_(static_cast<MessageEvent*>(event)->Message());
        }
        return true;
    }
    if (event->type() == kWorkEvent) {
        const auto& work = static_cast<WorkEvent<std::shared_ptr<Work>>*>(event)->Work();
        {
            std::lock_guard lock(mutex_);
            if (waiting_.erase(work) == 0) {
                return true; // released by Shutdown already
            }
        }
        work->run();
        work->Finish(true);
        return true;
    }
    return QObject::event(event);
}

} // namespace velmar
