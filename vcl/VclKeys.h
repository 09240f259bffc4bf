// Internal: turns a key event into the characters an OnKeyPress handler sees.
#pragma once

#include "VclCore.h"

#include <QKeyEvent>

namespace vcl_detail {

enum class KeyOutcome { Pass, Drop, Replace };

// Runs handler over the characters of a key event. Pass: let the widget handle the event as it
// is; Drop: swallow it; Replace: insert `replacement` instead. Keys that type nothing (arrows,
// Delete, function keys, Tab) always pass without the handler.
KeyOutcome FilterKey(QKeyEvent *e, TObject *sender, const TKeyPressEvent &handler, QString &replacement);

}  // namespace vcl_detail
