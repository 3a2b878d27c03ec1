/*
 * Shows one of three stacked views, error, loading or ready, chosen by render from the
 * controller's state. Buttons only call the controller; each change it signals brings render back,
 * so no button alters the views directly. A captured picture closes the screen with its path as
 * the result, while a failed capture leaves it open with a message. The camera is started from the
 * event loop after construction, and the destructor removes the controller before the widgets.
 */
#include "screens/camera/CameraScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/camera/CameraController.h"
#include "screens/camera/ShutterButton.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// The button shows only an icon, so the tip doubles as its accessible name. The glyph is drawn for
// the parent's pixel ratio at the time of creation.
QToolButton* barButton(char32_t glyph, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(phosphorGlyphIcon(glyph, 40, 24, 0xFFFFFFFF, parent->devicePixelRatioF()));
    button->setIconSize(QSize(40, 40));
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 26); }"
                       "QToolButton:focus { border: 2px solid #D4A45A; }"));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CameraScreen::CameraScreen(const ScreenContext& context)
    : Screen(context)
{
    setObjectName(QStringLiteral("camera_screen"));
    // A plain widget paints no background of its own by default; with this on, it fills itself
    // with the palette's Window colour, set to black below.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    CameraController::Options options;
    // Only the backend factory is taken from the providers; pictureFile stays unset, so the
    // controller names the files itself.
    options.backend = providers().read(cameraBackendFactoryProvider);
    m_controller = new CameraController(std::move(options), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("camera_bar"));
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    m_close = barButton(AppIcons::close, QStringLiteral("camera_close"), tr("Close"), bar);
    barLayout->addWidget(m_close);
    auto* title = new QLabel(tr("Take Photo"), bar);
    title->setObjectName(QStringLiteral("camera_title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppFonts::sansFont(20, 500));
    title->setStyleSheet(QStringLiteral("color: white;"));
    barLayout->addWidget(title, 1);
    m_switch = barButton(AppIcons::cameraRotate, QStringLiteral("camera_switch"), tr("Switch Camera"), bar);
    barLayout->addWidget(m_switch);
    layout->addWidget(bar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    m_errorView = new QWidget(m_body);
    auto* errorLayout = new QVBoxLayout(m_errorView);
    errorLayout->setContentsMargins(32, 32, 32, 32);
    errorLayout->setSpacing(16);
    // This stretch and the one after the button share the spare height, which keeps icon, text and
    // button in the middle.
    errorLayout->addStretch(1);
    auto* icon = new PhosphorIcon(AppIcons::camera, 64, qRgba(255, 255, 255, 128), m_errorView);
    icon->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    m_errorText = new PlainLabel(QString(), m_errorView);
    m_errorText->setObjectName(QStringLiteral("camera_error"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setFont(AppFonts::sansFont(16));
    m_errorText->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179);"));
    errorLayout->addWidget(m_errorText);
    m_retry = new QPushButton(tr("Retry"), m_errorView);
    m_retry->setObjectName(QStringLiteral("camera_retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    // Lets Enter press the button while it has the focus, which render gives it when the error
    // view appears.
    m_retry->setAutoDefault(true);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_body->addWidget(m_errorView);

    m_loadingView = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addWidget(
        new CircularProgressIndicator(QColor(AppColors::gold), m_loadingView), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingView);

    m_readyView = new QWidget(m_body);
    auto* readyLayout = new QVBoxLayout(m_readyView);
    readyLayout->setContentsMargins(0, 0, 0, 24);
    readyLayout->setSpacing(16);
    // This area has no layout: the preview is put into it by render and positioned by
    // placePreview.
    m_previewArea = new QWidget(m_readyView);
    m_previewArea->setObjectName(QStringLiteral("camera_preview_area"));
    readyLayout->addWidget(m_previewArea, 1);
    m_shutter = new ShutterButton(m_readyView);
    readyLayout->addWidget(m_shutter, 0, Qt::AlignHCenter);
    m_body->addWidget(m_readyView);
    m_body->setCurrentWidget(m_loadingView);

    // The shutter and Retry sit on different pages of the stack, so of these two Tab reaches only
    // the one whose page is showing.
    setTabOrder(m_close, m_switch);
    setTabOrder(m_switch, m_shutter);
    setTabOrder(m_shutter, m_retry);

    connect(m_close, &QToolButton::clicked, this, [this] { pop(); });
    connect(m_switch, &QToolButton::clicked, m_controller, &CameraController::switchCamera);
    // Retry runs the same start as the opening of the screen, so the cameras are listed again and
    // the first one is used, whichever was active before.
    connect(m_retry, &QPushButton::clicked, m_controller, &CameraController::start);
    connect(m_shutter, &ShutterButton::clicked, m_controller, &CameraController::capture);
    connect(m_controller, &CameraController::changed, this, &CameraScreen::render);
    // Screen::pop closes nothing once the screen has left, so a late picture keeps the editor beneath.
    connect(m_controller, &CameraController::captured, this, [this](const QString& path) { pop(path); });
    connect(m_controller, &CameraController::captureFailed, this,
        [this](const QString& message) { showSnackBar(this, message); });
    // Nothing has been started yet, so this pass settles on the loading view and hides the switch
    // button.
    render();
    // The page is drawn with its progress ring first: loading the camera plugin takes a moment.
    QTimer::singleShot(0, m_controller, &CameraController::start);
}

CameraScreen::~CameraScreen()
{
    // The camera goes before the preview it draws into, which the page's children still hold.
    delete m_controller;
    // Deleting the controller also takes it off this screen's list of children, so the base class
    // does not delete it a second time.
    m_controller = nullptr;
}

// Works out the whole page from the state each time, so it can run after any change and in any
// order.
void CameraScreen::render()
{
    const CameraController::State& s = m_controller->state();
    // An empty list or a single camera leaves nothing to switch to.
    m_switch->setVisible(s.cameras.size() > 1);
    // Remembered so that the end of this method can tell a change of view from a mere update of
    // the same one.
    QWidget* const shownBefore = m_body->currentWidget();
    // An error wins over everything else: the view stays on it until a start or a ready report
    // clears the message.
    if (s.errorMessage) {
        m_errorText->setText(*s.errorMessage);
        m_body->setCurrentWidget(m_errorView);
    } else if (!s.isInitialized) {
        m_body->setCurrentWidget(m_loadingView);
    } else {
        // The preview is asked for once a camera is ready and then kept, so switching cameras goes
        // on using the same widget.
        if (!m_preview) {
            m_preview = m_controller->preview();
            if (m_preview) {
                m_preview->setParent(m_previewArea);
                // Giving a widget a new parent hides it, so it has to be shown again.
                m_preview->show();
            }
        }
        m_body->setCurrentWidget(m_readyView);
        placePreview();
    }
    // Busy follows isCapturing, which stays set after a successful picture, so the shutter does
    // not become free again while the screen closes.
    m_shutter->setBusy(s.isCapturing);
    // A new view hands the keys to its one action: Retry, or the shutter.
    if (m_body->currentWidget() != shownBefore) {
        if (m_body->currentWidget() == m_errorView)
            m_retry->setFocus();
        else if (m_body->currentWidget() == m_readyView)
            m_shutter->setFocus();
    }
}

// No layout manages the preview, so it has to be fitted again whenever the screen changes size.
void CameraScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placePreview();
}

void CameraScreen::placePreview()
{
    if (!m_preview)
        return;
    // Centred at the camera's own proportions.
    const QRect area = m_previewArea->rect();
    QSize picture = m_controller->previewSize();
    // Until the camera gives a usable size, 4:3 stands in; only the proportion matters, since the
    // size is scaled to the area next.
    if (!picture.isValid() || picture.isEmpty())
        picture = QSize(4, 3);
    // The picture is scaled up or down to the largest size that fits whole: 1920 x 1080 in an 800
    // x 800 area becomes 800 x 450.
    const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // Half of the space left over goes on each side; in an 800 x 800 area, a height of 450 puts
    // the top at (800 - 450) / 2 = 175.
    m_preview->setGeometry(QRect(QPoint(area.x() + (area.width() - fitted.width()) / 2,
                                     area.y() + (area.height() - fitted.height()) / 2),
        fitted));
}
