#pragma once

// One dialog or bottom sheet shown above a window's content, with its barrier. Made by the functions
// of Overlays.h; a content widget closes its route with dismissRoute(this, result).
// While it is the topmost route of its window it holds the keyboard: Tab cycles within it, and nothing
// behind the barrier can take the focus or act on a shortcut. It opens with the focus in its first
// field, gives the focus back to where it was when it closes, and closes (dismissed) with the page it
// was opened from.

#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/router/RouteResult.h"
#include "ui/router/TransitionCurves.h"

class Navigator;
class QVariantAnimation;

enum class ModalPlacement {
    Centered,
    Bottom,
};

struct ModalOptions
{
    QColor barrierColor = QColor(0, 0, 0, 138);
    bool barrierDismissible = true;
    // Escape and the mouse's Back button; unset: as a tap on the barrier.
    std::optional<bool> escapeDismissible;
    bool dragDismissible = false;
    ModalPlacement placement = ModalPlacement::Centered;
    int enterMs = 150;
    int exitMs = 150;
    std::function<TransitionFrame(qreal)> transition = fadeDialogTransition;
    // Horizontal margin and maximum width of the content (0 = no limit).
    int horizontalMargin = 0;
    int maxWidth = 0;
    // Largest share of the window's height the content may take.
    qreal maxHeightFactor = 1.0;
    // Drawn behind the content: a dialog's or sheet's surface (invalid colour: none).
    QColor surfaceColor;
    int surfaceRadius = 0;
};

class ModalRoute : public QWidget
{
    Q_OBJECT

public:
    ModalRoute(QWidget* window, QWidget* content, ModalOptions options);
    ~ModalRoute() override;

    QWidget* content() const { return m_content; }
    const std::shared_ptr<RouteResult>& result() const { return m_result; }
    const ModalOptions& options() const { return m_options; }
    bool isClosing() const { return m_closing; }

    void open();
    // Completes the result and plays the exit transition; later calls do nothing.
    void close(const QVariant& result = {});

    // Escape, the mouse back button, the barrier or a drag: closes the route when it may be dismissed,
    // after asking when its content holds unsaved input (Navigator::kUnsavedInput).
    void dismissByUser();
    // Closes the route (dismissed), after asking when its content holds unsaved input: for content that
    // closes itself on a key of its own.
    void closeAsking();

    // A page pushed from inside the route (the camera screen from a sheet) is shown in its place: the
    // route hides, takes no keys or shortcuts meanwhile, and comes back with its focus afterwards.
    void setSteppedAside(bool aside);
    bool isSteppedAside() const { return m_steppedAside; }

    // Places the content again at its size hint, for content whose wanted size changed while open.
    void fitContent() { layoutContent(); }

    // Closes this route (dismissed) when the page or route that `from` lies in goes.
    void closeWith(QWidget* from);

    // The route holding the widget, or nullptr.
    static ModalRoute* of(const QWidget* widget);
    // The routes open above a window, oldest first.
    static QList<ModalRoute*> openRoutes(const QWidget* window);
    // The newest open route above the window, or nullptr.
    static ModalRoute* topmost(const QWidget* window);

Q_SIGNALS:
    void opened();
    // close() was called: the result is set and the exit transition starts.
    void closing();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A shortcut or action of this window that lies outside this route.
    bool isBehind(QObject* shortcut) const;
    void keepFocus(QWidget* now);
    void dropWithOwner();
    void focusFirstField();
    // The widgets of the content that Tab reaches, in focus-chain order.
    QList<QWidget*> tabStops() const;
    void layoutContent();
    QRect contentRect() const;
    void run(bool forward);
    void finished(bool forward);
    void paintSurface(QPainter& p, const QRectF& r) const;

    QPointer<QWidget> m_window;
    QWidget* m_content;
    ModalOptions m_options;
    std::shared_ptr<RouteResult> m_result = std::make_shared<RouteResult>();
    QPointer<QVariantAnimation> m_animation;
    QPixmap m_snapshot;
    qreal m_value = 0.0;
    bool m_closing = false;
    bool m_pressOnBarrier = false;
    bool m_steppedAside = false;
    int m_dragStartY = -1;
    int m_dragOffset = 0;
    QPointer<QWidget> m_lastFocus;
    QPointer<QWidget> m_focusBefore;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_page;
};
