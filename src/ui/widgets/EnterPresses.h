#pragma once

// Outside a dialog a button takes only Space. Installed once on the application, this makes Enter and
// Return press the focused button of every page, sheet and dialog exactly as Space does (the pressed
// look, then the click on release), so that no button needs a key handler of its own.
//   pressButtonsOnEnter(app);

class QCoreApplication;

void pressButtonsOnEnter(QCoreApplication& app);
