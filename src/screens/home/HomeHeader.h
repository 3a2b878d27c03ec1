#pragma once

#include <QWidget>

#include "core/controllers/SyncIndicatorController.h"

class AppWordmark;
class PlainLabel;
class QGridLayout;
class QVariantAnimation;
class SyncStatusIndicator;
class TintedBox;

// The top bar of the home screen: the product title, then the chips of limited access, team members
// online and sync status, a refresh button and the settings button. Every key is made once, in the
// order Tab takes them; a new input shows, hides and relabels them in place.
class HomeHeader : public QWidget
{
    Q_OBJECT

public:
    struct Input
    {
        int allowedProjectCount = 0;
        bool hasFullAccess = true;
        bool isConfigured = false;
        int othersOnline = 0;
        SyncIndicatorController::Facts sync{};

        bool operator==(const Input&) const = default;
    };

    HomeHeader(const Input& input, QVariantAnimation* spin, QWidget* parent);

    const Input& input() const { return m_input; }
    void setInput(const Input& input);

    QSize minimumSizeHint() const override;
    bool hasTwoRows() const { return m_twoRows; }

Q_SIGNALS:
    void settingsRequested();
    void refreshRequested();
    void onlineChipTapped();
    void limitedAccessChipTapped();
    void syncRetryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool needsTwoRows(int width) const;
    void placeActions();
    void apply(const Input& input);

    Input m_input;
    QGridLayout* m_grid;
    AppWordmark* m_wordmark;
    QWidget* m_actions;
    TintedBox* m_limited;
    TintedBox* m_online;
    PlainLabel* m_onlineText;
    SyncStatusIndicator* m_sync;
    TintedBox* m_settings;
    bool m_twoRows = false;
};
