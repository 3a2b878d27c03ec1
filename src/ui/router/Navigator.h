#pragma once

// A page stack in one window, driven by locations matched against a route table.
//
//   // From a screen (ctx is the ScreenContext its builder was given):
//   QVariant saved = co_await ctx.navigator->push(AppRoutes::pole(projectId, areaId, poleId, isCloud));
//   if (!guard) co_return;            // the screen may have gone meanwhile (QPointer guard)
//   // From the pushed page, closing it with a result for the pusher:
//   ctx.navigator->pop(true);
//
// Every push fades in over 200 ms (and slides up for FadeSlide routes); a pop runs it backwards in
// 180 ms. Escape, the mouse back button and the app bar's back button pop the top page; the first
// page is never popped. Escape and the mouse back button ask first (Discard / Keep Editing) when the page
// says it holds unsaved input (its property kUnsavedInput). A location that matches no route opens a "Page
// not found" page.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "ui/router/RouteDefinition.h"
#include "ui/router/RouteResult.h"

class QVariantAnimation;

struct NavigatorOptions
{
    int pushDurationMs = 200;
    int popDurationMs = 180;
};

class Navigator : public QWidget
{
    Q_OBJECT

public:
    Navigator(ProviderContainer* providers, QList<RouteDefinition> routes, NavigatorOptions options = {},
        QWidget* parent = nullptr);
    ~Navigator() override;

    // Pushes the page of the location; completes with what the page is popped with (an invalid
    // QVariant when popped without a result). The page is pushed at once, awaited or not.
    QCoro::Task<QVariant> push(const QString& location);
    // Pushes and hands back the result holder, for callers that are not coroutines.
    std::shared_ptr<RouteResult> pushPage(const QString& location);
    // Replaces every page with the page of the location, as a link opened from outside would: the pages
    // that were shown leave without a result. For a way back from a page that has nothing below it.
    void go(const QString& location);
    // Closes the top page with the result; does nothing on the first page. Without a result (Escape, the
    // back button, a close button) the page's property kBackResult is its result, when the page set one:
    // a page whose work is already stored says so however it is left.
    void pop(const QVariant& result = {});
    static constexpr const char* kBackResult = "backResult";
    // A page or a dialog's content holding input not stored yet says so in this property: a single key
    // or button then never drops it without asking.
    static constexpr const char* kUnsavedInput = "hasUnsavedInput";
    static bool holdsUnsavedInput(const QObject* pageOrContent);
    // Escape and the mouse back button: pops the top page, after asking when it holds unsaved input.
    void back();
    // Closes the page holding the widget, only while it is the top page: a page that has already left
    // (a second click on its back button while it fades out) or that another page covers must not close
    // the one that is shown instead.
    void popPageOf(const QWidget* widget, const QVariant& result = {});
    bool canPop() const;

    int depth() const;
    QWidget* currentPage() const;
    QString currentLocation() const;
    QStringList locations() const;
    // The route table's transition for the top page.
    RouteTransition currentTransition() const;
    bool isAnimating() const;
    // The stack position of the page holding the widget (0 = first page), or -1.
    int indexOfPage(const QWidget* widget) const;
    // The page holding the widget, or nullptr.
    QWidget* pageOf(const QWidget* widget) const;

    // The navigator a widget is shown in, or nullptr.
    static Navigator* of(const QWidget* widget);

    // Matches a location against the table; none when no route matches.
    std::optional<std::pair<RouteDefinition, RouteState>> resolve(const QString& location) const;

Q_SIGNALS:
    void pageChanged();
    // The page has left the stack; it is deleted once its exit transition ends.
    void pagePopped(QWidget* page);
    // A push or pop transition has ended (also emitted when durations are 0).
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Entry;

    void layoutPage(Entry& entry) const;
    void animate(Entry& entry, bool forward);
    void applyProgress(Entry& entry, qreal value) const;
    void finishTransition();
    QWidget* buildPage(const QString& location, RouteTransition& transition, RouteState& state);

    ProviderContainer* m_providers;
    QList<RouteDefinition> m_routes;
    NavigatorOptions m_options;
    std::vector<std::unique_ptr<Entry>> m_stack;
    std::unique_ptr<Entry> m_leaving;
    QPointer<QVariantAnimation> m_animation;
    QPointer<QWidget> m_filteredWindow;
    bool m_filtersApplication = false;
    quint64 m_nextKey = 1;
};
