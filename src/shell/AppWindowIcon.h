#pragma once

#include <QIcon>

// The program's icon for its windows and dialogs, drawn from the bundled SVG at the sizes title bars and
// task switchers ask for, so that no icon-engine plugin has to be deployed for it.
QIcon appWindowIcon();
