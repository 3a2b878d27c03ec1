#include "ui/widgets/DetailScreen.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <exception>

#include "ui/router/AppRoutes.h"
#include "ui/widgets/DetailPage.h"
#include "ui/widgets/PulsingLogo.h"

DetailScreen::DetailScreen(const ScreenContext& context, Names names, bool isCloud, QWidget* parent)
    : Screen(context, parent)
    , m_names(std::move(names))
    , m_isCloud(isCloud)
{
    setObjectName(m_names.prefix + QStringLiteral("_screen"));
    // Focus for its keys (F5) when shown or clicked, but no Tab stop: nothing of it would show the focus.
    setFocusPolicy(Qt::ClickFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
}

QCoro::Task<bool> DetailScreen::answered(bool stored)
{
    co_return stored;
}

void DetailScreen::start(QCoro::Task<> task, const char* what)
{
    runDetached(std::move(task), m_names.category, what);
}

void DetailScreen::onControllerChanged()
{
    // Rendering comes first, so whoever hears stateChanged finds the page already brought to the
    // new state.
    render();
    Q_EMIT stateChanged();
}

void DetailScreen::goBack()
{
    if (navigator().canPop())
        pop();
    else
        navigator().go(AppRoutes::home);
}

QCoro::Task<bool> DetailScreen::firstLoad(QCoro::Task<Result<std::monostate>> loading)
{
    // The screen may be deleted while the load is awaited. The pointer is null then, so even a
    // load that succeeded answers false.
    QPointer<DetailScreen> self(this);
    const Result<std::monostate> loaded = co_await loading;
    if (loaded)
        co_return bool(self);
    qCWarning(m_names.category) << m_names.loadFailed << qUtf8Printable(loaded.error().message);
    if (self) {
        m_loadFailed = true;
        render();
    }
    co_return false;
}

std::optional<DetailScreen::StandIn> DetailScreen::standIn(
    bool isLoading, bool hasRecord, bool cloudAnswered) const
{
    if (m_loadFailed)
        return StandIn{.message = m_names.couldNotLoad};
    if (isLoading)
        return StandIn{.loading = true};
    if (!hasRecord && m_isCloud && !cloudAnswered)
        return StandIn{.message = m_names.couldNotLoad, .retry = true};
    if (!hasRecord)
        return StandIn{.message = m_names.notFound};
    return std::nullopt;
}

void DetailScreen::showPage(
    const std::optional<StandIn>& standIn, int own, const std::function<QWidget*()>& makeOwn)
{
    const bool same = m_shown
        && (standIn ? m_shownStandIn && m_shownStandIn->loading == standIn->loading
                    && m_shownStandIn->message == standIn->message
                    : !m_shownStandIn && m_own == own);
    if (same)
        return;
    DetailPage::removePage(m_root, m_page);
    QWidget* page = nullptr;
    if (!standIn) {
        page = makeOwn();
    } else if (!standIn->loading) {
        page = DetailPage::messagePage(m_names.prefix, standIn->message, leave(), m_names.focusBack,
            standIn->retry ? [this] { start(refresh(), m_names.retryFailed); } : std::function<void()>(),
            this);
    } else {
        // A team record read from the cloud may take a while: the way back stays while it loads.
        page = m_isCloud ? DetailPage::loadingPage(m_names.prefix, leave(), m_names.focusBack, this)
                         : loadingLogoView(this);
    }
    if (page->objectName().isEmpty())
        page->setObjectName(m_names.prefix + QStringLiteral("_page"));
    DetailPage::showPage(m_root, m_page, page);
    // Recorded after the page is made, so while makeOwn runs, ownPage() still tells what was shown
    // before.
    m_shown = true;
    m_shownStandIn = standIn;
    m_own = own;
}

void DetailScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        start(refresh(), m_names.refreshFailed);
        return;
    }
    Screen::keyPressEvent(event);
}
