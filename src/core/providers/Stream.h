/*
 * Delivers events by direct call from one sender to a changing set of listeners. The controller
 * and the streams it hands out share one state, a map of listeners by id: listening adds an entry,
 * and sending walks the entries in id order. A subscription keeps only a weak link to that state,
 * so it may outlive the controller and its streams. Nothing is kept for later, so a listener gets
 * no event sent before it joined.
 */
#pragma once

// Broadcast streams: a service owns a StreamController<T> and hands out its stream(); listeners get
// every later event while their subscription lives.
//
//   StreamController<SyncStatus> m_status;                      // in the service
//   Stream<SyncStatus> statusStream() const { return m_status.stream(); }
//   m_status.add(SyncStatus::syncing);
//
//   m_sub = engine.statusStream().listen(this, [this](const SyncStatus& s) { show(s); });
//   // m_sub is a StreamSubscription member: it cancels on destruction, and the context object's
//   // destruction cancels it too.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class StreamSubscription
{
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    { }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    // A moved-from std::function may still hold its target, so the exchange empties the source;
    // otherwise its destructor could cancel the subscription just handed over.
    StreamSubscription(StreamSubscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    { }
    StreamSubscription& operator=(StreamSubscription&& other) noexcept
    {
        // Without this check a self-move would cancel its own subscription.
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    ~StreamSubscription() { cancel(); }

    void cancel()
    {
        // The member is emptied before the call, so a second or nested cancel finds nothing to do.
        if (auto cancel = std::exchange(m_cancel, {})) {
            cancel();
        }
    }
    // Tells only that a cancel action is still held; it can stay true after the context or the
    // stream's state is gone.
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

template <typename T> struct StreamListener
{
    QPointer<QObject> context;
    // A null context alone could mean "none given" or "destroyed since"; this flag tells them
    // apart.
    bool hasContext = false;
    std::function<void(const T&)> onData;
    std::function<void(const QString&)> onError;
};

template <typename T> struct StreamState
{
    quint64 nextId = 1;
    std::map<quint64, StreamListener<T>> listeners;

    // Walks a copy of the ids and looks each one up again before its call. With listeners 1, 2 and
    // 3, if 1 cancels 2, then 3 is called next; a listener added meanwhile waits for the next
    // event.
    template <typename F> void each(F&& f)
    {
        // Listeners may cancel themselves or others while being called.
        std::vector<quint64> ids;
        ids.reserve(listeners.size());
        for (const auto& [id, l] : listeners) {
            ids.push_back(id);
        }
        for (quint64 id : ids) {
            auto it = listeners.find(id);
            if (it == listeners.end()) {
                continue;
            }
            if (it->second.hasContext && !it->second.context) {
                listeners.erase(it);
                continue;
            }
            f(it->second);
        }
    }
};

} // namespace detail

template <typename T> class Stream
{
public:
    Stream() = default;

    // With a context, the listener is dropped when the context is destroyed.
    StreamSubscription listen(QObject* context, std::function<void(const T&)> onData,
        std::function<void(const QString&)> onError = {}) const
    {
        if (!m_state) {
            return {};
        }
        // Ids are not reused, so a late cancel cannot remove a newer listener.
        const quint64 id = m_state->nextId++;
        m_state->listeners[id] = {context, context != nullptr, std::move(onData), std::move(onError)};
        std::weak_ptr<detail::StreamState<T>> weak = m_state;
        return StreamSubscription([weak, id] {
            if (auto state = weak.lock()) {
                state->listeners.erase(id);
            }
        });
    }

    bool isValid() const { return m_state != nullptr; }

private:
    template <typename> friend class StreamController;
    explicit Stream(std::shared_ptr<detail::StreamState<T>> state)
        : m_state(std::move(state))
    { }
    std::shared_ptr<detail::StreamState<T>> m_state;
};

template <typename T> class StreamController
{
public:
    StreamController()
        : m_state(std::make_shared<detail::StreamState<T>>())
    { }
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;

    Stream<T> stream() const { return Stream<T>(m_state); }

    void add(const T& value)
    {
        m_state->each([&](detail::StreamListener<T>& l) {
            if (l.onData) {
                l.onData(value);
            }
        });
    }

    void addError(const QString& message)
    {
        m_state->each([&](detail::StreamListener<T>& l) {
            if (l.onError) {
                l.onError(message);
            }
        });
    }

    // Still counts a listener whose context was destroyed, until the next event erases its entry.
    bool hasListeners() const { return !m_state->listeners.empty(); }

private:
    std::shared_ptr<detail::StreamState<T>> m_state;
};
