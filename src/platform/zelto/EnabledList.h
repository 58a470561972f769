#pragma once
// The enabled components of one kind in one engine (cameras, canvases, event
// systems, selectables, colliders), in the order they were enabled. Each
// kind's list is a service of its engine, made on first use, so two engines
// never see each other's. A component leaves its list in its disable step,
// which the engine runs before any destruction.

#include <algorithm>
#include <memory>
#include <vector>

#include "zelto/Engine.h"

namespace zelto {

template <class T>
class EnabledList {
public:
    static EnabledList& Of(Engine& engine) {
        if (EnabledList* list = engine.Get<EnabledList>()) return *list;
        return engine.Set(std::make_shared<EnabledList>());
    }

    void Add(T* item) {
        if (std::find(mItems.begin(), mItems.end(), item) == mItems.end()) mItems.push_back(item);
    }
    // Last in the list, even when already in it.
    void MoveToBack(T* item) {
        Remove(item);
        mItems.push_back(item);
    }
    void Remove(T* item) { std::erase(mItems, item); }
    const std::vector<T*>& items() const { return mItems; }

private:
    std::vector<T*> mItems;
};

}  // namespace zelto
