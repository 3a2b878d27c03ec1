#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/tasks/Detached.h"
#include "model/Result.h"
#include "ui/router/Screen.h"

class QKeyEvent;
class QVBoxLayout;

// The base of the audit and area screens: the column their page stands in, the pages that stand in for
// the record's own while it loads or cannot be shown (with the way back, and Retry for a team record the
// cloud did not give), the first load's failure, F5, and the way back to the page before or the home.
// Object names start with the screen's prefix ("project", "area"), as DetailPage's do.
class DetailScreen : public Screen
{
    Q_OBJECT

public:
    // How a screen names its parts, logs and says what it cannot show.
    struct Names
    {
        QString prefix{};
        LogCategory category = nullptr;
        const char* loadFailed = ""; // the log line of a failed first load
        const char* refreshFailed = ""; // ... of a refresh by F5
        const char* retryFailed = ""; // ... of a refresh by Retry
        QString couldNotLoad{}; // "This area could not be loaded."
        QString notFound{}; // "Area not found"
        // A stand-in page's back arrow takes the focus.
        bool focusBack = false;
    };

    bool isCloud() const { return m_isCloud; }

    // Reads the record again: F5, and Retry on a stand-in page.
    virtual QCoro::Task<> refresh() = 0;

Q_SIGNALS:
    // The state on screen has been replaced (a load, a refresh or a live update).
    void stateChanged();

protected:
    // What stands in for the record's own page: the loading page, or a message.
    struct StandIn
    {
        bool loading = false;
        QString message{};
        bool retry = false;
    };

    DetailScreen(const ScreenContext& context, Names names, bool isCloud, QWidget* parent);

    // A form sheet's store answers through a task; the write itself is done by then.
    static QCoro::Task<bool> answered(bool stored);

    // Starts a task nobody awaits (a click, a key, a timer), logged when it fails.
    void start(QCoro::Task<> task, const char* what);
    // Brings the screen to its controller's state.
    virtual void render() = 0;
    // The controller published a state.
    void onControllerChanged();
    // The way back of the pages without the screen's own bar.
    virtual std::function<void()> leave() = 0;
    // To the page before, or the home when there is none.
    void goBack();

    // Awaits the controller's first load. A failed one shows "could not be loaded" and a way back, never
    // an endless loading view. False when it failed or the screen is gone.
    QCoro::Task<bool> firstLoad(QCoro::Task<Result<std::monostate>> loading);
    bool loadFailed() const { return m_loadFailed; }
    // What stands in for the record's page, in this order: the failed first load, the load, a team record
    // never stored here that the cloud failed to give or did not give in time (with Retry), a record
    // that is not there. None while the record is there to show.
    std::optional<StandIn> standIn(bool isLoading, bool hasRecord, bool cloudAnswered) const;
    // Shows `standIn`'s page, or without one the screen's own page of kind `own` that `makeOwn` makes.
    // The page shown stays while it is the one asked for (a message's by its text).
    void showPage(const std::optional<StandIn>& standIn, int own, const std::function<QWidget*()>& makeOwn);
    // The kind of the screen's own page shown; none while a stand-in is.
    std::optional<int> ownPage() const
    {
        return m_shown && !m_shownStandIn ? std::optional(m_own) : std::nullopt;
    }

    void keyPressEvent(QKeyEvent* event) override;

private:
    Names m_names;
    bool m_isCloud;
    bool m_loadFailed = false;
    QVBoxLayout* m_root = nullptr;
    QPointer<QWidget> m_page;
    bool m_shown = false;
    std::optional<StandIn> m_shownStandIn;
    int m_own = 0;
};
