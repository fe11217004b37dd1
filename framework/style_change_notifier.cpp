#include "framework/style_change_notifier.h"

#include <map>

namespace style_change {
namespace {

struct Registry {
    std::map<int, Listener> listeners;
    int next = 1;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

}  // namespace

int AddListener(Listener listener) {
    Registry& r = Get();
    const int token = r.next++;
    r.listeners.emplace(token, std::move(listener));
    return token;
}

void RemoveListener(int token) { Get().listeners.erase(token); }

void Send(const CString& stylePath) {
    Registry& r = Get();
    // Walk by token, so that listeners removed meanwhile are skipped and
    // ones added meanwhile wait for the next notice.
    const int last = r.next;
    for (auto it = r.listeners.begin(); it != r.listeners.end() && it->first < last;) {
        const int token = it->first;
        Listener copy = it->second;
        copy(stylePath);
        it = r.listeners.upper_bound(token);
    }
}

}  // namespace style_change
