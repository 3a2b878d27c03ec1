#pragma once

// The card of the settings screen's "SYNC STATUS" section (the screen sets the section header above
// it): last sync, pending changes, the engine's status, the failures of the last run and "Sync Now".
//   auto* state = new SyncStatusSectionController(SyncStatusSectionController::depsFrom(providers()), this);
//   column->addWidget(new SyncStatusSection(state, this));
// It draws what the state holds and updates in place, so the keyboard focus stays where it was.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/services/SyncError.h"

class CircularProgressIndicator;
class PlainLabel;
class QVBoxLayout;
class SyncStatusSectionController;
class TintedBox;

class SyncStatusSection : public QWidget
{
    Q_OBJECT

public:
    SyncStatusSection(SyncStatusSectionController* state, QWidget* parent);

    // Opens the Error Details sheet of one listed error ("Tap for details").
    void showDetails(int index);

private:
    void render();
    void renderErrors();
    void pressSyncNow();

    QPointer<SyncStatusSectionController> m_state;
    TintedBox* m_card = nullptr;
    PlainLabel* m_lastSync = nullptr;
    PlainLabel* m_pending = nullptr;
    PlainLabel* m_statusIcon = nullptr;
    PlainLabel* m_statusText = nullptr;
    TintedBox* m_errorCard = nullptr;
    QVBoxLayout* m_errorColumn = nullptr;
    QPointer<QWidget> m_errorContent;
    QList<SyncError> m_shownErrors;
    TintedBox* m_button = nullptr;
    PlainLabel* m_buttonIcon = nullptr;
    CircularProgressIndicator* m_buttonRing = nullptr;
    PlainLabel* m_buttonText = nullptr;
};
