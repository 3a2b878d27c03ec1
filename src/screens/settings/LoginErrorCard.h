#pragma once

// The login form's error card (`loginFormError`): the message in the colour of its kind and, for the
// kinds the web portal can put right, a link to the portal page that does.

#include <QString>

#include <optional>

#include "model/SessionEnums.h"
#include "ui/widgets/TintedBox.h"

class PlainLabel;
class QPushButton;

struct LoginErrorLook
{
    QRgb colour;
    QString actionText; // empty: no link
    QString portalPath; // the portal page the link opens
};

// No kind is a form check of the screen's own.
LoginErrorLook loginErrorLook(std::optional<AuthErrorType> type);

class LoginErrorCard : public TintedBox
{
    Q_OBJECT

public:
    explicit LoginErrorCard(QWidget* parent = nullptr);

    void showError(const QString& message, std::optional<AuthErrorType> type);
    QString message() const;
    QPushButton* actionLink() const { return m_action; }

Q_SIGNALS:
    void portalPageRequested(const QString& path);

private:
    PlainLabel* m_icon;
    PlainLabel* m_message;
    QPushButton* m_action;
    QString m_path;
    QRgb m_colour = 0;
};
