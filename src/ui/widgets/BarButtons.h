#pragma once

// The buttons of a page's top bar: the back arrow, and a gold label with its icon ("Edit Area"). Both
// show the hover and the keyboard focus.
//   auto* back = barBackButton(QStringLiteral("area_back"), bar);
//   auto* edit = barTextButton(AppIcons::edit, QStringLiteral("Edit Area"), bar);

#include <QString>

class QToolButton;
class QWidget;

QToolButton* barBackButton(const QString& objectName, QWidget* parent);
QToolButton* barTextButton(char32_t icon, const QString& label, QWidget* parent);
