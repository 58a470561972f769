/*
 * Hands out index-and-generation handles for objects, reusing freed slots; an object joins one
 * table at most and its destructor gives the slot back.
 */
#include "zelto/Object.h"

namespace zelto {

Handle ObjectTable::Register(Object* object) {
    uint32_t index;
    if (!mFree.empty()) {
        index = mFree.back();
        mFree.pop_back();
    } else {
        index = static_cast<uint32_t>(mSlots.size());
        mSlots.emplace_back();
    }
    mSlots[index].object = object;
    return Handle{index, mSlots[index].generation};
}

void ObjectTable::Unregister(Handle handle) {
    if (handle.index == 0 || handle.index >= mSlots.size()) return;
    Slot& s = mSlots[handle.index];
    // A repeated call stops here, since the first bumped the generation; otherwise the index would
    // be queued twice.
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    // Wrapping skips 0, so a reused slot never carries it.
    if (++s.generation == 0) s.generation = 1;
    mFree.push_back(handle.index);
}

size_t ObjectTable::LiveCount() const {
    size_t n = 0;
    for (const Slot& s : mSlots)
        if (s.object) ++n;
    return n;
}

void Object::Register(ObjectTable& table) {
    if (mTable) return;
    mTable = &table;
    mHandle = table.Register(this);
}

Object::~Object() {
    // The table must outlive its registered objects.
    if (mTable) mTable->Unregister(mHandle);
}

}  // namespace zelto
