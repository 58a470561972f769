#pragma once
// Objects, the object table and weak references.
//
// Every engine object (game objects and components) has a slot in one table.
// Other code keeps a Ref<T>: index plus generation. When the object is
// destroyed its slot's generation moves on, so every Ref to it reads as none.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zelto {

struct Handle {
    uint32_t index = 0;  // 0 means none
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
};

class Object;

// The process's object table. Main thread only.
class ObjectTable {
public:
    static Handle Register(Object* object);
    static void Unregister(Handle handle);
    static Object* Get(Handle handle) {
        auto& slots = Slots();
        if (handle.index == 0 || handle.index >= slots.size()) return nullptr;
        const Slot& s = slots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    Handle handle() const { return mHandle; }
    // Unique among live and past objects of this run.
    int64_t uniqueId() const { return (int64_t(mHandle.generation) << 32) | mHandle.index; }

protected:
    Object();

private:
    Handle mHandle;
    std::string mName;
};

// A weak reference: reads as none once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : mHandle(object ? static_cast<const Object*>(object)->handle() : Handle{}) {}
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(ObjectTable::Get(mHandle)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Handle handle() const { return mHandle; }
    void reset() { mHandle = {}; }

    // A Ref rebuilt from a handle; the object table checks the generation.
    static Ref FromHandle(Handle h) {
        Ref r;
        r.mHandle = h;
        return r;
    }

private:
    Handle mHandle;
};

// Checked downcast of a reference.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace zelto
