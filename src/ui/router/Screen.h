#pragma once

// A convenient base for a routed screen: it keeps its ScreenContext and its provider subscriptions,
// which end with the screen.
//
//   class HomeScreen : public Screen {
//   public:
//       explicit HomeScreen(const ScreenContext& ctx) : Screen(ctx) {
//           watch(settingsProvider, [this](const SettingsState& s) { render(s); });
//       }
//       QCoro::Task<> openSettings() { QPointer self(this); auto shown = push("/settings"); co_await shown;
//           if (!self) co_return;
//       ... }
//   };

#include <QWidget>

#include "core/providers/NotifierBase.h"
#include "core/providers/ProviderContainer.h"
#include "ui/router/Navigator.h"

class Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Screen(const ScreenContext& context, QWidget* parent = nullptr);

    const ScreenContext& context() const { return m_context; }
    const RouteState& route() const { return m_context.route; }
    ProviderContainer& providers() const { return *m_context.providers; }
    Navigator& navigator() const { return *m_context.navigator; }

    // Calls onChange with the current value now and with every later one while the screen lives; a
    // notifier's through its `changed` signal.
    template <typename P, typename F> void watch(const P& provider, F&& onChange)
    {
        if constexpr (requires { typename P::NotifierType; }) {
            m_subscriptions.push_back(providers().hold(provider, this));
            auto& notifier = providers().notifier(provider);
            onChange(notifier.state());
            connect(&notifier, &NotifierBase::changed, this,
                [&notifier, onChange = std::forward<F>(onChange)]() mutable { onChange(notifier.state()); });
        } else {
            m_subscriptions.push_back(providers().listen(provider, this,
                std::function<void(const typename P::Value&)>(std::forward<F>(onChange)),
                ListenMode::FireImmediately));
        }
    }

    QCoro::Task<QVariant> push(const QString& location) { return navigator().push(location); }
    // Closes this screen; nothing once it has left or while another page covers it.
    void pop(const QVariant& result = {}) { navigator().popPageOf(this, result); }

private:
    ScreenContext m_context;
    std::vector<ProviderSubscription> m_subscriptions;
};
