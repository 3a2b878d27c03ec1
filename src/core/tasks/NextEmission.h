#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>

// Awaits the next emission of a signal and resumes from within that emission:
//   NextEmission ended(engine, &CloudSyncEngine::runFinished);
//   co_await ended;
// QCoro's own signal awaiter resumes through a queued call, so a signal emitted twice before the event
// loop delivers the first resumes the coroutine a second time, after its frame is gone. An awaiter of a
// sender that is already destroyed does not wait.
template <typename Sender, typename Signal> class NextEmission
{
public:
    NextEmission(Sender* sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    { }
    // QCoro's await_transform copies an awaiter before it waits: a copy takes no connection along.
    NextEmission(const NextEmission& other)
        : m_sender(other.m_sender)
        , m_signal(other.m_signal)
    { }
    NextEmission& operator=(const NextEmission&) = delete;
    ~NextEmission() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection
            = QObject::connect(m_sender.data(), m_signal, m_sender.data(), [this, waiting](auto&&...) {
                  // Nothing of this awaiter is touched after the resume: the frame holding it may end there.
                  QObject::disconnect(m_connection);
                  waiting.resume();
              });
    }
    void await_resume() const noexcept { }

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
    QMetaObject::Connection m_connection;
};
