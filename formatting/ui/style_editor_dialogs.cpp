/*
 * Holds one program-wide set of dialog functions, empty until installed; installing swaps sets and
 * returns the previous one.
 */
#include "formatting/ui/style_editor_dialogs.h"

#include <utility>

namespace {

StyleEditorDialogs& Installed() {
    static StyleEditorDialogs dialogs;
    return dialogs;
}

}  // namespace

StyleEditorDialogs InstallStyleEditorDialogs(StyleEditorDialogs dialogs) {
    return std::exchange(Installed(), std::move(dialogs));
}

const StyleEditorDialogs& GetStyleEditorDialogs() { return Installed(); }
