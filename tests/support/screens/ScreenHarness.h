#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "core/providers/ProviderContainer.h"
#include "core/settings/CurrentCompany.h"
#include "support/services/AuditServices.h"
#include "ui/router/Navigator.h"
#include "ui/router/RouteDefinition.h"

class GatedImageAnalysis;
class QLineEdit;
class QWidget;

// A screen test's world: the audit's services (AuditServices) behind the providers, image analysis that
// answers when told to, and a window whose navigator starts at the home page (blank unless the routes
// given have one) and knows the routes given.
class ScreenHarness : public AuditServices
{
public:
    struct Options
    {
        QSize window{1100, 900};
        // Whether the audit is seeded before the screen opens; a test that seeds its own says no.
        bool seedAudit = true;
        // Where live sync and the sync engine write down what they were asked, in order.
        QStringList* log = nullptr;
        QList<RouteDefinition> routes{};
        // Page transitions take no time unless a test needs what happens during one.
        NavigatorOptions transitions{0, 0};
        // Providers of this test alone, on top of the ones above, made from the harness's services.
        std::function<std::vector<ProviderOverride>(const ScreenHarness&)> moreProviders{};
        // Signed out, with nothing stored: a test that signs in with settings of its own.
        bool signedOut = false;
        // Whether the window opens at once; a test that first chooses some of its services opens it later.
        bool openNow = true;
    };

    explicit ScreenHarness(Options options);
    ~ScreenHarness();

    // What a screen test sets once, before its first window: the standard paths of test mode, and the
    // application's fonts and theme.
    static void prepareApplication();

    // Makes the providers: the harness's services, then the test's own (moreProviders), made again on each
    // call.
    ProviderContainer& makeProviders();
    // Makes the providers and shows the window with its navigator.
    void open();
    // Closes the window, then lets the providers go: the screens go before the services they hold.
    void close();

    // A page that only says which location it stands for (object name: the prefix and the location).
    static RouteDefinition stubRoute(
        const QString& pattern, const QString& namePrefix = QStringLiteral("editor:"));
    // Fills the window with a navigator that starts at the home page, blank unless the routes given have
    // one, and knows those routes, and shows the window.
    static Navigator* showNavigator(QWidget& window, ProviderContainer* providers,
        const QList<RouteDefinition>& routes, NavigatorOptions transitions = {0, 0});

    // Waits (up to a few seconds) until no animation that ends runs in the widget's window: sheets have
    // risen, dialogs and buttons faded in. Spinners, which never end, are not waited for.
    static void settleAnimations(QWidget& widget);
    // Saves a picture of the window under the test output folder once its fade-in and the animations that
    // end are over, so a picture is the same from run to run however loaded the machine is.
    bool savePicture(const QString& name) const;
    static bool savePicture(QWidget& window, const QString& name);
    // The same at once, for a test that waits for what it wants to see by itself.
    static bool savePictureNow(QWidget& window, const QString& name);
    // Whether an open list of name suggestions is the editors' dark panel with rounded corners, at most 400
    // by 200 px; saves its picture under the name given. Says what differs when it is not.
    static QString suggestionPanelFault(QWidget* list, const QString& pictureName);
    // A JPEG the auditor could pick: a plain colour with the name written on it.
    QString pickablePhoto(const QString& name, QColor color) const;
    // The rows "Escape" and "close button" of a bool column "byEscape": the ways to leave a page unsaved.
    static void addLeaveRows();
    // Leaves the top page by Escape, sent where a person's key goes (the focused widget, else the
    // window), or by a click on its close button.
    void leave(bool byEscape, QWidget* closeButton) const;
    // Replaces a field's text as a person does: the focus by Tab, all selected and erased, then `typed` key
    // by key and `pasted` in one piece.
    static void retype(QLineEdit* field, const QString& typed, const QString& pasted = {});

    std::shared_ptr<GatedImageAnalysis> analysis;
    std::unique_ptr<ProviderContainer> providers;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;

protected:
    Options m_options;

private:
    QTemporaryDir m_picks;
};
