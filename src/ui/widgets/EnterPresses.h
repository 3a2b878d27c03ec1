#pragma once

// Outside a dialog a push button takes only Space; a button given here takes Enter as well, as a
// keyboard user expects of the focused button of a page or a sheet.
//   auto* add = new QPushButton(QStringLiteral("Add Area"), box);
//   pressOnEnter(add);

class QAbstractButton;

void pressOnEnter(QAbstractButton* button);
