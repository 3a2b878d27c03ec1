/*
 * Opens dialogs, bottom sheets and snack bars over the window of a given widget, and closes them
 * again. The dialog and sheet options are each translated into one ModalOptions, and both paths
 * meet in openRoute, which opens the route and then lets a set responder answer it. The awaitable
 * forms open the route first and wrap its result in a task. Snack bar calls are passed to the
 * SnackBarHost of the window.
 */
#include "ui/overlays/Overlays.h"

#include "ui/overlays/SnackBarHost.h"
#include "ui/router/Navigator.h"

namespace {

// A function-local static is built on first use, so a responder can be set before this file's
// other code has run. An empty one tests false and is skipped.
ModalResponder& responder()
{
    static ModalResponder r;
    return r;
}

// Taking the shared_ptr by value keeps the result alive in the coroutine frame while it is
// awaited.
QCoro::Task<QVariant> awaitRoute(std::shared_ptr<RouteResult> result)
{
    co_return co_await result;
}

ModalRoute* openRoute(QWidget* from, QWidget* content, ModalOptions options)
{
    QWidget* window = from->window();
    auto* route = new ModalRoute(window, content, std::move(options));
    route->closeWith(from);
    route->open();
    // Asked after open(), so the responder sees content that is already in an opened route.
    if (responder()) {
        if (auto answer = responder()(content)) {
            route->close(*answer);
        }
    }
    return route;
}

} // namespace

ModalRoute* openDialog(QWidget* from, QWidget* content, DialogOptions options)
{
    ModalOptions m;
    m.barrierColor = options.barrierColor;
    m.barrierDismissible = options.barrierDismissible;
    m.escapeDismissible = options.escapeDismissible;
    m.enterMs = options.transitionMs;
    m.exitMs = options.transitionMs;
    m.transition = std::move(options.transition);
    m.horizontalMargin = options.horizontalMargin;
    m.maxWidth = options.maxWidth;
    m.maxHeightFactor = 0.9;
    if (options.drawSurface) {
        m.surfaceColor = QColor(0xFF1E1E1E);
        m.surfaceRadius = 12;
    }
    return openRoute(from, content, std::move(m));
}

ModalRoute* openBottomSheet(QWidget* from, QWidget* content, BottomSheetOptions options)
{
    ModalOptions m;
    m.barrierColor = options.barrierColor;
    m.barrierDismissible = options.isDismissible;
    m.dragDismissible = options.enableDrag;
    m.placement = ModalPlacement::Bottom;
    m.enterMs = options.enterMs;
    m.exitMs = options.exitMs;
    m.maxWidth = options.maxWidth;
    m.maxHeightFactor = options.isScrollControlled ? 1.0 : 9.0 / 16.0;
    // Gives the same default frame at every progress value, so this callback adds no change of its
    // own.
    m.transition = [](qreal) { return TransitionFrame{}; };
    m.surfaceColor = options.backgroundColor;
    m.surfaceRadius = 16;
    return openRoute(from, content, std::move(m));
}

DialogOptions panelDialogOptions()
{
    DialogOptions options;
    // Alpha 179 of 255 is about 70 %.
    options.barrierColor = QColor(0, 0, 0, 179);
    options.transitionMs = 200;
    options.transition = scaleFadeDialogTransition;
    options.horizontalMargin = 24;
    options.maxWidth = 420;
    options.drawSurface = false;
    return options;
}

QCoro::Task<QVariant> showDialog(QWidget* from, QWidget* content, DialogOptions options)
{
    // Not a coroutine itself: the dialog is open by the time the task is returned, whether or not
    // it is awaited.
    return awaitRoute(openDialog(from, content, std::move(options))->result());
}

QCoro::Task<QVariant> showBottomSheet(QWidget* from, QWidget* content, BottomSheetOptions options)
{
    return awaitRoute(openBottomSheet(from, content, std::move(options))->result());
}

void showSnackBar(QWidget* from, const QString& text, SnackBarOptions options)
{
    SnackBarHost::of(from)->show(text, std::move(options));
}

void hideCurrentSnackBar(QWidget* from)
{
    SnackBarHost::of(from)->hideCurrent();
}

void dismissRoute(QWidget* from, const QVariant& result)
{
    // The modal route is tried first, so a widget inside a dialog closes the dialog and not the
    // page beneath. With neither a route nor a navigator, nothing happens.
    if (auto* route = ModalRoute::of(from)) {
        route->close(result);
    } else if (auto* navigator = Navigator::of(from)) {
        navigator->popPageOf(from, result);
    }
}

void setModalResponder(ModalResponder r)
{
    responder() = std::move(r);
}
