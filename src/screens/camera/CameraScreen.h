#pragma once

#include <QPointer>

#include "ui/router/Screen.h"

class CameraController;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ShutterButton;
class PlainLabel;

// The full-screen camera: the live picture and a shutter, or why there is none with a way to retry.
// Popped with the picture's path, or without a result when closed.
class CameraScreen : public Screen
{
    Q_OBJECT

public:
    explicit CameraScreen(const ScreenContext& context);
    ~CameraScreen() override;

    CameraController& controller() const { return *m_controller; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void placePreview();

    CameraController* m_controller;
    QToolButton* m_close;
    QToolButton* m_switch;
    QStackedWidget* m_body;
    QWidget* m_errorView;
    PlainLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_loadingView;
    QWidget* m_readyView;
    QWidget* m_previewArea;
    QPointer<QWidget> m_preview;
    ShutterButton* m_shutter;
};
