#pragma once

// The shared text styles of the screens:
//   auto* title = new QLabel(tr("Delete area?"), this);
//   AppTextStyles::title().applyTo(title);
// Families: AppFonts::sans (Noto Sans) for text, AppFonts::mono (JetBrains Mono) for numbers and codes.

#include "ui/theme/TextStyle.h"

namespace AppTextStyles {

TextStyle bodySecondary();
TextStyle title();
TextStyle caption();
TextStyle meta();
TextStyle sectionTitle();
TextStyle optionLabel();
TextStyle input();
TextStyle editorInput();
TextStyle badgeOnAccent();
TextStyle smallLabel();
TextStyle sectionHeader();

} // namespace AppTextStyles
