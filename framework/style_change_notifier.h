#pragma once
// The application-wide notice that an output style was edited: the style
// editor's views send it after every change with the style document's path;
// every window that formats with a style (the record preview panes) listens
// and formats again when the path is its style's.
//
// Listeners are called in the order they were added; one may remove itself
// or another while the notice runs (a removed one is not called after its
// removal).

#include <functional>

#include "platform/core/types.h"

namespace style_change {

using Listener = std::function<void(const CString& stylePath)>;

// Returns the token that removes the listener (never 0).
int AddListener(Listener listener);
void RemoveListener(int token);
// Tells every listener that the style at stylePath changed.
void Send(const CString& stylePath);

}  // namespace style_change
