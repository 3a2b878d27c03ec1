#pragma once

#include <QWidget>

#include "core/controllers/SyncIndicatorController.h"

class AppWordmark;
class QGridLayout;
class QVariantAnimation;

// The top bar of the home screen: the product title, then the chips of limited access, team members
// online and sync status, a refresh button and the settings button.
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

    QGridLayout* m_grid;
    AppWordmark* m_wordmark;
    QWidget* m_actions;
    bool m_twoRows = false;
};
