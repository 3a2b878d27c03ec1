#include "shell/AppRoot.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

#include "app/AppBootstrap.h"
#include "app/StartUp.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ServiceProviders.h"
#include "shell/AppWindowIcon.h"
#include "ui/overlays/LiveSyncNotices.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

class DarkPage : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(AppColors::background));
    }
};

#ifdef Q_OS_WIN
// The pages are dark: a light title bar above them (Windows in its light mode) would glare.
void useDarkTitleBar(QWidget* window)
{
    // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 20H1 on, 19 on the builds before it.
    const BOOL dark = TRUE;
    const auto handle = reinterpret_cast<HWND>(window->winId());
    if (FAILED(DwmSetWindowAttribute(handle, 20, &dark, sizeof(dark))))
        DwmSetWindowAttribute(handle, 19, &dark, sizeof(dark));
}
#endif

} // namespace

QWidget* buildLoadingPage(QWidget* parent)
{
    auto* page = new DarkPage(parent);
    page->setObjectName(QStringLiteral("loading_page"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new CircularProgressIndicator(QColor(0xFFFFC629), page), 0, Qt::AlignCenter);
    return page;
}

QWidget* buildInitErrorPage(QWidget* parent)
{
    auto* page = new DarkPage(parent);
    page->setObjectName(QStringLiteral("init_error_page"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    // The bold set's warning circle stands for the toolkit's error-outline icon.
    auto* icon = new PhosphorIcon(AppIcons::warningCircle, 48, 0xFFF44336, page);
    icon->setObjectName(QStringLiteral("init_error_icon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* text = new PlainLabel(QObject::tr("Failed to initialize app"),
        TextStyle{AppFonts::sans, 14, 400, AppColors::withAlpha(0xFFFFFFFF, 0.70).rgba()}, page);
    text->setObjectName(QStringLiteral("init_error_text"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

AppRoot::AppRoot(ProviderContainer& providers, QList<RouteDefinition> routes, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("app_root"));
    m_page = buildLoadingPage(this);
    m_page->setGeometry(rect());
    setWindowTitle(QString());
    setWindowIcon(appWindowIcon());
    // The bootstrap waits for the loading page's first frame, so the window is on screen before any
    // of its work; a window that is never drawn (started minimised) starts it after a short wait.
    m_page->installEventFilter(this);
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Paint && !m_bootstrapStarted) {
        QTimer::singleShot(0, this, &AppRoot::startBootstrap);
    }
    return QWidget::eventFilter(watched, event);
}

void AppRoot::showEvent(QShowEvent* event)
{
#ifdef Q_OS_WIN
    // Before the window is on screen, so that its title bar never flashes light.
    if (isWindow())
        useDarkTitleBar(this);
#endif
    QWidget::showEvent(event);
    if (!m_bootstrapStarted) {
        QTimer::singleShot(undrawnStartDelayMs, this, &AppRoot::startBootstrap);
    }
}

void AppRoot::startBootstrap()
{
    if (m_bootstrapStarted) {
        return;
    }
    m_bootstrapStarted = true;
    // Every page after the loading page shows text in the application's fonts.
    AppFonts::registerFonts();
    m_readiness = m_providers.read(appReadyProvider).get();
    connect(m_readiness, &AppReadiness::stateChanged, this, &AppRoot::showReadiness);
    m_readiness->start();
    // A computation that needs no wait has answered already.
    showReadiness(m_readiness->state());
}

void AppRoot::showReadiness(AppReadiness::State state)
{
    if (state == AppReadiness::State::failed) {
        showStage(Stage::initError);
    } else if (state == AppReadiness::State::ready) {
        showStage(Stage::app);
    }
}

void AppRoot::showStage(Stage stage)
{
    // The loading page gives way once; the application view then stays.
    if (m_stage != Stage::loading || stage == Stage::loading) {
        return;
    }
    m_stage = stage;
    QWidget* next = nullptr;
    if (stage == Stage::app) {
        m_navigator = new Navigator(&m_providers, m_routes, {}, this);
        m_navigator->pushPage(QStringLiteral("/"));
        // Rows left out or kept on a cloud read are told over whichever screen shows.
        const std::shared_ptr<LiveSyncService> live = m_providers.read(liveSyncProvider);
        noticeUnreadableRecords(m_navigator, *live);
        noticeKeptRecords(m_navigator, *live);
        next = m_navigator;
        setWindowTitle(QStringLiteral("VORDA"));
    } else {
        next = buildInitErrorPage(this);
    }
    next->setGeometry(rect());
    next->show();
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = next;
    Q_EMIT stageChanged(stage);
    if (stage == Stage::app) {
        scheduleOrientationRule();
    }
}

void AppRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_page) {
        m_page->setGeometry(rect());
    }
}

void AppRoot::scheduleOrientationRule()
{
    // After the next frame, deferred once more: the rule sees the laid-out window.
    QPointer<AppRoot> self(this);
    QTimer::singleShot(0, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) {
                self->applyOrientationRule();
            }
        });
    });
}

void AppRoot::applyOrientationRule()
{
    ++m_orientationRuns;
    const qreal dpr = devicePixelRatioF();
    applyOrientations(orientationsForView(width() * dpr, height() * dpr, dpr));
}
