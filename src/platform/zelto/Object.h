#pragma once
// Objects, the object table and weak references.
//
// Every object of an engine (scene objects and components) has a slot in that
// engine's table. Other code keeps a Ref<T>: table, index and generation. When
// the object is destroyed its slot's generation moves on, so every Ref to it
// reads as none.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zelto {

// A generational id: an index into a table plus the generation of its slot.
// Every kind of handle follows the same rule: index 0 means none, so a
// default-constructed one is none; a live slot's generation is never 0.
template <class Kind>
struct SlotId {
    uint32_t index = 0;  // 0 means none
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const SlotId&) const = default;
};

struct ObjectSlotKind;
using Handle = SlotId<ObjectSlotKind>;

class Object;

// One engine's table of objects. Main thread only. Slot 0 stays empty so
// that a zero handle means none.
class ObjectTable {
public:
    ObjectTable() : mSlots(1) {}
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    Handle Register(Object* object);
    void Unregister(Handle handle);
    Object* Get(Handle handle) const {
        if (handle.index == 0 || handle.index >= mSlots.size()) return nullptr;
        const Slot& s = mSlots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    size_t LiveCount() const;

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> mSlots;
    std::vector<uint32_t> mFree;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    Handle handle() const { return mHandle; }
    // The table this object is registered in; none until it joins an engine.
    ObjectTable* table() const { return mTable; }
    // Unique among live and past objects of this engine's run.
    int64_t uniqueId() const { return (int64_t(mHandle.generation) << 32) | mHandle.index; }

protected:
    Object() = default;
    // Joins a table; an object joins once, when it enters its engine.
    void Register(ObjectTable& table);

private:
    friend class SceneObject;  // registers its components as they are attached
    ObjectTable* mTable = nullptr;
    Handle mHandle;
    std::string mName;
};

// A weak reference: reads as none once its target is destroyed. It resolves
// through its target's table, so references of different engines never mix;
// it must not be read after its engine is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const Object* o = static_cast<const Object*>(object);
            mTable = o->table();
            mHandle = o->handle();
        }
    }
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return mTable ? static_cast<T*>(mTable->Get(mHandle)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Handle handle() const { return mHandle; }
    ObjectTable* table() const { return mTable; }
    void reset() {
        mTable = nullptr;
        mHandle = {};
    }

    // A Ref rebuilt from a handle of `table`. It checks the type it resolves
    // to: a handle of an object that is not a T gives none, so a Ref<T> only
    // ever holds a T (a slot's generation moves on when its object goes).
    static Ref FromHandle(ObjectTable* table, Handle h) {
        Ref r;
        if (!table) return r;
        if (Object* o = table->Get(h)) {
            if (T* t = dynamic_cast<T*>(o)) r = Ref(t);
        }
        return r;
    }

private:
    ObjectTable* mTable = nullptr;
    Handle mHandle;
};

// Checked downcast of a reference.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace zelto
