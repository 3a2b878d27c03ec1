/*
 * Builds the providers and a window with a navigator for one test, and gives tests helpers for
 * input, waiting and pictures. open() makes the providers first because the navigator takes a
 * pointer to them, and close() takes things down in the reverse order. A saved picture passes
 * through three steps: the page's fade, the animations that end, then the grab and the file.
 */
#include "support/screens/ScreenHarness.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include "core/services/ImageAnalysisService.h"
#include "support/services/GatedImageAnalysis.h"
#include "ui/overlays/Overlays.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/FadeInOnMount.h"

// signedOut wins over seedAudit, whose default is true. The base reads the options before they are
// moved into m_options.
ScreenHarness::ScreenHarness(Options options)
    : AuditServices(
        options.signedOut ? Start::signedOut : (options.seedAudit ? Start::seededAudit : Start::signedIn),
        options.log)
    , analysis(std::make_shared<GatedImageAnalysis>())
    , m_options(std::move(options))
{
    if (m_options.openNow)
        open();
}

ProviderContainer& ScreenHarness::makeProviders()
{
    std::vector<ProviderOverride> overrides = providerOverrides();
    // The harness's own overrides go in first, so one from moreProviders for the same provider
    // takes precedence.
    overrides.push_back(
        imageAnalysisProvider.overrideWithValue(std::static_pointer_cast<ImageAnalysisService>(analysis)));
    if (m_options.moreProviders) {
        for (ProviderOverride& extra : m_options.moreProviders(*this)) {
            overrides.push_back(std::move(extra));
        }
    }
    // Destroys the container of an earlier call, so a navigator or reference that came from it
    // must no longer be in use.
    providers = std::make_unique<ProviderContainer>(std::move(overrides));
    return *providers;
}

void ScreenHarness::open()
{
    makeProviders();
    window = std::make_unique<QWidget>();
    window->resize(m_options.window);
    navigator = showNavigator(*window, providers.get(), m_options.routes, m_options.transitions);
}

void ScreenHarness::close()
{
    setModalResponder({});
    // The navigator is a child of the window and is deleted with it, so its pointer is only
    // cleared afterwards. A second close() finds null pointers and does no harm.
    window.reset();
    navigator = nullptr;
    providers.reset();
}

Navigator* ScreenHarness::showNavigator(QWidget& window, ProviderContainer* providers,
    const QList<RouteDefinition>& routes, NavigatorOptions transitions)
{
    QList<RouteDefinition> all = routes;
    const bool ownHome = std::any_of(routes.cbegin(), routes.cend(),
        [](const RouteDefinition& r) { return r.pattern == AppRoutes::home; });
    // The push of the home page below needs a route for it, so a blank one is added when the
    // caller gave none.
    if (!ownHome)
        all.prepend(
            {AppRoutes::home, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }});
    auto* navigator = new Navigator(providers, all, transitions, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    navigator->push(AppRoutes::home);
    window.show();
    return navigator;
}

ScreenHarness::~ScreenHarness()
{
    // Runs while the AuditServices base still exists: the providers hold plain pointers into its
    // fixture and must go first.
    close();
}

RouteDefinition ScreenHarness::stubRoute(const QString& pattern, const QString& namePrefix)
{
    // The prefix is captured by copy because the page is built long after this call. With
    // "editor:" and the location "/a" the object name is "editor:/a".
    return {pattern, RouteTransition::Fade, [namePrefix](const ScreenContext& c) {
                auto* page = new QWidget;
                page->setObjectName(namePrefix + c.route.location);
                return page;
            }};
}

void ScreenHarness::prepareApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerFonts();
    AppTheme::apply(buildAppTheme());
}

void ScreenHarness::addLeaveRows()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

void ScreenHarness::leave(bool byEscape, QWidget* closeButton) const
{
    if (byEscape) {
        // There is no focus widget when no window of the application is active; the key then goes
        // to the window.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(closeButton, Qt::LeftButton);
    }
}

void ScreenHarness::retype(QLineEdit* field, const QString& typed, const QString& pasted)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    // With everything selected, one Backspace empties the field.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    if (!pasted.isEmpty())
        field->insert(pasted);
}

bool ScreenHarness::savePicture(const QString& name) const
{
    return savePicture(*window, name);
}

void ScreenHarness::settleAnimations(QWidget& widget)
{
    QWidget* window = widget.window();
    // An endless animation has a negative loop count and is left out, otherwise a spinner would
    // hold the wait until the deadline.
    const auto ending = [window] {
        const QList<QAbstractAnimation*> animations = window->findChildren<QAbstractAnimation*>();
        return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
            return animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0;
        });
    };
    const QDeadlineTimer deadline(5000);
    // The animations are looked up anew on each turn, so one that starts meanwhile is waited for
    // too. After five seconds the wait ends quietly.
    while (ending() && !deadline.hasExpired())
        QTest::qWait(10);
}

bool ScreenHarness::savePicture(QWidget& window, const QString& name)
{
    // The signal is awaited only while the fade is unfinished, since one already sent would never
    // arrive. If it does not come in time, the picture is taken anyway.
    if (auto* fade = window.findChild<FadeInOnMount*>(); fade && !fade->isRevealed()) {
        QSignalSpy faded(fade, &FadeInOnMount::fadeFinished);
        faded.wait(5000);
    }
    settleAnimations(window);
    return savePictureNow(window, name);
}

bool ScreenHarness::savePictureNow(QWidget& window, const QString& name)
{
    QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
    // The image format follows from the suffix of the name. False means that the file could not be
    // written.
    return window.grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name);
}

QString ScreenHarness::suggestionPanelFault(QWidget* list, const QString& pictureName)
{
    // The limits themselves pass: 400 by 200 is accepted, 401 wide is not. A list of the wrong
    // size is reported before a picture is saved.
    if (list->width() > 400 || list->height() > 200)
        return QStringLiteral("%1 x %2 px").arg(list->width()).arg(list->height());
    if (list->height() < 40)
        return QStringLiteral("rows %1 px high, as the plain completer draws them").arg(list->height());
    const QImage image = list->grab().toImage();
    QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
    image.save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + pictureName);
    // A rounded corner leaves the outermost pixel transparent.
    if (image.pixelColor(0, 0).alpha() != 0)
        return QStringLiteral("square corner");
    // Halfway across and two pixels down, the sample lies away from the corners. rgb() ignores the
    // alpha value, so only the colour is compared.
    const QColor inside = image.pixelColor(image.width() / 2, 2);
    if (inside.rgb() != QColor(AppColors::card).rgb())
        return QStringLiteral("panel ") + inside.name();
    return {};
}

QString ScreenHarness::pickablePhoto(const QString& name, QColor color) const
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    painter.end();
    // The file lies in the harness's temporary folder and goes with it; the same name again
    // overwrites the earlier photo.
    const QString path = QDir(m_picks.path()).filePath(name + QStringLiteral(".jpg"));
    image.save(path, "JPG");
    return path;
}
