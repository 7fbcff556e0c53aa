#pragma once

#include <QObject>
#include <vector>

#include "appearance/control_text.h"

namespace qk::ui {

// Applies texts to the controls under `root` by objectName: buttons, labels, tab pages, menu
// items and window titles take captions, any widget takes a hint. A name that does not denote
// a control of a fitting kind is skipped. Texts are shown as plain text. Returns how many
// texts were applied.
int applyControlTexts(QObject* root, const std::vector<appearance::ControlText>& texts);

} // namespace qk::ui
