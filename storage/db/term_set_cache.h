#pragma once
// DBTermSetCache: the record sets of one index tree that the open
// transaction has read or changed, kept in memory so that a set a
// transaction changes many times is archived and written once.
//
//   upkeep --Touch--> entry (read from the tree on first use; its state
//                     noted for the running record change)
//   record change fails --UndoChange--> every entry as it was before it
//   WriteOut --> each changed entry written as the tree's usual object
//                (RewriteObject; DeleteObject for a set that emptied)
//   Clear --> forgotten (after a WriteOut that went through, an Abort, a
//             reset key file)
//
// The database writes the cached sets out before anything reads its trees
// (lookups, walks, checks, the header data at a commit) and clears the
// cache at an Abort, so the trees always read as if every change had been
// written at once. A WriteOut keeps the entries changed (a record change
// that fails after it restores the pages it wrote, and the next WriteOut
// writes them again).
//
// An undo note costs the id a change adds or removes and the set's name;
// the whole set is copied only when the change could grow its block list
// or empty it, so that the set comes back exactly (same blocks, same
// archive).

#include <map>
#include <optional>
#include <vector>

#include "storage/value/record_set.h"

template <class Store, class Key>
class DBTermSetCache {
public:
    struct Entry {
        DBRecordSet set;       // the set as the transaction has it
        bool present = false;  // false: no key in the tree (absent or emptied)
        bool dirty = false;    // changed since it was read from the tree
    };

    explicit DBTermSetCache(Store& store) : m_store(store) {}

    // key's entry before the caller changes it; id is the member the change
    // may add or remove (-1 for a rename).
    Entry& Touch(const Key& key, LONG id) {
        auto it = m_entries.find(key);
        const bool created = it == m_entries.end();
        if (created) {
            Entry entry;
            entry.present = m_store.GetRoot() != 0 && m_store.ReadObject(entry.set, key);
            if (!entry.present)
                entry.set = DBRecordSet();
            it = m_entries.emplace(key, std::move(entry)).first;
        }
        if (m_bInChange) {
            Entry& e = it->second;
            Undo undo{it, created, e.present, e.dirty, e.set.GetName(), id, id >= 0 && e.set.Contains(id), {}};
            if (!created && id >= 0 &&
                (undo.held ? e.set.GetCount() <= 1 : id >= static_cast<LONG>(e.set.GetBlockCount()) * 1024))
                undo.whole = e.set;
            m_undo.push_back(std::move(undo));
        }
        return it->second;
    }
    // The entry now holds what its key should store.
    static void Changed(Entry& entry) {
        entry.present = true;
        entry.dirty = true;
    }
    // The entry's key goes from the tree.
    static void Erase(Entry& entry) {
        entry.set = DBRecordSet();
        entry.present = false;
        entry.dirty = true;
    }

    // Takes id out of key's set; the key goes with its last member. False
    // when there was no such key or its set did not hold id. beforeWrite,
    // when given, sees a set that keeps members.
    template <class BeforeWrite>
    bool Remove(const Key& key, LONG id, BeforeWrite&& beforeWrite) {
        Entry& e = Touch(key, id);
        if (!e.present)
            return false;
        const bool held = e.set.Contains(id);
        e.set.Remove(id);
        if (e.set.GetCount() > 0) {
            beforeWrite(e.set);
            Changed(e);
        } else {
            Erase(e);
        }
        return held;
    }

    // A record change begins (its undo notes start) or went through.
    void BeginChange() {
        m_undo.clear();
        m_bInChange = true;
    }
    void EndChange() {
        m_undo.clear();
        m_bInChange = false;
    }
    // The change failed: every entry as it was when it began.
    void UndoChange() {
        for (auto u = m_undo.rbegin(); u != m_undo.rend(); ++u) {
            if (u->created) {
                m_entries.erase(u->it);
                continue;
            }
            Entry& e = u->it->second;
            if (u->whole) {
                e.set = std::move(*u->whole);
            } else if (u->id >= 0) {
                if (u->held)
                    e.set.Add(u->id);
                else
                    e.set.Remove(u->id);
            }
            e.set.SetName(u->name);
            e.present = u->present;
            e.dirty = u->dirty;
        }
        EndChange();
    }

    // Writes every changed entry to the tree; the entries stay.
    void WriteOut() {
        for (auto& [key, e] : m_entries) {
            if (!e.dirty)
                continue;
            if (e.present)
                m_store.RewriteObject(e.set, key);
            else if (m_store.GetRoot() != 0)
                m_store.DeleteObject(key);
        }
    }
    void Clear() {
        m_entries.clear();
        m_undo.clear();
    }
    std::size_t Size() const { return m_entries.size(); }

private:
    using Map = std::map<Key, Entry>;
    struct Undo {
        typename Map::iterator it;
        bool created;
        bool present;
        bool dirty;
        CStyledString name;
        LONG id;
        bool held;
        std::optional<DBRecordSet> whole;
    };

    Store& m_store;
    Map m_entries;
    std::vector<Undo> m_undo;
    bool m_bInChange = false;
};
