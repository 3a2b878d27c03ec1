#pragma once

class QWidget;

// Chains the Tab stops inside `root` in the order its layouts show them (a box layout's order, then the
// children no layout places), whatever order they were made in. A form that makes widgets later (a block
// opened on demand, photo tiles) calls it again after each change; it touches the chain only when the
// order differs.
//   orderTabStopsAsLaidOut(m_formPage);
void orderTabStopsAsLaidOut(QWidget* root);
