#pragma once

// Dialogs, bottom sheets and snack bars above the window of any widget.
//
//   // A dialog; the content closes it with a result through the shared actions:
//   auto* content = new MyDialog;                       // no parent: the route takes it
//   connect(ok, &QPushButton::clicked, content, [content] { dismissWithTrue(content); });
//   auto asking = showDialog(this, content);
//   QVariant answer = co_await asking;                  // invalid QVariant: barrier tap / Escape
//
//   // A bottom sheet (tap outside and drag close it unless switched off):
//   BottomSheetOptions fixed;
//   fixed.isDismissible = false; fixed.enableDrag = false; fixed.isScrollControlled = true;
//   auto sheet = showBottomSheet(this, form, fixed);
//   QVariant area = co_await sheet;
//
//   showSnackBar(this, tr("Audit saved"));                              // 4 s
//   SnackBarOptions brief; brief.durationMs = 2000;
//   showSnackBar(this, tr("Copied"), brief);
//
// Tests answer dialogs and sheets through setModalResponder() instead of clicking.

#include <QCoroTask>

#include "ui/overlays/ModalRoute.h"

struct DialogOptions
{
    QColor barrierColor = QColor(0, 0, 0, 138);
    bool barrierDismissible = true;
    // Escape and the mouse's Back button; unset: as a tap outside.
    std::optional<bool> escapeDismissible;
    int transitionMs = 150;
    std::function<TransitionFrame(qreal)> transition = fadeDialogTransition;
    int horizontalMargin = 40;
    int maxWidth = 560;
    // The theme's dialog surface behind the content; off for content that draws its own panel.
    bool drawSurface = true;
};

struct BottomSheetOptions
{
    bool isDismissible = true;
    bool enableDrag = true;
    // Lets the sheet take the whole height instead of at most 9/16 of it.
    bool isScrollControlled = false;
    int maxWidth = 640;
    QColor barrierColor = QColor(0, 0, 0, 138);
    // Transparent: the content draws its own panel.
    QColor backgroundColor = QColor(0xFF1E1E1E);
    int enterMs = 250;
    int exitMs = 200;
};

struct SnackBarOptions
{
    int durationMs = 4000;
    QString actionLabel;
    std::function<void()> onAction;
    QColor textColor; // invalid: the theme's text colour
};

// The dark panel dialogs: at most 420 pixels wide, over a black barrier at 70 %, with the
// scale-and-fade of panels.
DialogOptions panelDialogOptions();

QCoro::Task<QVariant> showDialog(QWidget* from, QWidget* content, DialogOptions options = {});
QCoro::Task<QVariant> showBottomSheet(QWidget* from, QWidget* content, BottomSheetOptions options = {});
// The same, for callers that are not coroutines: the route, whose result() can be awaited or polled.
ModalRoute* openDialog(QWidget* from, QWidget* content, DialogOptions options = {});
ModalRoute* openBottomSheet(QWidget* from, QWidget* content, BottomSheetOptions options = {});

void showSnackBar(QWidget* from, const QString& text, SnackBarOptions options = {});
// A control at the bottom of a page or sheet that a snack bar must not cover (a floating Save, a sheet's
// buttons): while it is shown, snack bars float above it.
void keepClearOfSnackBars(QWidget* control);
void hideCurrentSnackBar(QWidget* from);

// Shared navigation actions: close the nearest dialog or sheet holding `from`, or else the page holding
// it while that page is the top one.
void dismissRoute(QWidget* from, const QVariant& result = {});
inline void dismissWithTrue(QWidget* from)
{
    dismissRoute(from, true);
}
inline void dismissWithFalse(QWidget* from)
{
    dismissRoute(from, false);
}
// A callback that hands the captured option to the captured selection callback.
template <typename T>
std::function<void()> invokeOnSelected(std::function<void(const T&)> onSelected, T option)
{
    return [onSelected = std::move(onSelected), option = std::move(option)] { onSelected(option); };
}

// Test seam: every dialog or sheet opened while a responder is set is handed to it once it is shown;
// a returned value closes the route with that value at once (std::nullopt leaves it open).
using ModalResponder = std::function<std::optional<QVariant>(QWidget* content)>;
void setModalResponder(ModalResponder responder);
